#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// How large a symbol is drawn beside text of its point size, with the platform's values.
enum class SymbolScale : int { unspecified = -1, small = 1, medium = 2, large = 3 };

// An image to draw: decoded pixels, or one of the system symbols drawn as vectors at any size.
// Copies share their pixels; two images are equal when they share them (or are the same symbol in the
// same configuration) and have the same size.
class Image {
public:
    Image() = default;
    // Pixels shown at `scale` pixels a point.
    explicit Image(Bitmap bitmap, double scale = 1);

    // A system symbol ("checkmark.circle", "folder", ...) at a point size and weight; none when the
    // name names no symbol. Symbols are template images: drawn in the tint colour, label colour by
    // default.
    static std::optional<Image> systemSymbol(std::string_view name, double pointSize = 13,
                                             FontWeight weight = FontWeight::regular);
    static bool isSystemSymbolName(std::string_view name);
    // The file types images are read from (the codecs' extensions), for open panels.
    static const std::vector<std::string>& imageTypes();
    static const std::vector<std::string>& systemSymbolNames();

    bool isEmpty() const { return !m_bitmap && !m_symbol; }
    // In points.
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    int pixelWidth() const;
    int pixelHeight() const;

    bool isSymbol() const { return m_symbol != nullptr; }
    bool isTemplate() const { return isSymbol() || m_template; }
    void setTemplate(bool isTemplate) { m_template = isTemplate; }
    // Empty for bitmaps.
    std::string symbolName() const;
    double symbolPointSize() const;
    FontWeight symbolWeight() const;
    SymbolScale symbolScale() const;
    // The same symbol at another configuration; a bitmap image comes back unchanged.
    Image withSymbolConfiguration(double pointSize, FontWeight weight) const;
    // The same symbol sized for text of the style (its font's size and weight), at the scale: small,
    // medium or large symbols are drawn at 0.8, 1 and 1.3 times the side of that size.
    Image withSymbolConfiguration(FontTextStyle style, SymbolScale scale) const;

    // Null for symbols.
    const Bitmap* bitmap() const { return m_bitmap.get(); }
    // The same pixels, shared by every copy of the image.
    const std::shared_ptr<const Bitmap>& sharedBitmap() const { return m_bitmap; }
    // Pixels at `scale` pixels a point; symbols are drawn in `tint` (label colour when none).
    Bitmap rasterized(double scale = 1, std::optional<Color> tint = std::nullopt) const;

    bool operator==(const Image& other) const;

private:
    struct Symbol {
        std::string name;
        double pointSize{13};
        FontWeight weight{FontWeight::regular};
        SymbolScale scale{SymbolScale::unspecified};
    };

    std::shared_ptr<const Bitmap> m_bitmap;
    std::shared_ptr<const Symbol> m_symbol;
    Size m_size;
    bool m_template{false};
};

} // namespace graphics
