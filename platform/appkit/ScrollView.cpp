/*
 * Shows a document through a clip view and keeps the scrollers and a table's header in step with
 * it. The clip view's bounds origin is the scroll position: the wheel, the scrollers and callers
 * all move it, and reflectScrolledClipView() carries the result back to the scrollers and the
 * header. Layout is the work of tile(), which runs again whenever the frame, the document, the
 * content view or the scroller settings change. With legacy autohiding scrollers the two depend on
 * each other, so m_tiling limits how often they call one another.
 */
#include <appkit/ScrollView.h>

#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <algorithm>

namespace appkit {

using graphics::Point;
using graphics::Rect;

ScrollView::ScrollView(const Rect& frame) : View(frame) {}

// The clip view is made here and not in the constructor. Methods that use m_clipView unchecked
// count on this having run.
void ScrollView::didInit() {
    View::didInit();
    setContentView(foundation::make<ClipView>());
}

void ScrollView::registerProperties(PropertyTable& table) {
    table.add("documentView", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<ScrollView&>(object).setDocumentView(
                      context.buildAs<View>(value, "documentView"));
              });
    table.add("automaticallyAdjustsContentInsets", &ScrollView::setAutomaticallyAdjustsContentInsets);
    table.add("contentInsets", &ScrollView::setContentInsets);
    table.add("scrollerInsets", &ScrollView::setScrollerInsets);
    table.add("hasVerticalScroller", &ScrollView::setHasVerticalScroller);
    table.add("hasHorizontalScroller", &ScrollView::setHasHorizontalScroller);
    table.add("autohidesScrollers", &ScrollView::setAutohidesScrollers);
    table.add("borderType", &ScrollView::setBorderType);
    table.add("drawsBackground", &ScrollView::setDrawsBackground);
}

void ScrollView::setContentView(const Ref<ClipView>& clipView) {
    // Null is ignored, so that once a clip view is set there is one from then on.
    if (m_clipView == clipView || !clipView) return;
    Ref<View> document;
    if (m_clipView) {
        // The document moves over to the new clip view, unless that one brings its own.
        document = m_clipView->documentView();
        m_clipView->removeFromSuperview();
    }
    m_clipView = clipView;
    addSubview(clipView);
    tile();
    if (document && !clipView->documentView()) clipView->setDocumentView(document);
}

Ref<View> ScrollView::documentView() const {
    return m_clipView ? m_clipView->documentView() : nullptr;
}

void ScrollView::setDocumentView(const Ref<View>& view) {
    m_clipView->setDocumentView(view);
    // A new document can bring or remove a table header, and its size can change which legacy
    // scrollers show.
    tile();
}

Rect ScrollView::documentVisibleRect() const {
    return m_clipView->documentVisibleRect();
}

graphics::Size ScrollView::contentSize() const {
    return m_clipView->frame().size;
}

graphics::EdgeInsets ScrollView::contentInsets() const {
    return m_clipView->contentInsets();
}

void ScrollView::setContentInsets(graphics::EdgeInsets insets) {
    m_clipView->setContentInsets(insets);
    // Scrolling to the present origin once more lets the clip view fit the position to the new
    // insets.
    m_clipView->scrollToPoint(m_clipView->bounds().origin);
}

Point ScrollView::scrollPosition() const {
    return m_clipView->bounds().origin;
}

void ScrollView::scrollToPoint(Point documentPoint) {
    m_clipView->scrollToPoint(documentPoint);
}

void ScrollView::scrollWheel(const Event& event) {
    // With the origin at y 100, a vertical delta of 30 asks for y 70. Sideways movement counts
    // only with a horizontal scroller, while vertical movement counts even without a vertical one.
    auto origin = m_clipView->bounds().origin;
    // The clip view is flipped: content moving down is the origin moving up.
    auto target = m_clipView->constrainBoundsOrigin(
        {origin.x - (m_hasHorizontalScroller ? event.scrollingDeltaX : 0), origin.y - event.scrollingDeltaY});
    // Nothing left to scroll, as at the end of the document: the event goes up the chain, where an
    // enclosing scroll view can take it.
    if (target == origin) {
        View::scrollWheel(event);
        return;
    }
    m_clipView->scrollToPoint(target);
}

void ScrollView::scrollToTop() {
    // The top of the document lies below the inset, so a top inset of 20 means an origin at y -20,
    // not 0.
    m_clipView->scrollToPoint({m_clipView->bounds().origin.x, -contentInsets().top});
}

