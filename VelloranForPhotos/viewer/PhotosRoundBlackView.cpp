/*
 * Fills the view's bounds with a rounded, slightly translucent dark grey, white level 0.2 at
 * opacity 0.9, so what lies behind shows faintly.
 */
#include <VelloranForPhotos/viewer/PhotosRoundBlackView.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <quillet/ui/DrawingHelpers.h>

namespace velloran {

void PhotosRoundBlackView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    quillet::fill(context, quillet::roundedPath(bounds(), cornerRadius),
                  graphics::Color::calibratedWhite(0.2, 0.9));
}

} // namespace velloran
