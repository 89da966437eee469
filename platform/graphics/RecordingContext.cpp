/*
 * Turns each operation on a graphics context into a DisplayItem at the end of one list, so that
 * drawing can be examined afterwards. The did and perform overrides write: each takes a base item
 * from makeItem, adds what its own operation needs and appends it. The queries read: they walk the
 * list in recording order and return copies, which stay valid when recording goes on or the list
 * is cleared. Group marks sit in the same list as the drawing, so position alone tells which
 * drawing belongs to which group.
 */
#include "graphics/RecordingContext.h"

namespace graphics {

namespace {

// The shape's own rectangle is read only when the kind is not general; a general path has its
// bounds taken instead.
Rect shapeRect(const Path& path) {
    return path.shape().kind == Path::ShapeKind::general ? path.bounds() : path.shape().rect;
}

// Both drawingItems overloads rely on this test, so a new kind that paints must be added here or
// both leave it out. A clip does not count, although it carries a path.
bool isDrawing(DisplayItem::Kind kind) {
    return kind == DisplayItem::Kind::fill || kind == DisplayItem::Kind::stroke ||
           kind == DisplayItem::Kind::image || kind == DisplayItem::Kind::text;
}

} // namespace

// The check for runs comes first because front() of an empty sequence is undefined. An empty
// result means either no runs or a first run without a font; the caller cannot tell which.
std::optional<Font> DisplayItem::font() const {
    if (string.runs().empty()) return std::nullopt;
    return string.runs().front().attributes.font;
}

std::optional<Color> DisplayItem::textColor() const {
    if (string.runs().empty()) return std::nullopt;
    return string.runs().front().attributes.foregroundColor;
}

std::optional<ParagraphStyle> DisplayItem::paragraphStyle() const {
    if (string.runs().empty()) return std::nullopt;
    return string.runs().front().attributes.paragraphStyle;
}

RecordingContext::RecordingContext(bool flipped) : GraphicsContext(flipped) {}

std::vector<DisplayItem> RecordingContext::items(DisplayItem::Kind kind) const {
    std::vector<DisplayItem> result;
    for (const DisplayItem& item : m_items) {
        if (item.kind == kind) result.push_back(item);
    }
    return result;
}

std::vector<DisplayItem> RecordingContext::drawingItems() const {
    std::vector<DisplayItem> result;
    for (const DisplayItem& item : m_items) {
        if (isDrawing(item.kind)) result.push_back(item);
    }
    return result;
}

// The depth counts open groups from the wanted one inward, whatever their names, so that a nested
// end does not stop the walk. For begin A, fill, begin B, text, end, stroke, end, asking for A
// goes through depths 1, 1, 2, 2, 1, 1, 0 and returns the fill, the text and the stroke. An
// unknown name gives an empty list; a group that is never closed gives everything up to the end.
std::vector<DisplayItem> RecordingContext::drawingItems(std::string_view group) const {
    std::vector<DisplayItem> result;
    int depth = 0;
    for (const DisplayItem& item : m_items) {
        if (depth == 0) {
            if (item.kind == DisplayItem::Kind::beginGroup && item.name == group) depth = 1;
            continue;
        }
        if (item.kind == DisplayItem::Kind::beginGroup)
            ++depth;
        else if (item.kind == DisplayItem::Kind::endGroup && --depth == 0)
            break;
        else if (isDrawing(item.kind))
            result.push_back(item);
    }
    return result;
}

std::vector<std::string> RecordingContext::texts() const {
    std::vector<std::string> result;
    for (const DisplayItem& item : m_items) {
        if (item.kind == DisplayItem::Kind::text) result.push_back(item.text());
    }
    return result;
}

// Takes the state by value, so later changes to the context do not reach items already recorded.
// Fields that belong to other kinds keep their defaults, so check the kind before reading them.
DisplayItem RecordingContext::makeItem(DisplayItem::Kind kind) const {
    DisplayItem item;
    item.kind = kind;
    item.ctm = ctm();
    item.flipped = isFlipped();
    item.alpha = state().alpha;
    item.shadow = state().shadow;
    return item;
}

void RecordingContext::didSaveGState() {
    m_items.push_back(makeItem(DisplayItem::Kind::save));
}

void RecordingContext::didRestoreGState() {
    m_items.push_back(makeItem(DisplayItem::Kind::restore));
}

void RecordingContext::didConcat(const AffineTransform& transform) {
    DisplayItem item = makeItem(DisplayItem::Kind::concat);
    item.transform = transform;
    m_items.push_back(std::move(item));
}

void RecordingContext::didBeginGroup(std::string_view name) {
    DisplayItem item = makeItem(DisplayItem::Kind::beginGroup);
    item.name = name;
    m_items.push_back(std::move(item));
}

void RecordingContext::didEndGroup() {
    m_items.push_back(makeItem(DisplayItem::Kind::endGroup));
}

// The clip is only noted: items recorded after it keep their full geometry, and a reader has to
// work out what it would cut.
void RecordingContext::performClip(const Path& path) {
    DisplayItem item = makeItem(DisplayItem::Kind::clip);
    item.path = path;
    item.rect = shapeRect(path);
    m_items.push_back(std::move(item));
}

void RecordingContext::performFill(const Path& path) {
    DisplayItem item = makeItem(DisplayItem::Kind::fill);
    item.path = path;
    item.rect = shapeRect(path);
    item.color = state().fillColor;
    m_items.push_back(std::move(item));
}

// The rectangle is the path's own and does not allow for the line width. The colour goes into the
// same field as a fill's, so only the kind tells them apart.
void RecordingContext::performStroke(const Path& path, double lineWidth) {
    DisplayItem item = makeItem(DisplayItem::Kind::stroke);
    item.path = path;
    item.rect = shapeRect(path);
    item.color = state().strokeColor;
    item.lineWidth = lineWidth;
    m_items.push_back(std::move(item));
}

// The opacity belongs to this one call and stays apart from the context alpha that makeItem has
// already stored.
void RecordingContext::performDrawImage(const Image& image, const Rect& rect, double opacity,
                                        const std::optional<Color>& tint) {
    DisplayItem item = makeItem(DisplayItem::Kind::image);
    item.image = image;
    item.rect = rect;
    item.opacity = opacity;
    item.tint = tint;
    m_items.push_back(std::move(item));
}

void RecordingContext::performDrawString(const AttributedString& string, const Rect& rect,
                                         DrawingOptions options) {
    DisplayItem item = makeItem(DisplayItem::Kind::text);
    item.string = string;
    item.rect = rect;
    item.options = options;
    m_items.push_back(std::move(item));
}

const char* displayItemKindName(DisplayItem::Kind kind) {
    switch (kind) {
    case DisplayItem::Kind::save:
        return "save";
    case DisplayItem::Kind::restore:
        return "restore";
    case DisplayItem::Kind::concat:
        return "concat";
    case DisplayItem::Kind::clip:
        return "clip";
    case DisplayItem::Kind::fill:
        return "fill";
    case DisplayItem::Kind::stroke:
        return "stroke";
    case DisplayItem::Kind::image:
        return "image";
    case DisplayItem::Kind::text:
        return "text";
    case DisplayItem::Kind::beginGroup:
        return "beginGroup";
    case DisplayItem::Kind::endGroup:
        return "endGroup";
    }
    // Reached only by a value outside the enumeration, since each kind returns above.
    return "?";
}

} // namespace graphics
