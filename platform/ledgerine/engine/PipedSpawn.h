#pragma once

#include <sys/types.h>

namespace ledgerine {

// This side's ends of a started child's standard input, output and error.
struct PipeEnds {
    int input{-1};
    int output{-1};
    int errors{-1};
};

// Starts `program` (looked up in PATH when it holds no slash) with its standard streams on three new pipes,
// default signal handling and an empty signal mask, whatever this process set, and this process's
// environment with the C library's heap tuned for a Perl that loads a large library. Returns 0 with the
// child's id and this side's ends (close-on-exec), or an errno value with nothing left open. Uses the C
// library only, so that the launcher can link it alone.
int spawnPiped(const char* program, char* const argv[], pid_t& pid, PipeEnds& ends);
// The same, with `count` more sets of three pipes handed to the child on descriptors 3 on (its input, its
// output and its errors each), this side's ends of them in `more`.
int spawnPiped(const char* program, char* const argv[], pid_t& pid, PipeEnds& ends, PipeEnds* more,
               int count);

void closeEnds(const PipeEnds& ends);

// Kills the child and collects it, so that it leaves no zombie behind.
void killAndCollect(pid_t pid);

// The children started here (and a handed-over one once claimed) are remembered until they are
// collected, so that a signal that ends the program ends them too instead of leaving them behind.
void rememberChild(pid_t pid);
void forgetChild(pid_t pid);
// Asks every remembered child to end (SIGTERM, and SIGCONT so that a stopped one hears it), which lets
// the engine's server remove a write's temporary first; safe to call from a signal handler.
void endRememberedChildren();
// Makes SIGTERM, SIGHUP and SIGINT end the remembered children, then end the program as the signal
// would have.
void endChildrenOnTermination();

} // namespace ledgerine
