/*
 * Paints through the shared fill helper, asking for the system colour anew on each draw.
 */
#include <VelloranForPhotos/kit/BackgroundControlColor.h>

#include <quillet/ui/DrawingHelpers.h>

#include <graphics/Color.h>

namespace velloran {

void BackgroundControlColor::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    quillet::fill(context, bounds(), graphics::Color::controlBackgroundColor());
}

} // namespace velloran
