/*
 * Paints a black background and, over it, the current image scaled to fit the bounds.
 */
#include <VelloranForPhotos/viewer/PhotosImageView.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <quillet/ui/DrawingHelpers.h>

namespace velloran {

void PhotosImageView::setImage(std::optional<graphics::Image> image) {
    m_image = std::move(image);
    setNeedsDisplay();
}

void PhotosImageView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // Filled first, so the margins around the picture, or the whole view without one, are black.
    quillet::fill(context, bounds(), graphics::Color::blackColor());
    if (!m_image || m_image->isEmpty()) return;
    context.drawImage(*m_image, m_image->size().fitting(bounds()));
}

} // namespace velloran
