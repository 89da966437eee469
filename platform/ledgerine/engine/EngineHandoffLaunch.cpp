// The launcher's half of the hand-off. It is linked into the launcher on its own, so it uses the C
// library only.
#include "EngineHandoff.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ledgerine::EngineHandoff {

namespace {

pid_t launched = -1;

void closePair(int pair[2])
{
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace

bool launch()
{
    int input[2], output[2], errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        closePair(input);
        return false;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        closePair(input);
        closePair(output);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    constexpr size_t count = sizeof arguments / sizeof arguments[0];
    char* argv[count + 2];
    argv[0] = const_cast<char*>(program);
    for (size_t index = 0; index < count; ++index)
        argv[index + 1] = const_cast<char*>(arguments[index]);
    argv[count + 1] = nullptr;

    pid_t pid = -1;
    const int result = ::posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors[1]);
    char value[64];
    const int length = std::snprintf(value, sizeof value, "%d %d %d %d", static_cast<int>(pid), input[1],
                                     output[0], errors[0]);
    const bool kept = result == 0 && length > 0 && static_cast<size_t>(length) < sizeof value
        && ::fcntl(input[1], F_SETFD, 0) == 0 && ::fcntl(output[0], F_SETFD, 0) == 0
        && ::fcntl(errors[0], F_SETFD, 0) == 0 && ::setenv(environmentName, value, 1) == 0;
    if (!kept) {
        ::close(input[1]);
        ::close(output[0]);
        ::close(errors[0]);
        if (result == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return false;
    }
    launched = pid;
    return true;
}

void abandon()
{
    if (launched <= 0)
        return;
    ::kill(launched, SIGKILL);
    ::waitpid(launched, nullptr, 0);
    launched = -1;
    ::unsetenv(environmentName);
}

} // namespace ledgerine::EngineHandoff
