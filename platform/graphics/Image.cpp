/*
 * Holds an image as either shared pixels or a shared symbol record, and turns it into pixels on
 * request. Sizes are in points, so a pixel scale matters only when an image is made from a bitmap
 * or rasterized. Both records are const behind shared pointers: a new symbol configuration gets a
 * new record, and other copies keep theirs.
 */
#include "graphics/Image.h"

#include "graphics/CairoContext.h"
#include "graphics/ImageCodec.h"
#include "graphics/SymbolImages_p.h"

#include <cmath>

namespace graphics {

Image::Image(Bitmap bitmap, double scale) {
    // Zero, negative and NaN scales count as 1. The size is read before the bitmap is moved from:
    // 200 x 100 pixels at scale 2 give 100 x 50 points.
    double s = scale > 0 ? scale : 1;
    m_size = {bitmap.width / s, bitmap.height / s};
    m_bitmap = std::make_shared<const Bitmap>(std::move(bitmap));
}

const std::vector<std::string>& Image::imageTypes() {
    return readableImageFileTypes();
}

std::optional<Image> Image::systemSymbol(std::string_view name, double pointSize, FontWeight weight) {
    if (!isKnownSymbol(name)) return std::nullopt;
    Image image;
    image.m_symbol = std::make_shared<const Symbol>(Symbol{std::string(name), pointSize, weight});
    double side = symbolSide(pointSize);
    image.m_size = {side, side};
    image.m_template = true;
    return image;
}

bool Image::isSystemSymbolName(std::string_view name) {
    return isKnownSymbol(name);
}

const std::vector<std::string>& Image::systemSymbolNames() {
    return knownSymbolNames();
}

int Image::pixelWidth() const {
    if (m_bitmap) return m_bitmap->width;
    // Without pixels the size in points is rounded up, so 16.2 gives 17.
    return static_cast<int>(std::ceil(m_size.width));
}

int Image::pixelHeight() const {
    if (m_bitmap) return m_bitmap->height;
    return static_cast<int>(std::ceil(m_size.height));
}

std::string Image::symbolName() const {
    return m_symbol ? m_symbol->name : std::string();
}

double Image::symbolPointSize() const {
    return m_symbol ? m_symbol->pointSize : 0;
}

FontWeight Image::symbolWeight() const {
    return m_symbol ? m_symbol->weight : FontWeight::regular;
}

SymbolScale Image::symbolScale() const {
    return m_symbol ? m_symbol->scale : SymbolScale::unspecified;
}

Image Image::withSymbolConfiguration(double pointSize, FontWeight weight) const {
    if (!m_symbol) return *this;
    // The optional holds a value here, since a stored symbol's name has already passed
    // isKnownSymbol.
    return *systemSymbol(m_symbol->name, pointSize, weight);
}

Image Image::withSymbolConfiguration(FontTextStyle style, SymbolScale scale) const {
    if (!m_symbol) return *this;
    const Font font = Font::preferredFont(style);
    Image image = withSymbolConfiguration(font.pointSize, font.weight);
    const double factor = scale == SymbolScale::small ? 0.8 : scale == SymbolScale::large ? 1.3 : 1.0;
    // The call above left the scale unspecified and the side unscaled, so the record and the size
    // are both replaced.
    image.m_symbol =
        std::make_shared<const Symbol>(Symbol{m_symbol->name, font.pointSize, font.weight, scale});
    const double side = symbolSide(font.pointSize) * factor;
    image.m_size = {side, side};
    return image;
}

Bitmap Image::rasterized(double scale, std::optional<Color> tint) const {
    if (isEmpty() || m_size.isEmpty()) return {};
    // Stored pixels come back undrawn when they match the request exactly, as 200 x 100 pixels do
    // for 100 x 50 points at scale 2. Templates are still drawn, because they take a tint.
    if (m_bitmap && scale * m_size.width == m_bitmap->width && scale * m_size.height == m_bitmap->height &&
        !m_template)
        return *m_bitmap;
    auto context = CairoContext::createImageSurface(m_size.width, m_size.height, scale);
    context->drawImage(*this, Rect::atOrigin(m_size), 1, tint);
    return context->bitmap();
}

bool Image::operator==(const Image& other) const {
    if (m_size != other.m_size || m_template != other.m_template) return false;
    // Bitmaps compare by pointer, so two separate decodes of one file are unequal.
    if (m_bitmap || other.m_bitmap) return m_bitmap == other.m_bitmap;
    if (!m_symbol || !other.m_symbol) return m_symbol == other.m_symbol;
    return m_symbol->name == other.m_symbol->name && m_symbol->pointSize == other.m_symbol->pointSize &&
           m_symbol->weight == other.m_symbol->weight && m_symbol->scale == other.m_symbol->scale;
}

} // namespace graphics
