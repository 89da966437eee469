#include "PipedSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ledgerine {

namespace {

// The C library's heap of the engine's Perl grows sixteen megabytes at a time, on huge pages where the
// system lends them on request. Perl allocates tens of megabytes as it compiles the engine's library, and
// where a page faulted in costs much (on a virtual machine), faulting them in one by one costs as much
// as the compiling: so a server starts in about half the processor time.
constexpr char tunablesName[] = "GLIBC_TUNABLES=";
constexpr char heapTunables[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216";

// This process's environment with the heap's tunables, for a child; tunables the environment already
// sets come after them, so that they win. This process's own when memory runs out.
class ChildEnvironment {
public:
    ChildEnvironment() {
        std::size_t count = 0;
        while (environ[count])
            ++count;
        m_entries = static_cast<char**>(std::calloc(count + 2, sizeof(char*)));
        if (!m_entries) return;
        const std::size_t nameLength = sizeof tunablesName - 1;
        const char* given = nullptr;
        std::size_t kept = 0;
        for (std::size_t index = 0; index < count; ++index) {
            if (std::strncmp(environ[index], tunablesName, nameLength) != 0)
                m_entries[kept++] = environ[index];
            else if (!given)
                given = environ[index] + nameLength;
        }
        const bool extends = given && *given;
        const std::size_t length = nameLength + sizeof heapTunables + (extends ? 1 + std::strlen(given) : 0);
        m_tunables = static_cast<char*>(std::malloc(length));
        if (!m_tunables) {
            std::free(m_entries);
            m_entries = nullptr;
            return;
        }
        std::snprintf(m_tunables, length, "%s%s%s%s", tunablesName, heapTunables, extends ? ":" : "",
                      extends ? given : "");
        m_entries[kept++] = m_tunables;
        m_entries[kept] = nullptr;
    }
    ~ChildEnvironment() {
        std::free(m_tunables);
        std::free(m_entries);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    char* const* entries() const { return m_entries ? m_entries : environ; }

private:
    char** m_entries{nullptr};
    char* m_tunables{nullptr};
};

} // namespace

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

    const ChildEnvironment environment;
    const int result =
        liftError ? liftError
                  : ::posix_spawnp(&pid, program, &actions, &attributes, argv, environment.entries());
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