// Only a table has a header here; for other documents, or a table without one, this is null and
// tile() gives the content the full height.
Ref<View> ScrollView::documentHeaderView() const {
    auto table = foundation::dynamicCast<TableView>(documentView());
    return table ? table->headerView() : nullptr;
}

void ScrollView::setHasVerticalScroller(bool flag) {
    m_hasVerticalScroller = flag;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool flag) {
    m_hasHorizontalScroller = flag;
    tile();
}

void ScrollView::setAutohidesScrollers(bool flag) {
    m_autohides = flag;
    tile();
}

void ScrollView::setScrollerStyle(ScrollerStyle style) {
    if (m_scrollerStyle == style) return;
    m_scrollerStyle = style;
    for (const auto& scroller : {m_verticalScroller, m_horizontalScroller})
        if (scroller) scroller->setScrollerStyle(style);
    tile();
}

// Tells whether a legacy scroller takes room from an area of the given size. Overlay scrollers
// take none, so they answer false. Without autohiding, a scroller that is switched on shows
// whatever the document's size.
bool ScrollView::legacyScrollerShows(bool vertical, graphics::Size area) const {
    if (m_scrollerStyle != ScrollerStyle::legacy ||
        !(vertical ? m_hasVerticalScroller : m_hasHorizontalScroller))
        return false;
    if (!m_autohides) return true;
    const auto document = m_clipView ? m_clipView->documentRect() : Rect();
    const auto insets = contentInsets();
    // The half point absorbs rounding: a document 500.3 high in an area of 500 brings no scroller,
    // one of 501 does.
    return vertical ? document.height() + insets.top + insets.bottom > area.height + 0.5
                    : document.width() + insets.left + insets.right > area.width + 0.5;
}

// Lays out from the outside in: border, legacy scrollers, header, then the clip view in what
// remains. The clip view's frame is set before reflectScrolledClipView(), which reads its bounds.
void ScrollView::tile() {
    // A border takes a point on every side, as on the platform, so that the content never covers it.
    double border = m_borderType == BorderType::none ? 0 : 1;
    auto area = Rect({0, 0}, frame().size).insetBy(border, border);
    auto header = documentHeaderView();
    const double headerHeight =
        header ? std::clamp(header->frame().height(), 0.0, std::max(0.0, area.height())) : 0;
    // Legacy scrollers take their room from the content; one that shows can make the other needed.
    const double width = Scroller::scrollerWidth();
    // For autohiding scrollers 15 wide, take an area of 200 by 100 without header or insets and a
    // document of 210 by 95. The height fits at first, but the width does not, so the horizontal
    // scroller shows. That leaves a height of 85, which 95 exceeds, so the second test shows the
    // vertical one too.
    bool vertical = legacyScrollerShows(true, {area.width(), area.height() - headerHeight});
    bool horizontal =
        legacyScrollerShows(false, {area.width() - (vertical ? width : 0), area.height() - headerHeight});
    if (horizontal && !vertical)
        vertical = legacyScrollerShows(true, {area.width(), area.height() - headerHeight - width});
    auto content = area;
    if (vertical) content.size.width = std::max(0.0, content.width() - width);
    if (horizontal) {
        content.size.height = std::max(0.0, content.height() - width);
        // Unflipped, y runs upwards, so the content is raised to leave the scroller its room at
        // the bottom.
        if (!isFlipped()) content.origin.y += width;
    }
    if (header) {
        if (!m_headerClipView) {
            m_headerClipView = foundation::make<ClipView>();
            // Only the rows' clip view tells of scrolling; the header's follows it.
            m_headerClipView->setPostsBoundsChangedNotifications(false);
            addSubview(m_headerClipView);
        }
        if (m_headerClipView->documentView() != header) m_headerClipView->setDocumentView(header);
        double top = isFlipped() ? content.minY() : content.maxY() - headerHeight;
        m_headerClipView->setFrame({content.x(), top, content.width(), headerHeight});
        // The header takes its strip from the top of the content: flipped, the origin moves down;
        // unflipped, the origin stays and the height alone shrinks.
        content = {content.x(), isFlipped() ? content.minY() + headerHeight : content.minY(), content.width(),
                   content.height() - headerHeight};
    } else if (m_headerClipView) {
        // The header is let go first, so that it does not stay in a clip view that is being
        // dropped.
        m_headerClipView->setDocumentView(nullptr);
        m_headerClipView->removeFromSuperview();
        m_headerClipView.reset();
    }
    if (m_clipView) m_clipView->setFrame(content);
    placeScrollers(content);
    if (m_clipView) reflectScrolledClipView(m_clipView);
}

