#include "PipedSpawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ledgerine {

int spawnPiped(const char* program, char* const argv[], pid_t& pid, PipeEnds& ends) {
    return spawnPiped(program, argv, pid, ends, nullptr, 0);
}

int spawnPiped(const char* program, char* const argv[], pid_t& pid, PipeEnds& ends, PipeEnds* more,
               int count) {
    // Sets of three: the child reads the first pipe of each and writes the other two.
    constexpr int largest = 64;
    if (count < 0 || count > largest) return EINVAL;
    int pipes[3 * (largest + 1)][2];
    const int made = 3 * (count + 1);
    for (int index = 0; index < made; ++index) {
        if (::pipe2(pipes[index], O_CLOEXEC) != 0) {
            const int error = errno;
            for (int opened = 0; opened < index; ++opened)
                ::close(pipes[opened][0]), ::close(pipes[opened][1]);
            return error;
        }
    }
    int& input = pipes[0][1];
    int& output = pipes[1][0];
    int& errors = pipes[2][0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[0][0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[1][1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[2][1], STDERR_FILENO);
    // The further sets go to 3 on in order, each from a copy above them all first, so that no set's end
    // is overwritten before it is placed.
    int lifted[3 * largest];
    int liftError = 0;
    for (int index = 3; index < made; ++index) {
        const int end = index % 3 == 0 ? pipes[index][0] : pipes[index][1];
        lifted[index - 3] = ::fcntl(end, F_DUPFD_CLOEXEC, made + 3);
        if (lifted[index - 3] < 0 && liftError == 0) liftError = errno;
    }
    for (int index = 3; index < made; ++index)
        posix_spawn_file_actions_adddup2(&actions, lifted[index - 3], index);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int result =
        liftError ? liftError : ::posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipes[0][0]);
    ::close(pipes[1][1]);
    ::close(pipes[2][1]);
    for (int index = 3; index < made; ++index) {
        ::close(index % 3 == 0 ? pipes[index][0] : pipes[index][1]);
        ::close(lifted[index - 3]);
    }
    if (result != 0) {
        for (int index = 0; index < made; ++index)
            ::close(index % 3 == 0 ? pipes[index][1] : pipes[index][0]);
        return result;
    }
    ends = {input, output, errors};
    for (int set = 1; set <= count; ++set)
        more[set - 1] = {pipes[3 * set][1], pipes[3 * set + 1][0], pipes[3 * set + 2][0]};
    rememberChild(pid);
    return 0;
}

void closeEnds(const PipeEnds& ends) {
    ::close(ends.input);
    ::close(ends.output);
    ::close(ends.errors);
}

void killAndCollect(pid_t pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    forgetChild(pid);
}

namespace {

// Plain slots rather than a container: a signal handler reads them.
constexpr int childSlots = 64;
volatile sig_atomic_t rememberedChildren[childSlots];

void endOnSignal(int signal) {
    const int saved = errno;
    endRememberedChildren();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

} // namespace

void rememberChild(pid_t pid) {
    for (const volatile sig_atomic_t& slot : rememberedChildren) {
        if (slot == pid) return;
    }
    for (volatile sig_atomic_t& slot : rememberedChildren) {
        if (__sync_bool_compare_and_swap(&slot, 0, pid)) return;
    }
}

void forgetChild(pid_t pid) {
    for (volatile sig_atomic_t& slot : rememberedChildren)
        __sync_bool_compare_and_swap(&slot, pid, 0);
}

void endRememberedChildren() {
    for (volatile sig_atomic_t& slot : rememberedChildren) {
        if (const pid_t pid = slot; pid > 0) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);
        }
    }
}

void endChildrenOnTermination() {
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (int signal : signals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace ledgerine
