/*
 * Divides a view into panes along one axis with dividers between them, and treats the panes'
 * frames as the record of where the dividers stand. Sharing out the whole length and moving one
 * divider both read the current lengths from the frames, work out new ones and hand them to
 * place() between willResize() and didResize(). A mouse press on a divider remembers it until the
 * release, and the drag events in between pass through the delegate's limits to setPosition().
 */
#include <appkit/SplitView.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <numeric>

namespace appkit {

using graphics::Rect;

void SplitView::registerProperties(PropertyTable& table) {
    table.add("vertical", &SplitView::setVertical);
    table.add("dividerStyle", &SplitView::setDividerStyle);
    table.add("autosaveName", &SplitView::setAutosaveName);
}

void SplitView::registerOutlets(OutletTable& table) {
    table.addSetter<SplitView>(
        "delegate", [](SplitView& view, const Ref<foundation::Object>& d) { view.setDelegate(d); });
}

// Null when the delegate is gone or does not derive from SplitViewDelegate. The pointer owns
// nothing, so something else has to hold the delegate while it is used.
SplitViewDelegate* SplitView::splitDelegate() const {
    return dynamic_cast<SplitViewDelegate*>(m_delegate.lock().get());
}

// Panes already placed side by side all have the full height, so once the axis turns they measure
// the same and get equal shares.
void SplitView::setVertical(bool vertical) {
    m_vertical = vertical;
    adjustSubviews();
}

double SplitView::length(const View& view) const {
    return m_vertical ? view.frame().width() : view.frame().height();
}

// Needs a length for each pane, in subview order. A negative length counts as 0, but the divider
// after that pane still takes its thickness.
void SplitView::place(const std::vector<double>& lengths) {
    double position = 0;
    double across = m_vertical ? bounds().height() : bounds().width();
    auto& panes = subviews();
    for (std::size_t i = 0; i < panes.size(); ++i) {
        double l = std::max(0.0, lengths[i]);
        panes[i]->setFrame(m_vertical ? Rect(position, 0, l, across) : Rect(0, position, across, l));
        position += l + dividerThickness();
    }
}

void SplitView::willResize(long dividerIndex) {
    if (auto d = splitDelegate()) d->splitViewWillResizeSubviews(*this);
    foundation::UserInfo info;
    // An index of -1 stands for a change of the whole layout, and then the divider key is left
    // out.
    if (dividerIndex >= 0) info["NSSplitViewDividerIndex"] = dividerIndex;
    foundation::NotificationCenter::defaultCenter().post(willResizeSubviewsNotification, selfRef(), info);
}

void SplitView::didResize(long dividerIndex) {
    if (auto d = splitDelegate()) d->splitViewDidResizeSubviews(*this);
    foundation::UserInfo info;
    if (dividerIndex >= 0) info["NSSplitViewDividerIndex"] = dividerIndex;
    foundation::NotificationCenter::defaultCenter().post(didResizeSubviewsNotification, selfRef(), info);
}

// The dividers' thickness comes off first and the rest is shared by ratio: at 301 wide with a
// divider of 1, panes of 100 and 50 become 200 and 100. When no pane has a length yet, there is no
// ratio to keep and all get the same.
void SplitView::adjustSubviews() {
    auto& panes = subviews();
    if (panes.empty()) return;
    double total = (m_vertical ? bounds().width() : bounds().height()) -
                   dividerThickness() * static_cast<double>(panes.size() - 1);
    std::vector<double> lengths;
    for (auto& pane : panes)
        lengths.push_back(length(*pane));
    double sum = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    for (auto& l : lengths)
        l = sum > 0 ? l / sum * total : total / static_cast<double>(panes.size());
    willResize(-1);
    place(lengths);
    didResize(-1);
}

double SplitView::positionOfDivider(long index) const {
    auto& panes = subviews();
    if (index < 0 || index + 1 >= static_cast<long>(panes.size())) return 0;
    auto frame = panes[static_cast<std::size_t>(index)]->frame();
    return m_vertical ? frame.maxX() : frame.maxY();
}

// Only the two panes beside the divider change, and their sum stays the same: with lengths 100,
// 200 and 50, moving divider 0 to 150 gives 150, 150 and 50. The clamp stops the divider at the
// far edges of that pair.
void SplitView::setPosition(double position, long dividerIndex) {
    auto& panes = subviews();
    if (dividerIndex < 0 || dividerIndex + 1 >= static_cast<long>(panes.size())) return;
    std::vector<double> lengths;
    for (auto& pane : panes)
        lengths.push_back(length(*pane));
    auto i = static_cast<std::size_t>(dividerIndex);
    double start = m_vertical ? panes[i]->frame().minX() : panes[i]->frame().minY();
    double pairLength = lengths[i] + lengths[i + 1];
    double before = std::clamp(position - start, 0.0, pairLength);
    lengths[i] = before;
    lengths[i + 1] = pairLength - before;
    willResize(dividerIndex);
    place(lengths);
    didResize(dividerIndex);
}

void SplitView::dragDivider(long dividerIndex, double position) {
    if (auto d = splitDelegate()) {
        // The lower limit is applied first and the upper limit is asked about the result, so the
        // upper one wins if the two conflict.
        position = std::max(position, d->splitViewConstrainMinCoordinate(*this, position, dividerIndex));
        position = std::min(position, d->splitViewConstrainMaxCoordinate(*this, position, dividerIndex));
    }
    setPosition(position, dividerIndex);
}

bool SplitView::isSubviewCollapsed(const View& view) const {
    return view.isHidden() || length(view) <= 0;
}

long SplitView::dividerAt(graphics::Point point) const {
    const double along = m_vertical ? point.x : point.y;
    // A thin divider at 100 answers from 97 to 104: its thickness of 1 and a grip of 3 on each
    // side.
    const double grip = m_dividerStyle == SplitViewDividerStyle::thick ? 0 : 3;
    for (long index = 0; index + 1 < static_cast<long>(subviews().size()); ++index) {
        double start = positionOfDivider(index);
        if (along >= start - grip && along <= start + dividerThickness() + grip) return index;
    }
    return -1;
}

Ref<View> SplitView::hitTest(graphics::Point pointInSuperview) {
    if (isHidden() || !isInteractionEnabled() || !frame().contains(pointInSuperview)) return nullptr;
    // Asked before the panes, because the grip reaches over their edges and they would otherwise
    // take the press.
    if (dividerAt(convertPointFrom(pointInSuperview, superview().get())) >= 0) return selfRef<View>();
    return View::hitTest(pointInSuperview);
}

std::optional<Cursor> SplitView::cursorAt(graphics::Point point) const {
    if (dividerAt(point) < 0) return std::nullopt;
    return m_vertical ? Cursor::resizeLeftRight : Cursor::resizeUpDown;
}

void SplitView::mouseDown(const Event& event) {
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    m_draggedDivider = dividerAt(point);
    if (m_draggedDivider < 0) {
        View::mouseDown(event);
        return;
    }
    // A press at 102 on a divider at 100 keeps an offset of 2, so a drag to 152 puts the divider
    // at 150.
    m_grabOffset = (m_vertical ? point.x : point.y) - positionOfDivider(m_draggedDivider);
}

void SplitView::mouseDragged(const Event& event) {
    if (m_draggedDivider < 0) {
        View::mouseDragged(event);
        return;
    }
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    dragDivider(m_draggedDivider, (m_vertical ? point.x : point.y) - m_grabOffset);
}

void SplitView::mouseUp(const Event& event) {
    if (m_draggedDivider < 0) View::mouseUp(event);
    m_draggedDivider = -1;
}

// The old size is not needed, as the ratio comes from the panes' frames.
void SplitView::resizeSubviews(graphics::Size) {
    adjustSubviews();
}

// A pane added with no length along the axis stays at 0 as long as another pane has some.
void SplitView::didAddSubview(const Ref<View>&) {
    adjustSubviews();
}

} // namespace appkit
