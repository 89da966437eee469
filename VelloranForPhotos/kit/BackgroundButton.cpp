#include <VelloranForPhotos/kit/BackgroundButton.h>

namespace velloran {

void BackgroundButton::didInit() {
    Super::didInit();
    makeInert();
}

void BackgroundButton::awakeFromNib() {
    Super::awakeFromNib();
    // An interface file's properties (a send mask, dragged types) come after creation.
    makeInert();
}

void BackgroundButton::makeInert() {
    unregisterDraggedTypes();
    sendActionOn(0);
}

} // namespace velloran
