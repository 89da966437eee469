// velloran-photos: starts the metadata engine, then becomes the viewer program beside it. The engine's
// own start-up is most of the time a photo's tags take to show; begun here, it runs while the viewer's
// program and its libraries load instead of after them.
#include <ledgerine/engine/EngineHandoff.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char viewerName[] = "velloran-photos-viewer";

// The viewer lies beside this program.
bool viewerPath(char* path, size_t size) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return false;
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (!slash) return false;
    *slash = '\0';
    const int written = std::snprintf(path, size, "%s/%s", self, viewerName);
    return written > 0 && static_cast<size_t>(written) < size;
}

bool needsEngine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    char viewer[PATH_MAX];
    if (!viewerPath(viewer, sizeof viewer)) {
        std::fprintf(stderr, "velloran-photos: cannot find %s beside this program\n", viewerName);
        return 127;
    }
    // An engine named in what this program inherited is not one it started.
    ::unsetenv(ledgerine::EngineHandoff::environmentName);
    if (needsEngine(argc, argv)) ledgerine::EngineHandoff::launch();
    ::execv(viewer, argv);
    const int error = errno;
    ledgerine::EngineHandoff::abandon();
    std::fprintf(stderr, "velloran-photos: cannot start %s: %s\n", viewer, std::strerror(error));
    return 127;
}
