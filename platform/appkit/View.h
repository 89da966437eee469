#pragma once

#include <appkit/Cursor.h>
#include <appkit/Forward.h>
#include <appkit/LayoutConstraint.h>
#include <appkit/Responder.h>

#include <graphics/Forward.h>
#include <graphics/Geometry.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace appkit {

// Autoresizing mask bits, with the platform's values.
using AutoresizingMask = std::uint32_t;
namespace autoresizing {
inline constexpr AutoresizingMask none = 0;
inline constexpr AutoresizingMask minXMargin = 1;
inline constexpr AutoresizingMask widthSizable = 2;
inline constexpr AutoresizingMask maxXMargin = 4;
inline constexpr AutoresizingMask minYMargin = 8;
inline constexpr AutoresizingMask heightSizable = 16;
inline constexpr AutoresizingMask maxYMargin = 32;
} // namespace autoresizing

enum class FocusRingType : int { defaultType = 0, none = 1, exterior = 2 };
enum class LayoutOrientation : int { horizontal = 0, vertical = 1 };
enum class WindowOrderingMode : int { below = -1, out = 0, above = 1 };

inline constexpr double noIntrinsicMetric = -1;

// What an assistive technology takes a view for; automatic goes by its class.
enum class AccessibilityRole : int { automatic = 0, image = 1 };

