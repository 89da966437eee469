#pragma once

#include <appkit/Button.h>

namespace velloran {

// A button used as a background piece: it never sends its action, takes no drops, and dragging on it
// moves the window.
class BackgroundButton : public appkit::Button {
    VL_OBJECT(BackgroundButton, appkit::Button)
public:
    bool mouseDownCanMoveWindow() const override { return true; }
    void awakeFromNib() override;

protected:
    BackgroundButton() = default;
    explicit BackgroundButton(const graphics::Rect& frame) : appkit::Button(frame) {}
    void didInit() override;

private:
    void makeInert();
};

} // namespace velloran
