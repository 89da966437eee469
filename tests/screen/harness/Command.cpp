/*
 * Runs a program directly, without a shell, and collects what it prints through a pipe. The
 * exiftool helpers build on that: one returns raw output, one parses it as JSON and one trims it
 * to a single value. They drop the success flag, so a failed run shows only in what was printed.
 */
#include "Command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace screentest {

CommandResult runCommand(const std::vector<std::string>& arguments, Errors errors) {
    CommandResult result;
    if (arguments.empty()) return result;
    // argv points into these strings, so this copy must stay alive and unchanged until the spawn.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errors == Errors::inOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The file actions run in the order they were added, so the pipe's ends are closed only after
    // being duplicated onto the standard descriptors.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The output is read to its end before waiting, as a child blocked on a full pipe would never
    // exit. The end arrives only because the parent closed its own write end above.
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t count; (count = ::read(out[0], buffer, sizeof buffer)) > 0;)
            result.output.append(buffer, static_cast<std::size_t>(count));
        int status = 0;
        result.succeeded = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(out[0]);
    return result;
}

std::string exiftool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "exiftool");
    return runCommand(arguments).output;
}

nlohmann::json exiftoolJSON(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-j");
    // Parsing without exceptions turns bad output into a discarded value, which is no array and so
    // gives null.
    auto parsed = nlohmann::json::parse(exiftool(std::move(arguments)), nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : nlohmann::json();
}

std::string tagValue(const std::string& file, const std::string& tag) {
    auto value = exiftool({"-s3", "-" + tag, file});
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

} // namespace screentest
