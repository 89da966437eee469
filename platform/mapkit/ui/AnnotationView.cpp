/*
 * Holds the picture and selected state of one annotation's view and asks for a redraw when either
 * is set. Drawing centres the image in the bounds, where the anchor lies too.
 */
#include <mapkit/ui/AnnotationView.h>

#include <mapkit/ui/Annotation.h>

#include <graphics/GraphicsContext.h>

namespace mapkit {

AnnotationView::AnnotationView(const Ref<Annotation>& annotation, std::string reuseIdentifier)
    : m_annotation(annotation), m_reuseIdentifier(std::move(reuseIdentifier)) {}

void AnnotationView::setImage(std::optional<graphics::Image> image) {
    m_image = std::move(image);
    // Clearing the image leaves the frame at its last size.
    if (m_image) setFrameSize(m_image->size());
    setNeedsDisplay();
}

void AnnotationView::setSelected(bool selected, bool) {
    m_selected = selected;
    setNeedsDisplay();
}

graphics::Point AnnotationView::anchorPoint() const {
    return bounds().center();
}

void AnnotationView::prepareForReuse() {
    // Goes through the virtual setSelected, so a subclass's override runs as well.
    setSelected(false);
}

void AnnotationView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_image && !m_image->isEmpty())
        context.drawImage(*m_image, graphics::Rect::atOrigin(m_image->size()).centered(bounds()));
}

} // namespace mapkit
