#pragma once

#include <string>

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

    // A desktop to show windows on: DISPLAY or WAYLAND_DISPLAY is set and not empty.
    static bool displayIsPresent();
    // Loads and starts the backend once; later calls answer as the first did. False, with the reason,
    // when the library is missing or cannot start.
    static bool load(std::string& error);
    static bool isLoaded();
};

} // namespace appkit
