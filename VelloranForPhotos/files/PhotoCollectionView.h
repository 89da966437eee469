#pragma once

#include <VelloranForPhotos/files/ImageCollectionView.h>

namespace velloran {

// The grid of the Photos library picker: the image grid as it is.
class PhotoCollectionView : public ImageCollectionView {
    VL_OBJECT(PhotoCollectionView, ImageCollectionView)
protected:
    PhotoCollectionView() = default;
    explicit PhotoCollectionView(const graphics::Rect& frame) : ImageCollectionView(frame) {}
};

} // namespace velloran
