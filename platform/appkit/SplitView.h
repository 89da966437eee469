#pragma once

#include <appkit/View.h>

#include <string>
#include <vector>

namespace appkit {

enum class SplitViewDividerStyle : int { thick = 1, thin = 2, paneSplitter = 3 };

// What a split view asks and tells its delegate (any object that also derives from this).
class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    virtual double splitViewConstrainMinCoordinate(SplitView&, double proposed, long) { return proposed; }
    virtual double splitViewConstrainMaxCoordinate(SplitView&, double proposed, long) { return proposed; }
    virtual bool splitViewCanCollapseSubview(SplitView&, View&) { return false; }
    virtual void splitViewWillResizeSubviews(SplitView&) {}
    virtual void splitViewDidResizeSubviews(SplitView&) {}
};

// Panes side by side (vertical dividers) or stacked, separated by dividers. Moving a divider, or a
// resize that changes the panes, posts will-resize and did-resize notifications around the change,
// with the divider's index under "NSSplitViewDividerIndex" when a divider moved.
class SplitView : public View {
    VL_OBJECT(SplitView, View)
public:
    static inline const std::string willResizeSubviewsNotification{
        "NSSplitViewWillResizeSubviewsNotification"};
    static inline const std::string didResizeSubviewsNotification{"NSSplitViewDidResizeSubviewsNotification"};

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    SplitViewDividerStyle dividerStyle() const { return m_dividerStyle; }
    void setDividerStyle(SplitViewDividerStyle style) { m_dividerStyle = style; }
    double dividerThickness() const { return m_dividerStyle == SplitViewDividerStyle::thick ? 9 : 1; }
    const std::string& autosaveName() const { return m_autosaveName; }
    void setAutosaveName(std::string name) { m_autosaveName = std::move(name); }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    const std::vector<Ref<View>>& arrangedSubviews() const { return subviews(); }
    void addArrangedSubview(const Ref<View>& view) { addSubview(view); }
    // Shares the length among the panes in proportion to their current lengths.
    void adjustSubviews();
    // The divider's position: the end of the pane before it, along the split axis.
    double positionOfDivider(long index) const;
    // Moves the divider as code does (no notifications besides the resize ones).
    void setPosition(double position, long dividerIndex);
    // The user's drag of a divider, within the delegate's limits.
    void dragDivider(long dividerIndex, double position);
    bool isSubviewCollapsed(const View& view) const;
    // The divider under a point of the view, with a few points of grip on each side of a thin one;
    // -1 over a pane.
    long dividerAt(graphics::Point point) const;

    bool isFlipped() const override { return true; }
    void resizeSubviews(graphics::Size oldSize) override;
    // A divider takes the mouse: the resize cursor shows over it, and a drag moves it.
    Ref<View> hitTest(graphics::Point pointInSuperview) override;
    std::optional<Cursor> cursorAt(graphics::Point point) const override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

protected:
    SplitView() = default;
    explicit SplitView(const graphics::Rect& frame) : View(frame) {}
    void didAddSubview(const Ref<View>& view) override;

private:
    SplitViewDelegate* splitDelegate() const;
    void willResize(long dividerIndex);
    void didResize(long dividerIndex);
    double length(const View& view) const;
    void place(const std::vector<double>& lengths);

    bool m_vertical{true};
    SplitViewDividerStyle m_dividerStyle{SplitViewDividerStyle::thin};
    std::string m_autosaveName;
    Weak<foundation::Object> m_delegate;
    bool m_resizing{false};
    long m_draggedDivider{-1};
    // Where in the divider the mouse took it, so that the divider does not jump to the pointer.
    double m_grabOffset{0};
};

} // namespace appkit
