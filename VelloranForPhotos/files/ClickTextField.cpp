/*
 * Sends the action from mouseDown without calling the base class's handling.
 */
#include <VelloranForPhotos/files/ClickTextField.h>

#include <quillet/ui/ControlHelpers.h>

namespace velloran {

void ClickTextField::mouseDown(const appkit::Event&) {
    if (action()) quillet::performAction(*this);
}

} // namespace velloran
