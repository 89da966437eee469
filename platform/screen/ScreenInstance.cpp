// The display backend's entry point for the program's one instance on a desktop: GLib's application
// registration on the session bus, as GtkApplication uses it. The plain GApplication is enough and
// keeps a later instance from opening the display: it only hands its files over and ends.
#include <appkit/ScreenModule.h>

#include <gio/gio.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

enum ClaimResult { primary = 0, handedOff = 1, alone = 2 };

struct Primary {
    GApplication* application{nullptr};
    appkit::ScreenModule::OpenFiles open;
};

void onOpen(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
    auto* primary = static_cast<Primary*>(data);
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i) {
        // A file handed over by URI only (no local path) is nothing the viewer can read.
        if (char* path = g_file_get_path(files[i])) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    if (!paths.empty() && primary->open) primary->open(paths);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
velloran_screen_claim_instance(const std::string& applicationID, const std::vector<std::string>& paths,
                               const appkit::ScreenModule::OpenFiles& open, std::string& error) {
    // Only the session's own bus: without one GLib would start a bus of its own for the display.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        error = "no session bus";
        return alone;
    }
    if (!g_application_id_is_valid(applicationID.c_str())) {
        error = "\"" + applicationID + "\" is no application id";
        return alone;
    }
    GApplication* application = g_application_new(applicationID.c_str(), G_APPLICATION_HANDLES_OPEN);
    GError* failure = nullptr;
    if (!g_application_register(application, nullptr, &failure)) {
        error = failure ? failure->message : "the application could not be registered";
        if (failure) g_error_free(failure);
        g_object_unref(application);
        return alone;
    }
    if (g_application_get_is_remote(application)) {
        std::vector<GFile*> files;
        for (const auto& path : paths)
            files.push_back(g_file_new_for_path(path.c_str()));
        g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
        // The call is queued on the connection: it must have left before this process ends.
        if (GDBusConnection* connection = g_application_get_dbus_connection(application))
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        for (GFile* file : files)
            g_object_unref(file);
        g_object_unref(application);
        return handedOff;
    }
    // Holds the id as long as the process runs.
    static auto* held = new Primary{application, open};
    g_signal_connect(application, "open", G_CALLBACK(onOpen), held);
    return primary;
}

// The entry point's type is the one the loader expects.
static_assert(std::is_same_v<decltype(&velloran_screen_claim_instance), appkit::ScreenModule::Claim>);
