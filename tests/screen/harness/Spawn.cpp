/*
 * Builds the environment, the argument list and the redirections of the three standard streams,
 * then starts a program found through PATH and returns its pid without waiting for it.
 */
#include "Spawn.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <unistd.h>

extern char** environ;

namespace screentest {

pid_t spawn(const std::vector<std::string>& arguments, const std::string& display, int input, int output) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        // Neither variable is inherited, so the helper is not pointed at the display of the
        // session that runs the tests. The lengths 8 and 16 take in the equals sign, so a longer
        // name that begins alike is kept.
        if (std::strncmp(*entry, "DISPLAY=", 8) == 0 || std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) == 0)
            continue;
        variables.emplace_back(*entry);
    }
    if (!display.empty()) variables.push_back("DISPLAY=" + display);
    variables.push_back("GDK_BACKEND=x11");
    variables.push_back("NO_AT_BRIDGE=1");
    variables.push_back("GSETTINGS_BACKEND=memory");
    std::vector<char*> envp;
    // These pointers go into the strings of variables, which must not change until the spawn is
    // done.
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 0 stays open across exec even when the one given is close-on-exec.
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

} // namespace screentest
