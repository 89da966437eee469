/*
 * Wraps the area the current window server reports in a new Screen, or gives null without one.
 */
#include <appkit/Screen.h>

#include <appkit/WindowServer.h>

namespace appkit {

Ref<Screen> Screen::main() {
    auto* server = WindowServer::current();
    auto area = server ? server->screenArea(nullptr) : std::nullopt;
    if (!area) return nullptr;
    return foundation::make<Screen>(area->frame, area->visibleFrame, area->scale);
}

} // namespace appkit
