/*
 * Draws an optional image in a control and keeps layout and drag registration in step with its
 * settings. A setter stores its value and asks for what depends on it; draw later reads the stored
 * values and takes the image's place from imageRect. Interface files reach the same setters
 * through the property table.
 */
#include <appkit/ImageView.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

void ImageView::registerProperties(PropertyTable& table) {
    table.add("imageScaling", &ImageView::setImageScaling);
    table.add("imageAlignment", &ImageView::setImageAlignment);
    table.add("imageFrameStyle", &ImageView::setImageFrameStyle);
    table.add("editable", &ImageView::setEditable);
    table.add("animates", &ImageView::setAnimates);
    table.add("imageName", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto name = interfaceValue<std::string>(value);
                  auto image = graphics::Image::systemSymbol(name);
                  if (!image) context.fail("no system symbol named \"" + name + "\"");
                  static_cast<ImageView&>(object).setImage(image);
              });
}

void ImageView::setImage(std::optional<graphics::Image> image) {
    m_image = std::move(image);
    // The image's size is the intrinsic size, so a new image can change the layout as well as the
    // drawing.
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ImageView::setEditable(bool flag) {
    m_editable = flag;
    if (flag)
        registerForDraggedTypes({"public.image", "public.file-url"});
    else
        unregisterDraggedTypes();
}

graphics::Rect ImageView::imageRect() const {
    auto b = bounds();
    if (!m_image) return graphics::Rect::zero();
    auto size = m_image->size();
    switch (m_scaling) {
    case ImageScaling::axesIndependently:
        return b;
    case ImageScaling::proportionallyUpOrDown:
        return size.fitting(b);
    case ImageScaling::proportionallyDown:
        // One side too large is enough: a 200 by 40 image in 100 by 100 bounds goes to fitting,
        // while a 50 by 40 one keeps its size and is centred.
        if (size.width > b.width() || size.height > b.height()) return size.fitting(b);
        return graphics::Rect({0, 0}, size).centered(b);
    case ImageScaling::none:
        return graphics::Rect({0, 0}, size).centered(b);
    }
    return b;
}

graphics::Size ImageView::intrinsicContentSize() const {
    return m_image ? m_image->size() : graphics::Size{noIntrinsicMetric, noIntrinsicMetric};
}

void ImageView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // The frame is painted first so that the image lies on top of it.
    if (m_frameStyle != ImageFrameStyle::none) StylePainter::paintImageWell(context, bounds());
    if (m_image)
        context.drawImage(*m_image, imageRect(), 1,
                          m_image->isTemplate() ? colorOnBackground(m_tint) : m_tint);
}

} // namespace appkit
