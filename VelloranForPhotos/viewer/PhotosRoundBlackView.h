#pragma once

#include <appkit/View.h>

namespace velloran {

// The dark rounded backdrop behind controls; dragging on it moves the window.
class PhotosRoundBlackView : public appkit::View {
    VL_OBJECT(PhotosRoundBlackView, appkit::View)
public:
    static constexpr double cornerRadius = 10;

    bool mouseDownCanMoveWindow() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    PhotosRoundBlackView() = default;
    explicit PhotosRoundBlackView(const graphics::Rect& frame) : appkit::View(frame) {}
};

} // namespace velloran
