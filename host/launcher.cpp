// velloran-photos: starts the metadata engine, then becomes the viewer program beside it. The engine's
// own start-up is most of the time a photo's tags take to show; begun here, it runs while the viewer's
// program and its libraries load instead of after them.
#include <ledgerine/engine/EngineHandoff.h>

#include <gio/gio.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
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
        if (known || std::strcmp(arg, "--print") == 0 || std::strcmp(arg, "--new-instance") == 0) continue;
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

// The viewer's application id, as it registers on the bus, and its object there: GLib's path for the id,
// its dots turned into slashes (and its dashes into underscores).
constexpr char applicationID[] = VL_APPLICATION_ID;
constexpr auto applicationPathChars = [] {
    std::array<char, sizeof applicationID + 1> path{'/'};
    for (std::size_t i = 0; i < sizeof applicationID; ++i)
        path[i + 1] = applicationID[i] == '.' ? '/' : applicationID[i] == '-' ? '_' : applicationID[i];
    return path;
}();
constexpr const char* applicationPath = applicationPathChars.data();
// Long enough for a program whose main loop is busy for a moment.
constexpr int handOffMilliseconds = 10000;

// The photo of a run that would open the extension on the desktop: one photo and no option; none else.
const char* photoOpenedOnTheDesktop(int argc, char** argv) {
    const bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                         (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if (!display) return nullptr;
    if (argc == 2 && argv[1][0] != '-') return argv[1];
    if (argc == 3 && std::strcmp(argv[1], "--") == 0) return argv[2];
    return nullptr;
}

// Hands the photo to the viewer already running on this desktop, as a later instance of a GTK application
// does (its Open call on the session bus), so that the photo opens there at once, with no engine or viewer
// started for it. False, with nothing changed, when no session bus is named, none runs, or it does not
// answer: this run then starts as usual, and its viewer hands the photo over itself should another have
// started meanwhile. GLib is loaded only for this, so that the launcher still starts at once.
bool handedToTheRunningViewer(const char* photo) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    char path[PATH_MAX];
    const char* absolute = photo;
    if (photo[0] != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder)) return false;
        const int written = std::snprintf(path, sizeof path, "%s/%s", folder, photo);
        if (written <= 0 || static_cast<size_t>(written) >= sizeof path) return false;
        absolute = path;
    }
    void* gio = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gio) return false;
    auto busGet = reinterpret_cast<decltype(&g_bus_get_sync)>(::dlsym(gio, "g_bus_get_sync"));
    auto call =
        reinterpret_cast<decltype(&g_dbus_connection_call_sync)>(::dlsym(gio, "g_dbus_connection_call_sync"));
    auto variant = reinterpret_cast<decltype(&g_variant_new)>(::dlsym(gio, "g_variant_new"));
    auto variantUnref = reinterpret_cast<decltype(&g_variant_unref)>(::dlsym(gio, "g_variant_unref"));
    auto objectUnref = reinterpret_cast<decltype(&g_object_unref)>(::dlsym(gio, "g_object_unref"));
    auto errorFree = reinterpret_cast<decltype(&g_error_free)>(::dlsym(gio, "g_error_free"));
    auto toURI = reinterpret_cast<decltype(&g_filename_to_uri)>(::dlsym(gio, "g_filename_to_uri"));
    auto release = reinterpret_cast<decltype(&g_free)>(::dlsym(gio, "g_free"));
    if (!busGet || !call || !variant || !variantUnref || !objectUnref || !errorFree || !toURI || !release)
        return false;
    GError* error = nullptr;
    GDBusConnection* connection = busGet(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        if (error) errorFree(error);
        return false;
    }
    char* uri = toURI(absolute, nullptr, nullptr);
    bool handed = false;
    if (uri) {
        const char* uris[] = {uri, nullptr};
        // No running viewer: the bus says so at once, and starts none.
        GVariant* reply = call(connection, applicationID, applicationPath, "org.gtk.Application", "Open",
                               variant("(^assa{sv})", uris, "", nullptr), nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, handOffMilliseconds, nullptr, &error);
        handed = reply != nullptr;
        if (reply) variantUnref(reply);
        if (error) errorFree(error);
        release(uri);
    }
    objectUnref(connection);
    return handed;
}

} // namespace

int main(int argc, char** argv) {
    char viewer[PATH_MAX];
    if (!viewerPath(viewer, sizeof viewer)) {
        std::fprintf(stderr, "velloran-photos: cannot find %s beside this program\n", viewerName);
        return 127;
    }
    if (const char* photo = photoOpenedOnTheDesktop(argc, argv); photo && handedToTheRunningViewer(photo))
        return 0;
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
