#include "host/WindowSizeMemory.h"

#include <appkit/Screen.h>
#include <appkit/ScreenModule.h>
#include <appkit/Window.h>

#include <foundation/Notification.h>
#include <foundation/NotificationCenter.h>
#include <foundation/UserDefaults.h>

#include <algorithm>
#include <memory>

namespace host {

namespace {

constexpr std::string_view suiteName = "host";
// Larger than any screen: a size past it is not one a person gave.
constexpr double largestSide = 16384;

std::string keyFor(const std::string& name) {
    return name + "Size";
}

} // namespace

void rememberWindowSize(const foundation::Ref<appkit::Window>& window, const std::string& name) {
    // A --snapshot pictures the window at its interface's size; the size a person gave is the screen's.
    if (!appkit::ScreenModule::isLoaded()) return;
    auto defaults = foundation::UserDefaults::suite(suiteName);
    if (!window || !defaults) return;
    const auto stored = defaults->object(keyFor(name));
    if (stored && stored->is_array() && stored->size() == 2 && (*stored)[0].is_number() &&
        (*stored)[1].is_number()) {
        const auto least = window->minimumFrameSize();
        double width = (*stored)[0].get<double>();
        double height = (*stored)[1].get<double>();
        if (width > 0 && height > 0 && width <= largestSide && height <= largestSide) {
            width = std::max(width, least.width);
            height = std::max(height, least.height);
            // A size kept on a larger screen fits this one; the screen's frame is taken off as it shows.
            if (auto screen = appkit::Screen::main()) {
                const auto room = screen->visibleFrame().size;
                width = std::min(width, room.width);
                height = std::min(height, room.height);
            }
            window->setContentSize({width, height});
        }
    }
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto token = std::make_shared<foundation::Ref<foundation::ObserverToken>>();
    *token = center.addObserver(
        appkit::Window::willCloseNotification, window, nullptr,
        [token, name](const foundation::Notification& note) {
            if (auto closing = foundation::dynamicCast<appkit::Window>(note.object))
                if (auto kept = foundation::UserDefaults::suite(suiteName)) {
                    // As the person left it: not the size a maximise, a tile or the full screen gave.
                    const auto size = closing->restorableFrame().size;
                    kept->set(keyFor(name), nlohmann::json::array({size.width, size.height}));
                }
            foundation::NotificationCenter::defaultCenter().removeObserver(*token);
            token->reset();
        });
}

} // namespace host
