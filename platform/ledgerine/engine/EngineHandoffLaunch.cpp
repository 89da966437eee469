// The launcher's half of the hand-off. It is linked into the launcher on its own, so it uses the C
// library only.
#include "EngineHandoff.h"
#include "PipedSpawn.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerine::EngineHandoff {

namespace {

pid_t launched = -1;

bool isRegularFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool join(char* path, size_t size, const char* folder, const char* rest) {
    const int length = std::snprintf(path, size, "%s/%s", folder, rest);
    return length > 0 && static_cast<size_t>(length) < size && isRegularFile(path);
}

} // namespace

bool serverPath(char* path, size_t size) {
    char folder[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", folder, sizeof folder - 1);
    if (length > 0) {
        folder[length] = '\0';
        if (char* slash = std::strrchr(folder, '/')) {
            *slash = '\0';
            if (join(path, size, folder, serverName)) return true;
            char shared[PATH_MAX];
            const int written = std::snprintf(shared, sizeof shared, "%s/../share/velloran", folder);
            if (written > 0 && static_cast<size_t>(written) < sizeof shared &&
                join(path, size, shared, serverName))
                return true;
        }
    }
    // A program run from its build folder: the script in the source tree.
    const int written = std::snprintf(path, size, "%s", VL_ENGINE_SERVER_SOURCE);
    return written > 0 && static_cast<size_t>(written) < size && isRegularFile(path);
}

bool launch() {
    char server[PATH_MAX];
    if (!serverPath(server, sizeof server)) return false;
    char* argv[] = {const_cast<char*>(program), server, nullptr};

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