// Makes, removes and positions the scrollers round the given content rectangle, which tile() has
// already reduced for legacy ones. Their values and, in part, their visibility are left to
// updateScrollers().
void ScrollView::placeScrollers(const Rect& content) {
    const double width = Scroller::scrollerWidth();
    const bool legacy = m_scrollerStyle == ScrollerStyle::legacy;
    // Overlay scrollers lie inside the content's edge, moved by the scroller insets; legacy ones beside it.
    const auto insets = legacy ? graphics::EdgeInsets{} : m_scrollerInsets;
    const double top = isFlipped() ? content.minY() + insets.top : content.maxY() - insets.top;
    const double bottom = isFlipped() ? content.maxY() - insets.bottom : content.minY() + insets.bottom;
    auto place = [&](Ref<Scroller>& scroller, bool has, bool vertical) {
        if (!has) {
            if (scroller) scroller->removeFromSuperview();
            scroller.reset();
            return;
        }
        if (!scroller) {
            scroller = foundation::make<Scroller>();
            scroller->setVertical(vertical);
            scroller->setScrollerStyle(m_scrollerStyle);
            // Hidden at first, so that a new scroller does not appear before updateScrollers() or
            // a flash has decided on it.
            scroller->setHidden(true);
        }
        // Over everything else of the scroll view.
        if (subviews().empty() || subviews().back() != scroller) {
            // Adding it again puts it at the end of the subviews, and so above a header or clip
            // view added since.
            if (scroller->superview()) scroller->removeFromSuperview();
            addSubview(scroller);
        }
        Rect frame;
        if (vertical) {
            // With content from 0 to 185 and a width of 15, a legacy scroller starts at 185. An
            // overlay one in content from 0 to 200 with a right inset of 2 starts at 183.
            const double x = legacy ? content.maxX() : content.maxX() - width - insets.right;
            // In unflipped coordinates top is the larger number, hence the minimum and the
            // absolute difference.
            frame = {x, std::min(top, bottom), width, std::abs(bottom - top)};
        } else {
            const double left = content.minX() + insets.left;
            const double right = content.maxX() - insets.right;
            // The horizontal scroller belongs at the visual bottom, which is the largest y when
            // flipped and the smallest when not. Legacy goes outside that edge, overlay inside it.
            const double edge = legacy ? (isFlipped() ? content.maxY() : content.minY() - width)
                                       : (isFlipped() ? bottom - width : bottom);
            frame = {left, edge, std::max(0.0, right - left), width};
        }
        scroller->setFrame(frame);
    };
    // The vertical scroller is placed last, so it ends up on top where the two meet.
    place(m_horizontalScroller, m_hasHorizontalScroller, false);
    place(m_verticalScroller, m_hasVerticalScroller, true);
}

void ScrollView::updateScrollers() {
    if (!m_clipView) return;
    const auto origin = m_clipView->bounds().origin;
    const auto size = m_clipView->bounds().size;
    const auto document = m_clipView->documentRect();
    const auto insets = m_clipView->contentInsets();
    // Points far outside the document come back as the outermost origins the clip view permits, so
    // its own rules for insets and small documents are not repeated here.
    const auto minimum = m_clipView->constrainBoundsOrigin({-1e18, -1e18});
    const auto maximum = m_clipView->constrainBoundsOrigin({1e18, 1e18});
    auto show = [&](const Ref<Scroller>& scroller, double position, double low, double high, double visible,
                    double total) {
        if (!scroller) return;
        // A document 380 high with a top inset of 20 totals 400; with 100 in view the proportion
        // is 0.25. The origin runs from -20 to 280, so at 130 the value is 150 / 300 = 0.5.
        // Without any range the value is 0, which avoids a division by zero.
        const double proportion = total > 0 ? std::min(1.0, visible / total) : 1.0;
        scroller->setValue(high > low ? (position - low) / (high - low) : 0, proportion);
        // A legacy scroller is shown or hidden outright. An overlay one is hidden here when there
        // is nothing to scroll, but not shown: that is left to flash() and the pointer calls.
        if (m_scrollerStyle == ScrollerStyle::legacy)
            scroller->setHidden(m_autohides && !scroller->canScroll());
        else if (!scroller->canScroll())
            scroller->setHidden(true);
    };
    show(m_verticalScroller, origin.y, minimum.y, maximum.y, size.height,
         document.height() + insets.top + insets.bottom);
    show(m_horizontalScroller, origin.x, minimum.x, maximum.x, size.width,
         document.width() + insets.left + insets.right);
}

