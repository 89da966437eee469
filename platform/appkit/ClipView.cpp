/*
 * Holds a document view and moves it under a viewport by changing the bounds origin. A new
 * document, a new frame and a resized document all go through scrollToPoint, so the origin is
 * clamped again each time; setBounds turns an actual change into a scroller update and a
 * notification.
 */
#include <appkit/ClipView.h>

#include <appkit/ScrollView.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>

namespace appkit {

using graphics::Point;
using graphics::Rect;

void ClipView::setDocumentView(const Ref<View>& view) {
    if (m_documentView == view) return;
    if (m_documentView) m_documentView->removeFromSuperview();
    m_documentView = view;
    if (view) {
        addSubview(view);
        view->setFrameOrigin({0, 0});
    }
    scrollToPoint(bounds().origin);
}

Rect ClipView::documentRect() const {
    if (!m_documentView) return bounds();
    return m_documentView->frame();
}

Rect ClipView::documentVisibleRect() const {
    if (!m_documentView) return bounds();
    return m_documentView->convertRectFrom(bounds(), this).intersection(m_documentView->bounds());
}

// The allowed range is the document's frame widened by the insets. With no insets and a document
// at 0, a height of 1000 in a 300 high viewport allows 0 to 700; a height of 200 gives max(0,
// -100), so it stays at 0. The max also keeps the upper limit from falling below the lower, which
// std::clamp requires.
Point ClipView::constrainBoundsOrigin(Point proposed) const {
    Rect document = documentRect();
    auto size = bounds().size;
    double minX = document.origin.x - m_contentInsets.left;
    double maxX =
        std::max(minX, document.origin.x + document.size.width - size.width + m_contentInsets.right);
    double minY = document.origin.y - m_contentInsets.top;
    double maxY =
        std::max(minY, document.origin.y + document.size.height - size.height + m_contentInsets.bottom);
    return {std::clamp(proposed.x, minX, maxX), std::clamp(proposed.y, minY, maxY)};
}

void ClipView::scrollToPoint(Point point) {
    setBoundsOrigin(constrainBoundsOrigin(point));
}

void ClipView::setBounds(const Rect& newBounds) {
    // Compared before either branch runs, since both replace the bounds it is measured against.
    bool changed = newBounds != bounds();
    if (changed && newBounds.size == bounds().size)
        scrollBoundsOrigin(newBounds.origin);
    else
        View::setBounds(newBounds);
    if (!changed) return;
    if (auto scrollView = foundation::dynamicCast<ScrollView>(superview()))
        scrollView->reflectScrolledClipView(selfRef<ClipView>());
    if (m_postsBoundsChanged)
        foundation::NotificationCenter::defaultCenter().post(boundsDidChangeNotification, selfRef());
}

void ClipView::frameDidChange(graphics::Size oldSize) {
    View::frameDidChange(oldSize);
    scrollToPoint(bounds().origin);
}

void ClipView::subviewDidResize(View& subview) {
    if (&subview != m_documentView.get()) return;
    const auto origin = bounds().origin;
    scrollToPoint(origin);
    // Moved or not, the knob's size follows the document's.
    if (bounds().origin == origin)
        if (auto scrollView = foundation::dynamicCast<ScrollView>(superview()))
            scrollView->reflectScrolledClipView(selfRef<ClipView>());
}

} // namespace appkit
