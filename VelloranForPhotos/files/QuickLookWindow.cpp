#include <VelloranForPhotos/files/QuickLookWindow.h>

#include <appkit/Event.h>

#include <foundation/ActionTable.h>

namespace velloran {

void QuickLookWindow::registerActions(foundation::ActionTable& table) {
    table.add("performClose:",
              [](foundation::Object& window, const foundation::Ref<foundation::Object>& sender) {
                  static_cast<QuickLookWindow&>(window).performClose(sender);
              });
}

void QuickLookWindow::sendEvent(const appkit::Event& event) {
    if (event.type == appkit::EventType::keyDown && event.keyCode == appkit::keycode::space) return;
    appkit::Panel::sendEvent(event);
}

} // namespace velloran
