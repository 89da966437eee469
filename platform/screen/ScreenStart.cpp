// The display backend's one entry point, which appkit::ScreenModule finds by name.
#include "GtkWindowServer.h"
#include "QuarkBlock.h"

#include <appkit/ScreenModule.h>
#include <appkit/WindowServer.h>

#include <foundation/RunLoop.h>

#include <gtk/gtk.h>

#include <string>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool velloran_screen_start(std::string& error) {
    // Windows draw with Cairo into images; GDK's probe of the GL drivers as it opens the display costs
    // a good part of the first frame for nothing. A setting of the person's own stands.
    g_setenv("GDK_GL", "disable", FALSE);
    screen::keepGLibsFirstQuarkBlock();
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "GTK cannot open the display";
        return false;
    }
    // Lives as long as the process: windows may show until the very end.
    static auto* server = new screen::GtkWindowServer;
    appkit::WindowServer::install(server);
    foundation::RunLoop::main().setHost(&server->loopHost());
    return true;
}

// The entry point's type is the one the loader expects.
static_assert(std::is_same_v<decltype(&velloran_screen_start), appkit::ScreenModule::Start>);