// A rectangle of a window, in a tree. The frame is in the superview's coordinates, the bounds in the
// view's own; y grows upward unless the view is flipped (tables, clip views, stack views, and any class
// that says so), as on the platform. Geometry is real: conversion, hit testing and autoresizing are
// computed. Constraints are recorded, and the edge, size and centre pins to the superview are resolved
// on layout (see LayoutConstraint).
class View : public Responder {
    VL_OBJECT(View, Responder)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    // Geometry
    graphics::Rect frame() const { return m_frame; }
    virtual void setFrame(const graphics::Rect& frame);
    void setFrameOrigin(graphics::Point origin);
    void setFrameSize(graphics::Size size);
    graphics::Rect bounds() const { return m_bounds; }
    virtual void setBounds(const graphics::Rect& bounds);
    void setBoundsOrigin(graphics::Point origin);
    virtual bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped) { m_flipped = flipped; }

    // The tree
    Ref<View> superview() const { return m_superview.lock(); }
    const std::vector<Ref<View>>& subviews() const { return m_subviews; }
    Ref<Window> window() const;
    virtual void addSubview(const Ref<View>& view);
    void addSubview(const Ref<View>& view, WindowOrderingMode place, const Ref<View>& relativeTo);
    void replaceSubview(const Ref<View>& old, const Ref<View>& replacement);
    void setSubviews(const std::vector<Ref<View>>& views);
    void removeFromSuperview();
    bool isDescendant(const View& ancestor) const;
    // The first view of this subtree (this one included) with the identifier or tag, depth first.
    Ref<View> viewWithIdentifier(const std::string& identifier);
    Ref<View> viewWithTag(long tag);
    Ref<ScrollView> enclosingScrollView() const;
    Ref<ViewController> viewController() const { return m_viewController.lock(); }

    // Appearance
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    // A view whose interaction is off still shows, but hit testing passes over it and its subviews, so
    // that a click on it goes to the view beneath.
    bool isInteractionEnabled() const { return m_interactionEnabled; }
    void setInteractionEnabled(bool enabled) { m_interactionEnabled = enabled; }
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha) { m_alpha = alpha; }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // The outlet by which the owner of the interface file that made this view knows it
    // ("valueTableView"); empty when no owner's outlet holds it. The screen's view dump names views so.
    const std::string& outletName() const { return m_outletName; }
    void setOutletName(std::string name) { m_outletName = std::move(name); }
    virtual long tag() const { return m_viewTag; }
    virtual void setTag(long tag) { m_viewTag = tag; }
    FocusRingType focusRingType() const { return m_focusRingType; }
    void setFocusRingType(FocusRingType type) { m_focusRingType = type; }
    virtual bool mouseDownCanMoveWindow() const { return false; }
    // What the view shows that only its own class knows, in words (a map's region, a player's time);
    // empty for most views. The screen's view dump gives it as the view's "value".
    virtual std::string accessibilityValueDescription() const { return {}; }
    // What an assistive technology reads for the view where its class says nothing of itself: an
    // image-only control, a view that draws its own text. Interface files may set the label.
    virtual std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    // A longer description, read after the name.
    virtual std::string accessibilityHelp() const { return {}; }
    virtual AccessibilityRole accessibilityRole() const { return AccessibilityRole::automatic; }
    bool wantsLayer() const { return m_wantsLayer; }
    void setWantsLayer(bool wants);
    // Made with the view's frame when a layer is first wanted; null before.
    Ref<Layer> layer() const { return m_layer; }
    void setLayer(const Ref<Layer>& layer);

    // Coordinates. A null view means the window's base coordinates.
    graphics::Point convertPointFrom(graphics::Point point, const View* view) const;
    graphics::Point convertPointTo(graphics::Point point, const View* view) const;
    graphics::Rect convertRectFrom(const graphics::Rect& rect, const View* view) const;
    graphics::Rect convertRectTo(const graphics::Rect& rect, const View* view) const;
    // The deepest visible view under a point given in the superview's coordinates that takes
    // interaction; null outside.
    virtual Ref<View> hitTest(graphics::Point pointInSuperview);
    // The part of the bounds not clipped away by enclosing clip views.
    graphics::Rect visibleRect() const;

    // Drawing
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needs = true);
    void setNeedsDisplayInRect(const graphics::Rect& rect);
    virtual void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect);
    // Draws this view and its visible subviews, each in its own coordinates, and clears needsDisplay.
    void displayHierarchy(graphics::GraphicsContext& context);
    // Only what meets a rectangle of the bounds: subviews wholly outside it are not visited (nor drawn
    // where nobody sees them, as the first form does). The context's clip must not reach past the
    // rectangle, or what lies outside it stays undrawn.
    void displayHierarchy(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect);
    // A rectangle of a superview's coordinates in a subview's, as displayHierarchy draws it there.
    static graphics::Rect rectInSubview(const graphics::Rect& rect, const View& superview,
                                        const View& subview);

    // Layout
    virtual graphics::Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    void invalidateIntrinsicContentSize() { m_needsLayout = true; }
    graphics::Size fittingSize() const;
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool flag) { m_autoresizesSubviews = flag; }
    virtual void resizeSubviews(graphics::Size oldSize);
    virtual void resize(graphics::Size oldSuperviewSize);
    // The least size the view's interface file lets it shrink to (zero: no bound of its own).
    graphics::Size minSize() const { return m_minSize; }
    void setMinSize(graphics::Size size) { m_minSize = size; }
    // The least size at which the view shows its title or text whole: a button's title, a label's text
    // on its one line or wrapped at the view's width; zero for a view without one, or whose text may be
    // cut off on purpose (an editable field, a label that truncates with an ellipsis).
    virtual graphics::Size wholeTitleSize() const { return {}; }
    bool cutsTitle() const;
    // The least size of this view at which every view of its subtree keeps its minimum size and whole
    // title and stays inside its superview, through their autoresizing masks as they stand now. What
    // scroll, split and stack views place themselves is left out: they place it at any size.
    virtual graphics::Size minimumLayoutSize() const;
    // Whether the view lies over (or under) a sibling on purpose, as a backdrop or an overlay does; the
    // layout's overlap check lets such a view share its place.
    bool overlapsSiblings() const { return m_overlapsSiblings; }
    void setOverlapsSiblings(bool flag) { m_overlapsSiblings = flag; }
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool flag) { m_translatesMask = flag; }
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout(bool needs = true) { m_needsLayout = needs; }
    // Resolves this view's constraints on its subviews; subclasses place subviews and call the base.
    virtual void layout();
    void layoutSubtreeIfNeeded();
    void addConstraint(const Ref<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
    void removeConstraint(const Ref<LayoutConstraint>& constraint);
    const std::vector<Ref<LayoutConstraint>>& constraints() const { return m_constraints; }
    LayoutAnchor leadingAnchor();
    LayoutAnchor trailingAnchor();
    LayoutAnchor leftAnchor();
    LayoutAnchor rightAnchor();
    LayoutAnchor topAnchor();
    LayoutAnchor bottomAnchor();
    LayoutAnchor widthAnchor();
    LayoutAnchor heightAnchor();
    LayoutAnchor centerXAnchor();
    LayoutAnchor centerYAnchor();
    float contentHuggingPriority(LayoutOrientation orientation) const;
    void setContentHuggingPriority(float priority, LayoutOrientation orientation);
    float contentCompressionResistancePriority(LayoutOrientation orientation) const;
    void setContentCompressionResistancePriority(float priority, LayoutOrientation orientation);

    // Events and menus
    virtual bool acceptsFirstMouse(const Event&) const { return true; }
    // Whether a click on a view that accepts the focus gives it the focus.
    virtual bool focusesOnClick() const { return true; }
    // The cursor over the point (in the view's coordinates); none leaves it to the views around.
    virtual std::optional<Cursor> cursorAt(graphics::Point) const { return std::nullopt; }
    // The context menu for a right click; the view's menu by default.
    virtual Ref<Menu> menuForEvent(const Event& event);
    void rightMouseDown(const Event& event) override;

    // Dragged types this view accepts as a drop destination.
    void registerForDraggedTypes(const std::vector<std::string>& types);
    void unregisterDraggedTypes() { m_draggedTypes.clear(); }
    const std::vector<std::string>& registeredDraggedTypes() const { return m_draggedTypes; }

    Ref<Responder> nextResponder() const override;

protected:
    // Moves the bounds origin as a scroll does: what stays in sight moves on the screen
    // (WindowServer::windowDidScrollRect) instead of being drawn again.
    void scrollBoundsOrigin(graphics::Point origin);
    View() = default;
    explicit View(const graphics::Rect& frame);
    void deinit() override;

    virtual void didAddSubview(const Ref<View>&) {}
    virtual void willRemoveSubview(const Ref<View>&) {}
    // A subview was hidden or shown again: what arranges its subviews makes room or takes it back.
    virtual void subviewDidChangeHidden(View&) {}
    virtual void viewWillMoveToWindow(const Ref<Window>&) {}
    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}
    virtual void frameDidChange(graphics::Size oldSize);
    // A subview's frame changed size.
    virtual void subviewDidResize(View&) {}

