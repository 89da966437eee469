#include <VelloranForPhotos/files/QuickLookWindow.h>

#include <appkit/Event.h>
#include <appkit/WindowController.h>

#include <foundation/ActionTable.h>

namespace velloran {

void QuickLookWindow::registerActions(foundation::ActionTable& table) {
    table.add("performClose:",
              [](foundation::Object& window, const foundation::Ref<foundation::Object>& sender) {
                  static_cast<QuickLookWindow&>(window).performClose(sender);
              });
}

void QuickLookWindow::sendEvent(const appkit::Event& event) {
    // The space bar never reaches the panel's views, where a player would take it: it goes to the
    // controller, for which it closes the panel as it opened it.
    if (event.type == appkit::EventType::keyDown && event.keyCode == appkit::keycode::space) {
        if (auto controller = windowController()) controller->keyDown(event);
        return;
    }
    appkit::Panel::sendEvent(event);
}

} // namespace velloran
