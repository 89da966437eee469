#pragma once

#include <VelloranForPhotos/files/ImageCollectionView.h>

namespace velloran {

// The grid of the files under edit. Space asks the window's controller for Quick Look ("quickLook:",
// the grid as sender; the event is the application's current one) and is never handed on.
class FileCollectionView : public ImageCollectionView {
    VL_OBJECT(FileCollectionView, ImageCollectionView)
public:
    void keyDown(const appkit::Event& event) override;

protected:
    FileCollectionView() = default;
    explicit FileCollectionView(const graphics::Rect& frame) : ImageCollectionView(frame) {}
};

} // namespace velloran
