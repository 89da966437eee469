#pragma once

#include <sys/types.h>

namespace screentest {

// Bounded waits for a process, on its pidfd: nothing sleeps or polls.
// True when the process (any process, not only a child) ended within the time.
bool waitForExit(pid_t pid, double seconds);
// Reaps a child of this process that has ended; its exit status, or -1 when it was killed by a signal
// or is not a child.
int reap(pid_t child);
// Ends a process started by the test: SIGTERM, then SIGKILL if it has not gone within the time.
void endProcess(pid_t pid, double seconds = 5);

} // namespace screentest
