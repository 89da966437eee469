// The launcher's half of the hand-off. It is linked into the launcher on its own, so it uses the C
// library only.
#include "EngineHandoff.h"
#include "PipedSpawn.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ledgerine::EngineHandoff {

namespace {

pid_t launched = -1;

} // namespace

bool launch() {
    constexpr size_t count = sizeof arguments / sizeof arguments[0];
    char* argv[count + 2];
    argv[0] = const_cast<char*>(program);
    for (size_t index = 0; index < count; ++index)
        argv[index + 1] = const_cast<char*>(arguments[index]);
    argv[count + 1] = nullptr;

    pid_t pid = -1;
    PipeEnds ends;
    if (spawnPiped(program, argv, pid, ends) != 0) return false;
    char value[64];
    const int length = std::snprintf(value, sizeof value, "%d %d %d %d", static_cast<int>(pid), ends.input,
                                     ends.output, ends.errors);
    // This side's ends stay open across exec into the viewer.
    const bool kept = length > 0 && static_cast<size_t>(length) < sizeof value &&
                      ::fcntl(ends.input, F_SETFD, 0) == 0 && ::fcntl(ends.output, F_SETFD, 0) == 0 &&
                      ::fcntl(ends.errors, F_SETFD, 0) == 0 && ::setenv(environmentName, value, 1) == 0;
    if (!kept) {
        closeEnds(ends);
        killAndCollect(pid);
        return false;
    }
    launched = pid;
    return true;
}

void abandon() {
    if (launched <= 0) return;
    killAndCollect(launched);
    launched = -1;
    ::unsetenv(environmentName);
}

} // namespace ledgerine::EngineHandoff
