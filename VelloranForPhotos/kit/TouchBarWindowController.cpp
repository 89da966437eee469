/*
 * Creates the touch bar builder during initialisation and answers its bar on request.
 */
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/TouchBar.h>

namespace velloran {

TouchBarWindowController::TouchBarWindowController(std::string windowNibName)
    : appkit::WindowController(std::move(windowNibName)) {}

// An override has to call this one, since makeTouchBar() uses the builder without a null check.
void TouchBarWindowController::didInit() {
    appkit::WindowController::didInit();
    m_dynamicTouchBar = foundation::make<quillet::DynamicTouchBar>();
}

foundation::Ref<appkit::TouchBar> TouchBarWindowController::makeTouchBar() {
    return m_dynamicTouchBar->touchBar();
}

} // namespace velloran
