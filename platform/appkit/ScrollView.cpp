#include <appkit/ScrollView.h>

#include <appkit/ClipView.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>

#include <algorithm>

namespace appkit {

using graphics::Point;
using graphics::Rect;

ScrollView::ScrollView(const Rect& frame) : View(frame) {}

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
    if (m_clipView == clipView || !clipView) return;
    Ref<View> document;
    if (m_clipView) {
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
    m_clipView->scrollToPoint(m_clipView->bounds().origin);
}

Point ScrollView::scrollPosition() const {
    return m_clipView->bounds().origin;
}

void ScrollView::scrollToPoint(Point documentPoint) {
    m_clipView->scrollToPoint(documentPoint);
}

void ScrollView::scrollWheel(const Event& event) {
    auto origin = m_clipView->bounds().origin;
    // The clip view is flipped: content moving down is the origin moving up.
    auto target = m_clipView->constrainBoundsOrigin(
        {origin.x - (m_hasHorizontalScroller ? event.scrollingDeltaX : 0), origin.y - event.scrollingDeltaY});
    if (target == origin) {
        View::scrollWheel(event);
        return;
    }
    m_clipView->scrollToPoint(target);
}

void ScrollView::scrollToTop() {
    m_clipView->scrollToPoint({m_clipView->bounds().origin.x, -contentInsets().top});
}

Ref<View> ScrollView::documentHeaderView() const {
    auto table = foundation::dynamicCast<TableView>(documentView());
    return table ? table->headerView() : nullptr;
}

void ScrollView::tile() {
    // A border takes a point on every side, as on the platform, so that the content never covers it.
    double border = m_borderType == BorderType::none ? 0 : 1;
    auto area = Rect({0, 0}, frame().size).insetBy(border, border);
    auto header = documentHeaderView();
    if (header) {
        if (!m_headerClipView) {
            m_headerClipView = foundation::make<ClipView>();
            // Only the rows' clip view tells of scrolling; the header's follows it.
            m_headerClipView->setPostsBoundsChangedNotifications(false);
            addSubview(m_headerClipView);
        }
        if (m_headerClipView->documentView() != header) m_headerClipView->setDocumentView(header);
        double height = std::clamp(header->frame().height(), 0.0, std::max(0.0, area.height()));
        double top = isFlipped() ? area.minY() : area.maxY() - height;
        m_headerClipView->setFrame({area.x(), top, area.width(), height});
        area = {area.x(), isFlipped() ? area.minY() + height : area.minY(), area.width(),
                area.height() - height};
    } else if (m_headerClipView) {
        m_headerClipView->setDocumentView(nullptr);
        m_headerClipView->removeFromSuperview();
        m_headerClipView.reset();
    }
    if (m_clipView) {
        m_clipView->setFrame(area);
        reflectScrolledClipView(m_clipView);
    }
}

void ScrollView::reflectScrolledClipView(const Ref<ClipView>& clipView) {
    if (!m_headerClipView || !clipView || clipView != m_clipView) return;
    // Set directly: the rows' content insets may take the rows past where the header's clip would stop.
    graphics::Point origin{m_clipView->bounds().origin.x, 0};
    if (m_headerClipView->bounds().origin != origin) m_headerClipView->setBoundsOrigin(origin);
}

void ScrollView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    tile();
}

void ScrollView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_borderType == BorderType::none) return;
    StylePainter::paintFieldFrame(context, bounds(),
                                  m_drawsBackground ? std::optional(graphics::Color::controlBackgroundColor())
                                                    : std::nullopt);
}

} // namespace appkit
