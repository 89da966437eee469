#pragma once

#include <functional>
#include <string>
#include <vector>

namespace appkit {

// The display backend (platform/screen), a library of its own that alone links GTK. It is loaded only
// when a window goes on a screen, so that printing a table or writing a --snapshot loads none of it.
//
// The library lies beside the program (the build tree) or in the install prefix's lib/velloran folder,
// under one fixed name; no environment variable can name another. Its one entry point starts GTK on the
// display and installs its WindowServer and the run loop's host; from then on every window ordered
// front shows on the desktop and RunLoop::run() serves GTK's events.
class ScreenModule {
public:
    static constexpr const char* fileName = "libvelloran-screen.so";
    // The entry point the library exports: false, with the reason, when GTK cannot open the display.
    static constexpr const char* startSymbol = "velloran_screen_start";
    using Start = bool (*)(std::string& error);

    // Which instance of the program this one is, on a desktop whose session bus names running programs
    // by their application id, as GTK's applications are.
    enum class Instance {
        // It holds the id now: later instances hand it the files they were opened on.
        primary,
        // Another instance holds the id and was handed the files: this one has nothing left to do.
        handedOff,
        // No session bus, or the registration failed (the error says why): it runs on its own.
        alone,
    };
    using OpenFiles = std::function<void(const std::vector<std::string>& paths)>;
    static constexpr const char* claimSymbol = "velloran_screen_claim_instance";
    using Claim = int (*)(const std::string& applicationID, const std::vector<std::string>& paths,
                          const OpenFiles& open, std::string& error);

    // The reverse-DNS id the desktop knows the program by: the name it registers on the session bus and
    // the name of its desktop entry, which its notifications give. Set by the program before it loads the
    // backend; empty until then.
    static void setApplicationID(std::string applicationID);
    static const std::string& applicationID();
    // Registers the program under its application id on the session bus named by
    // DBUS_SESSION_BUS_ADDRESS (none is started for it). As the primary instance, `open` is called on
    // the main thread, from the main loop, with the absolute paths each later instance hands over; as a
    // later one, the paths are handed to the primary. Loads the library (not GTK's start) first.
    static Instance claimInstance(const std::vector<std::string>& paths, OpenFiles open, std::string& error);
    // A desktop to show windows on: DISPLAY or WAYLAND_DISPLAY is set and not empty.
    static bool displayIsPresent();
    // Maps and relocates the library and GTK's, and starts nothing, on any thread: begun on a thread of
    // its own as the program starts, the loading overlaps the program's own start-up, while GTK's start
    // stays with load(), on the main thread. Once only; load() waits for it.
    static void preload();
    // Loads and starts the backend once; later calls answer as the first did. False, with the reason,
    // when the library is missing or cannot start.
    static bool load(std::string& error);
    static bool isLoaded();
};

} // namespace appkit
