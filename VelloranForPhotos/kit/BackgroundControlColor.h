#pragma once

#include <appkit/View.h>

namespace velloran {

// A plain fill of the control background colour behind a window's content.
class BackgroundControlColor : public appkit::View {
    VL_OBJECT(BackgroundControlColor, appkit::View)
public:
    // Fills the whole bounds, not only the dirty part, so that the fill never shows seams.
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    BackgroundControlColor() = default;
    explicit BackgroundControlColor(const graphics::Rect& frame) : appkit::View(frame) {}
};

} // namespace velloran