void ScrollView::reflectScrolledClipView(const Ref<ClipView>& clipView) {
    // Other clip views, the header's among them, do not drive the scrollers.
    if (!clipView || clipView != m_clipView) return;
    // A legacy scroller that starts or stops being needed changes the room the content has.
    if (m_scrollerStyle == ScrollerStyle::legacy && m_autohides) {
        const auto vertical = m_verticalScroller;
        const auto horizontal = m_horizontalScroller;
        const bool shown = (vertical && !vertical->isHidden()) || (horizontal && !horizontal->isHidden());
        updateScrollers();
        const bool nowShown = (vertical && !vertical->isHidden()) || (horizontal && !horizontal->isHidden());
        // tile() ends by calling this method again. The flag lets one such inner layout run and
        // stops a scroller that flips between needed and not needed from recursing without end.
        if (shown != nowShown && !m_tiling) {
            m_tiling = true;
            tile();
            m_tiling = false;
        }
    } else {
        updateScrollers();
    }
    const auto position = m_clipView->bounds().origin;
    // Flashing needs a real change of position, as tile() also comes here when nothing has
    // scrolled. A diagonal move counts as vertical and flashes that scroller alone.
    if (position != m_shownPosition) {
        const bool scrolledVertically = position.y != m_shownPosition.y;
        m_shownPosition = position;
        auto shown = window();
        // A scroll a person made (the wheel, a key, a drag) shows where the view is; one the program makes
        // as it loads or lays out does not flash the indicators.
        if (shown && shown->isVisible() && Application::shared()->currentEvent()) {
            if (scrolledVertically && m_verticalScroller) m_verticalScroller->flash();
            if (!scrolledVertically && m_horizontalScroller) m_horizontalScroller->flash();
        }
    }
    if (!m_headerClipView) return;
    // Set directly: the rows' content insets may take the rows past where the header's clip would stop.
    graphics::Point origin{m_clipView->bounds().origin.x, 0};
    // The header follows sideways and stays at y 0. Comparing first avoids setting an origin it
    // already has.
    if (m_headerClipView->bounds().origin != origin) m_headerClipView->setBoundsOrigin(origin);
}

// The reverse of the value worked out in updateScrollers(): with limits of -20 and 280, a value of
// 0.5 gives an origin of 130. The other axis keeps its position.
void ScrollView::scrollerDidMove(Scroller& scroller, double value) {
    const auto minimum = m_clipView->constrainBoundsOrigin({-1e18, -1e18});
    const auto maximum = m_clipView->constrainBoundsOrigin({1e18, 1e18});
    auto origin = m_clipView->bounds().origin;
    if (scroller.isVertical())
        origin.y = minimum.y + (maximum.y - minimum.y) * value;
    else
        origin.x = minimum.x + (maximum.x - minimum.x) * value;
    m_clipView->scrollToPoint(origin);
}

void ScrollView::scrollerDidPage(Scroller& scroller, int direction) {
    // A page keeps a tenth of what was in view, as the desktop pages.
    auto origin = m_clipView->bounds().origin;
    const auto size = m_clipView->bounds().size;
    // With 100 points in view, a direction of 1 moves the origin by 90 and -1 moves it back by as
    // much.
    if (scroller.isVertical())
        origin.y += direction * size.height * 0.9;
    else
        origin.x += direction * size.width * 0.9;
    m_clipView->scrollToPoint(origin);
}

void ScrollView::pointerMoved(Point locationInWindow) {
    for (const auto& scroller : {m_verticalScroller, m_horizontalScroller}) {
        if (!scroller) continue;
        // A null source view stands for window coordinates. Both scrollers are told on each move
        // whether the pointer is over them, so the one it has left learns of that too.
        const auto point = scroller->convertPointFrom(locationInWindow, nullptr);
        scroller->pointerMoved(scroller->bounds().contains(point));
    }
}

void ScrollView::pointerLeft() {
    for (const auto& scroller : {m_verticalScroller, m_horizontalScroller})
        if (scroller) scroller->pointerLeft();
}

void ScrollView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The scrollers, header and clip view are placed by tile() from the frame, so a new frame
    // needs a new layout.
    tile();
}

void ScrollView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // Without a border nothing is painted, the background included, whatever m_drawsBackground
    // says.
    if (m_borderType == BorderType::none) return;
    StylePainter::paintFieldFrame(context, bounds(),
                                  m_drawsBackground ? std::optional(graphics::Color::controlBackgroundColor())
                                                    : std::nullopt);
}

} // namespace appkit
