#pragma once

#include "graphics/GraphicsContext.h"
#include "graphics/Image.h"

#include <string>
#include <vector>

namespace graphics {

// One drawing operation as the recording backend keeps it. Geometry is in the space current at the
// time (`rect`), with `ctm` to take it to the base space (`baseRect()`).
struct DisplayItem {
    enum class Kind { save, restore, concat, clip, fill, stroke, image, text, beginGroup, endGroup };

    Kind kind{Kind::fill};
    AffineTransform ctm;
    bool flipped{false};
    // Fill, stroke and clip: the path and its shape's rectangle (or its bounds); image and text: the
    // destination rectangle.
    Path path;
    Rect rect;
    // The fill or stroke colour as set; the context alpha is in `alpha`.
    Color color;
    double lineWidth{0};
    std::optional<Shadow> shadow;
    double alpha{1};
    AffineTransform transform; // concat
    // Image.
    Image image;
    std::optional<Color> tint;
    double opacity{1};
    // Text.
    AttributedString string;
    DrawingOptions options{DrawingOptions::none};
    // Group name.
    std::string name;

    Path::ShapeKind shapeKind() const { return path.shape().kind; }
    double cornerRadius() const { return path.shape().xRadius; }
    const std::string& text() const { return string.string(); }
    // Attributes of the first run.
    std::optional<Font> font() const;
    std::optional<Color> textColor() const;
    std::optional<ParagraphStyle> paragraphStyle() const;
    std::string symbolName() const { return image.symbolName(); }
    Rect baseRect() const { return ctm.apply(rect); }
};

// A context that draws nothing and remembers every operation, for tests to read.
class RecordingContext : public GraphicsContext {
public:
    explicit RecordingContext(bool flipped = false);

    const std::vector<DisplayItem>& items() const { return m_items; }
    std::vector<DisplayItem> items(DisplayItem::Kind kind) const;
    // The drawing items only: fills, strokes, images and texts.
    std::vector<DisplayItem> drawingItems() const;
    // The drawing items between a group of this name's begin and its end (first such group).
    std::vector<DisplayItem> drawingItems(std::string_view group) const;
    std::vector<std::string> texts() const;
    void clear() { m_items.clear(); }

protected:
    void didSaveGState() override;
    void didRestoreGState() override;
    void didConcat(const AffineTransform& transform) override;
    void didBeginGroup(std::string_view name) override;
    void didEndGroup() override;
    void performClip(const Path& path) override;
    void performFill(const Path& path) override;
    void performStroke(const Path& path, double lineWidth) override;
    void performDrawImage(const Image& image, const Rect& rect, double opacity,
                          const std::optional<Color>& tint) override;
    void performDrawString(const AttributedString& string, const Rect& rect, DrawingOptions options) override;

private:
    DisplayItem makeItem(DisplayItem::Kind kind) const;

    std::vector<DisplayItem> m_items;
};

const char* displayItemKindName(DisplayItem::Kind kind);

} // namespace graphics
