#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <graphics/Color.h>
#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace appkit {

inline const std::string kCAGravityResize{"resize"};
inline const std::string kCAGravityResizeAspect{"resizeAspect"};
inline const std::string kCAGravityResizeAspectFill{"resizeAspectFill"};
inline const std::string kCAGravityCenter{"center"};

// A layer's stored state. Nothing is composited; drawing goes through the views, which render their
// layers' trees over their own drawing, so a change that shows asks the view hosting the layer tree to
// draw again. A change made while actions are enabled (outside a
// transaction that disables them) is recorded as animated.
class Layer : public foundation::Object {
    VL_OBJECT(Layer, foundation::Object)
public:
    graphics::Rect frame() const { return m_frame; }
    void setFrame(const graphics::Rect& frame);
    graphics::Rect bounds() const { return {{0, 0}, m_frame.size}; }
    const std::optional<graphics::Image>& contents() const { return m_contents; }
    void setContents(std::optional<graphics::Image> contents) {
        m_contents = std::move(contents);
        noteChange();
    }
    const std::string& contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(std::string gravity) {
        m_contentsGravity = std::move(gravity);
        damageHost();
    }
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale) {
        m_contentsScale = scale;
        damageHost();
    }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) {
        m_cornerRadius = radius;
        noteChange();
    }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool flag) {
        m_masksToBounds = flag;
        damageHost();
    }
    const std::optional<graphics::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<graphics::Color> color) {
        m_borderColor = std::move(color);
        noteChange();
    }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) {
        m_borderWidth = width;
        noteChange();
    }
    const std::optional<graphics::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<graphics::Color> color) {
        m_backgroundColor = std::move(color);
        noteChange();
    }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) {
        m_opacity = opacity;
        noteChange();
    }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) {
        m_hidden = hidden;
        noteChange();
    }
    Ref<Layer> mask() const { return m_mask; }
    void setMask(const Ref<Layer>& mask) {
        m_mask = mask;
        damageHost();
    }
    const std::vector<Ref<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const Ref<Layer>& layer);
    void removeFromSuperlayer();
    Ref<Layer> superlayer() const { return m_superlayer.lock(); }
    std::uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(std::uint32_t mask) { m_autoresizingMask = mask; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Whether the last change would have animated.
    bool lastChangeAnimated() const { return m_lastChangeAnimated; }
    // The view whose layer this is, set by the view; the root of a tree names the view that draws it.
    void setHostingView(const Weak<View>& view) { m_hostingView = view; }
    // Draws the layer and its sublayers in its superlayer's space: the background (through the mask's
    // picture when it has one), the contents by their gravity, the border, then the sublayers.
    void renderInContext(graphics::GraphicsContext& context) const;

protected:
    Layer() = default;

private:
    void noteChange();
    // The screen shows layers through their hosting view only.
    void damageHost() const;

    graphics::Rect m_frame;
    std::optional<graphics::Image> m_contents;
    std::string m_contentsGravity{kCAGravityResize};
    double m_contentsScale{1};
    double m_cornerRadius{0};
    bool m_masksToBounds{false};
    std::optional<graphics::Color> m_borderColor;
    double m_borderWidth{0};
    std::optional<graphics::Color> m_backgroundColor;
    float m_opacity{1};
    bool m_hidden{false};
    Ref<Layer> m_mask;
    std::vector<Ref<Layer>> m_sublayers;
    Weak<Layer> m_superlayer;
    std::uint32_t m_autoresizingMask{0};
    std::string m_name;
    bool m_lastChangeAnimated{false};
    Weak<View> m_hostingView;
};

// Groups layer changes; disabling actions makes them immediate.
class Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool flag);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
};

// Animation grouping for views (the animator proxy): the final state is set at once and the duration
// is recorded for tests to read.
class AnimationContext {
public:
    static void runAnimationGroup(double duration, const std::function<void()>& changes,
                                  const std::function<void()>& completion = {});
    static double currentDuration();
    static double lastDuration();
};

} // namespace appkit