private:
    friend class ViewController;
    friend class Window;
    void setWindowRecursively(const Ref<Window>& window);
    void setViewController(const Ref<ViewController>& controller) { m_viewController = controller; }
    graphics::Point toSuperview(graphics::Point point) const;
    graphics::Point fromSuperview(graphics::Point point) const;
    void resolveConstraints();
    // The window server redraws the rectangle (in this view's coordinates) of a window on screen.
    void noteDamage(const graphics::Rect& rect) const;
    // Whether a view drawn after this one shows in a rectangle of the window's base coordinates.
    bool isOverlaidIn(Window& window, const graphics::Rect& rectInWindow) const;
    // Without a rectangle, every subview is drawn.
    void displayTree(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect);

    graphics::Rect m_frame;
    graphics::Rect m_bounds;
    bool m_flipped{false};
    Weak<View> m_superview;
    std::vector<Ref<View>> m_subviews;
    Weak<Window> m_window;
    Weak<ViewController> m_viewController;
    bool m_hidden{false};
    bool m_interactionEnabled{true};
    double m_alpha{1};
    std::string m_toolTip;
    std::string m_identifier;
    std::string m_outletName;
    std::string m_accessibilityLabel;
    long m_viewTag{-1};
    FocusRingType m_focusRingType{FocusRingType::defaultType};
    bool m_wantsLayer{false};
    Ref<Layer> m_layer;
    bool m_needsDisplay{true};
    bool m_needsLayout{true};
    AutoresizingMask m_autoresizingMask{autoresizing::none};
    graphics::Size m_minSize;
    bool m_overlapsSiblings{false};
    bool m_autoresizesSubviews{true};
    bool m_translatesMask{true};
    std::vector<Ref<LayoutConstraint>> m_constraints;
    float m_huggingPriority[2]{250, 250};
    float m_compressionPriority[2]{750, 750};
    std::vector<std::string> m_draggedTypes;
    std::vector<std::optional<double>> m_pendingPins;
};

} // namespace appkit
