#pragma once

#include "graphics/AffineTransform.h"
#include "graphics/AttributedString.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Path.h"
#include "graphics/Shadow.h"

#include <optional>
#include <string_view>
#include <vector>

namespace graphics {

class Image;

// What views draw through. The state (transform, colours, line width, shadow, alpha) lives here and is
// saved and restored as a stack; the backends draw. The base space is the context's own: y grows upward
// unless the context was made flipped. Text and images are always drawn upright, in whichever direction
// the current space's y axis points.
class GraphicsContext {
public:
    virtual ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    void saveGState();
    // Unbalanced restores are ignored.
    void restoreGState();
    std::size_t stateDepth() const { return m_stack.size(); }

    void translateBy(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotateBy(double radians);
    void concat(const AffineTransform& transform);
    // From the current space to the base space.
    const AffineTransform& ctm() const { return m_state.ctm; }
    // Whether y grows downward in the current space.
    bool isFlipped() const;

    void setFillColor(const Color& color) { m_state.fillColor = color; }
    void setStrokeColor(const Color& color) { m_state.strokeColor = color; }
    // Both, like setting a colour on the platform.
    void setColor(const Color& color);
    const Color& fillColor() const { return m_state.fillColor; }
    const Color& strokeColor() const { return m_state.strokeColor; }
    void setLineWidth(double width) { m_state.lineWidth = width; }
    double lineWidth() const { return m_state.lineWidth; }
    void setShadow(const std::optional<Shadow>& shadow) { m_state.shadow = shadow; }
    const std::optional<Shadow>& shadow() const { return m_state.shadow; }
    void setAlpha(double alpha);
    double alpha() const { return m_state.alpha; }

    void clip(const Rect& rect);
    void clip(const Path& path);

    void fill(const Rect& rect);
    void stroke(const Rect& rect);
    void fillRoundedRect(const Rect& rect, double xRadius, double yRadius);
    void strokeRoundedRect(const Rect& rect, double xRadius, double yRadius);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    void strokeLine(Point from, Point to);
    void fillPath(const Path& path);
    // With the context's line width unless one is given.
    void strokePath(const Path& path, std::optional<double> lineWidth = std::nullopt);

    // Template images (symbols) are drawn in `tint`, label colour when none.
    void drawImage(const Image& image, const Rect& rect, double opacity = 1,
                   const std::optional<Color>& tint = std::nullopt);
    void drawString(const AttributedString& string, const Rect& rect,
                    DrawingOptions options = DrawingOptions::usesLineFragmentOrigin);
    // The string's bottom-left corner (top-left when flipped) at `point`, on one unwrapped layout.
    void drawString(const AttributedString& string, Point point);

    // Brackets what one drawer (a view) draws; the recording backend keeps them, others ignore them.
    void beginGroup(std::string_view name);
    void endGroup();

protected:
    struct State {
        AffineTransform ctm;
        Color fillColor{Color::blackColor()};
        Color strokeColor{Color::blackColor()};
        double lineWidth{1};
        std::optional<Shadow> shadow;
        double alpha{1};
    };

    explicit GraphicsContext(bool baseFlipped);
    const State& state() const { return m_state; }
    bool baseFlipped() const { return m_baseFlipped; }

    virtual void didSaveGState() {}
    virtual void didRestoreGState() {}
    virtual void didConcat(const AffineTransform&) {}
    virtual void didBeginGroup(std::string_view) {}
    virtual void didEndGroup() {}
    virtual void performClip(const Path& path) = 0;
    virtual void performFill(const Path& path) = 0;
    virtual void performStroke(const Path& path, double lineWidth) = 0;
    virtual void performDrawImage(const Image& image, const Rect& rect, double opacity,
                                  const std::optional<Color>& tint) = 0;
    virtual void performDrawString(const AttributedString& string, const Rect& rect,
                                   DrawingOptions options) = 0;

private:
    State m_state;
    std::vector<State> m_stack;
    bool m_baseFlipped{false};
};

} // namespace graphics
