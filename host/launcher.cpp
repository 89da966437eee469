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

// The photo the viewer will read first, as the absolute clean path it will ask the engine for; none
// when the arguments name none or hold an option this launcher does not know (the viewer then simply
// asks itself).
const char* photoToRead(int argc, char** argv, char* path, size_t size) {
    static const char* const withValue[] = {"--snapshot", "--appearance", "--export",
                                            "--to",       "--copy",       "--select"};
    const char* photo = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool known = false;
        for (const char* option : withValue) {
            if (std::strcmp(arg, option) == 0) {
                known = true;
                ++i;
            }
        }
        if (known || std::strcmp(arg, "--print") == 0) continue;
        if (std::strcmp(arg, "--") == 0) {
            if (i + 1 < argc && !photo) photo = argv[i + 1];
            break;
        }
        if (arg[0] == '-' || photo) return nullptr;
        photo = arg;
    }
    if (!photo || !*photo) return nullptr;
    char folder[PATH_MAX] = "";
    if (photo[0] != '/' && !::getcwd(folder, sizeof folder)) return nullptr;
    const int written = std::snprintf(path, size, "%s%s%s", folder, photo[0] == '/' ? "" : "/", photo);
    if (written <= 0 || static_cast<size_t>(written) >= size) return nullptr;
    // Only a path the viewer will not clean up differently.
    const size_t length = std::strlen(path);
    if (std::strstr(path, "//") || std::strstr(path, "/./") || std::strstr(path, "/../") ||
        path[length - 1] == '/' || (length >= 2 && std::strcmp(path + length - 2, "/.") == 0) ||
        (length >= 3 && std::strcmp(path + length - 3, "/..") == 0))
        return nullptr;
    return path;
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
    if (needsEngine(argc, argv)) {
        char photo[PATH_MAX];
        ledgerine::EngineHandoff::launch(photoToRead(argc, argv, photo, sizeof photo));
    }
    ::execv(viewer, argv);
    const int error = errno;
    ledgerine::EngineHandoff::abandon();
    std::fprintf(stderr, "velloran-photos: cannot start %s: %s\n", viewer, std::strerror(error));
    return 127;
}
