#include <VelloranForPhotos/kit/BackgroundImageView.h>

namespace velloran {

void BackgroundImageView::didInit() {
    Super::didInit();
    unregisterDraggedTypes();
}

void BackgroundImageView::awakeFromNib() {
    Super::awakeFromNib();
    // An interface file sets its properties after the view is made, and "editable" registers the image
    // types again; a background must still refuse every drop.
    unregisterDraggedTypes();
}

} // namespace velloran
