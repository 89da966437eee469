#pragma once

#include <appkit/ImageView.h>

namespace velloran {

// An image behind a window's content: it takes no drops, and dragging on it moves the window.
class BackgroundImageView : public appkit::ImageView {
    VL_OBJECT(BackgroundImageView, appkit::ImageView)
public:
    bool mouseDownCanMoveWindow() const override { return true; }
    void awakeFromNib() override;

protected:
    BackgroundImageView() = default;
    explicit BackgroundImageView(const graphics::Rect& frame) : appkit::ImageView(frame) {}
    void didInit() override;
};

} // namespace velloran
