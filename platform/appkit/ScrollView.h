#pragma once

#include <appkit/Scroller.h>
#include <appkit/View.h>

namespace appkit {

enum class BorderType : int { none = 0, line = 1, bezel = 2, groove = 3 };

// A clip view over a document view, with its scrollers. The scroll position is the clip view's bounds
// origin, limited by the document's size and the content insets. A table's header view sits above the
// clip view in a clip view of its own, which follows the rows' sideways scrolling. Overlay scrollers lie
// over the content, inset by the scroller insets, and show while it scrolls or the pointer moves over
// it; legacy ones take their room beside it and show whenever the document does not fit (always, when
// they do not autohide).
class ScrollView : public View {
    VL_OBJECT(ScrollView, View)
public:
    static void registerProperties(PropertyTable& table);

    Ref<ClipView> contentView() const { return m_clipView; }
    void setContentView(const Ref<ClipView>& clipView);
    Ref<View> documentView() const;
    void setDocumentView(const Ref<View>& view);
    graphics::Rect documentVisibleRect() const;
    graphics::Size contentSize() const;

    bool automaticallyAdjustsContentInsets() const { return m_autoInsets; }
    void setAutomaticallyAdjustsContentInsets(bool flag) { m_autoInsets = flag; }
    graphics::EdgeInsets contentInsets() const;
    void setContentInsets(graphics::EdgeInsets insets);
    graphics::EdgeInsets scrollerInsets() const { return m_scrollerInsets; }
    void setScrollerInsets(graphics::EdgeInsets insets) { m_scrollerInsets = insets; }
    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    void setHasVerticalScroller(bool flag);
    bool hasHorizontalScroller() const { return m_hasHorizontalScroller; }
    void setHasHorizontalScroller(bool flag);
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool flag);
    // None without one.
    Ref<Scroller> verticalScroller() const { return m_verticalScroller; }
    Ref<Scroller> horizontalScroller() const { return m_horizontalScroller; }
    ScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    void setScrollerStyle(ScrollerStyle style);
    BorderType borderType() const { return m_borderType; }
    void setBorderType(BorderType type) {
        m_borderType = type;
        tile();
    }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag) { m_drawsBackground = flag; }
    // With a border: the background and the border around the content.
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

    // The document point at the top-left of the visible area.
    graphics::Point scrollPosition() const;
    void scrollToPoint(graphics::Point documentPoint);
    void scrollToTop();
    // The content clip view moved or its document changed size: the header follows it sideways, the
    // scrollers show where it is (an overlay one flashes when it moved).
    void reflectScrolledClipView(const Ref<ClipView>& clipView);
    // From the scrollers: the knob was moved to a value, or a page asked for (-1 back, 1 on).
    void scrollerDidMove(Scroller& scroller, double value);
    void scrollerDidPage(Scroller& scroller, int direction);
    // From the window: the pointer moved over this scroll view (base coordinates), or left it.
    void pointerMoved(graphics::Point locationInWindow);
    void pointerLeft();
    // Places the header (when the document is a table with one) and the content clip view.
    void tile();

    void setFrame(const graphics::Rect& frame) override;
    // Moves the document by the wheel's deltas within its edges; a wheel that cannot move it goes on up
    // the responder chain, to an enclosing scroll view.
    void scrollWheel(const Event& event) override;

protected:
    ScrollView() = default;
    explicit ScrollView(const graphics::Rect& frame);
    void didInit() override;

private:
    Ref<View> documentHeaderView() const;
    void updateScrollers();
    // Whether a legacy scroller along that axis shows for a content area of the size.
    bool legacyScrollerShows(bool vertical, graphics::Size area) const;
    void placeScrollers(const graphics::Rect& area);

    Ref<ClipView> m_clipView;
    Ref<ClipView> m_headerClipView;
    bool m_autoInsets{true};
    graphics::EdgeInsets m_scrollerInsets;
    bool m_hasVerticalScroller{true};
    bool m_hasHorizontalScroller{false};
    bool m_autohides{true};
    BorderType m_borderType{BorderType::none};
    bool m_drawsBackground{true};
    ScrollerStyle m_scrollerStyle{Scroller::preferredScrollerStyle()};
    Ref<Scroller> m_verticalScroller;
    Ref<Scroller> m_horizontalScroller;
    // The scroll position the scrollers last showed, to tell a scroll from a change of size.
    graphics::Point m_shownPosition;
    bool m_tiling{false};
};

} // namespace appkit
