#pragma once

#include <appkit/Forward.h>

#include <string>

namespace host {

// The host's own windows (the editing frame, the file list) open at the size a person last gave them,
// kept from one run to the next in the host's settings (the suite "host", apart from the system's
// settings) under the window's name. The size kept as the window closes is the one it last had as the
// person left it, not one a maximise, a tiling window manager or the full screen gave it; restored, it
// never goes below the window's least size nor past the screen's work area. Only windows on a screen do
// this. Sheets and panels keep the size their interface gives them.
void rememberWindowSize(const foundation::Ref<appkit::Window>& window, const std::string& name);

} // namespace host
