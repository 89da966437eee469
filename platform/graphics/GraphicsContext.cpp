/*
 * Turns the public drawing calls into a small set of virtual hooks that a backend implements.
 * State changes are made in m_state first and then announced, so a hook sees the new state.
 * Rectangles, ovals and lines become a Path, which leaves a backend one fill, one stroke and one
 * clip to write.
 */
#include "graphics/GraphicsContext.h"

#include "graphics/Image.h"

#include <algorithm>

namespace graphics {

GraphicsContext::GraphicsContext(bool baseFlipped) : m_baseFlipped(baseFlipped) {}

GraphicsContext::~GraphicsContext() = default;

// Pushes a copy, so drawing goes on with the same settings. stateDepth() already counts the save
// when the hook runs.
void GraphicsContext::saveGState() {
    m_stack.push_back(m_state);
    didSaveGState();
}

void GraphicsContext::restoreGState() {
    // Returns before the hook, so a backend is told of a restore only when a save matches it.
    if (m_stack.empty()) return;
    m_state = m_stack.back();
    m_stack.pop_back();
    didRestoreGState();
}

void GraphicsContext::translateBy(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}

void GraphicsContext::scaleBy(double sx, double sy) {
    concat(AffineTransform::scale(sx, sy));
}

void GraphicsContext::rotateBy(double radians) {
    concat(AffineTransform::rotation(radians));
}

void GraphicsContext::concat(const AffineTransform& transform) {
    // The new transform acts before the existing ones: after translateBy(10, 0) and scaleBy(2, 2),
    // the point (3, 0) lands at (16, 0). The hook receives only the added step; the combined
    // matrix is in state().ctm.
    m_state.ctm = transform.concatenating(m_state.ctm);
    didConcat(transform);
}

bool GraphicsContext::isFlipped() const {
    // A negative determinant means the transform mirrors, which reverses the base direction. With
    // scaleBy(1, -1), an unflipped context reports true and a flipped one false.
    return m_baseFlipped != (m_state.ctm.determinant() < 0);
}

void GraphicsContext::setColor(const Color& color) {
    m_state.fillColor = color;
    m_state.strokeColor = color;
}

void GraphicsContext::setAlpha(double alpha) {
    m_state.alpha = std::clamp(alpha, 0.0, 1.0);
}

void GraphicsContext::clip(const Rect& rect) {
    performClip(Path::rect(rect));
}

void GraphicsContext::clip(const Path& path) {
    performClip(path);
}

void GraphicsContext::fill(const Rect& rect) {
    performFill(Path::rect(rect));
}

void GraphicsContext::stroke(const Rect& rect) {
    performStroke(Path::rect(rect), m_state.lineWidth);
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    performFill(Path::roundedRect(rect, xRadius, yRadius));
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    performStroke(Path::roundedRect(rect, xRadius, yRadius), m_state.lineWidth);
}

void GraphicsContext::fillEllipse(const Rect& rect) {
    performFill(Path::oval(rect));
}

void GraphicsContext::strokeEllipse(const Rect& rect) {
    performStroke(Path::oval(rect), m_state.lineWidth);
}

void GraphicsContext::strokeLine(Point from, Point to) {
    performStroke(Path::line(from, to), m_state.lineWidth);
}

void GraphicsContext::fillPath(const Path& path) {
    performFill(path);
}

void GraphicsContext::strokePath(const Path& path, std::optional<double> lineWidth) {
    // An explicit width of 0 is passed on as 0, not replaced by the context's.
    performStroke(path, lineWidth.value_or(m_state.lineWidth));
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, double opacity,
                                const std::optional<Color>& tint) {
    if (image.isEmpty()) return;
    // Only the per-call opacity is passed; the context's own alpha is not multiplied in and stays
    // available through state().
    performDrawImage(image, rect, std::clamp(opacity, 0.0, 1.0), tint);
}

void GraphicsContext::drawString(const AttributedString& string, const Rect& rect, DrawingOptions options) {
    performDrawString(string, rect, options);
}

void GraphicsContext::drawString(const AttributedString& string, Point point) {
    // The point becomes the rectangle's minimum corner, and the size is the string's own.
    performDrawString(string, Rect(point, string.size()), DrawingOptions::usesLineFragmentOrigin);
}

// Groups are independent of the state stack, and nothing here pairs a begin with an end.
void GraphicsContext::beginGroup(std::string_view name) {
    didBeginGroup(name);
}

void GraphicsContext::endGroup() {
    didEndGroup();
}

} // namespace graphics
