/*
 * Places a list of views one after another in a row or a column. Two lists run in parallel, the
 * views in m_arranged and their gravity and spacing in m_entries, and insertView() and
 * removeArrangedSubview() are the places that change their length, so both must touch the two
 * together. layout() and intrinsicContentSize() take the same ordered views from visibleArranged()
 * and measure them with the same helpers, which keeps the size the stack asks for in line with the
 * one it fills. Changes to the list, the spacing or the alignment ask for a new layout.
 */
#include <appkit/StackView.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>

#include <algorithm>

namespace appkit {

using graphics::Rect;

void StackView::registerProperties(PropertyTable& table) {
    table.add("orientation", &StackView::setOrientation);
    table.add("spacing", &StackView::setSpacing);
    table.add("alignment", &StackView::setAlignment);
    table.add("distribution", &StackView::setDistribution);
    table.add("edgeInsets", &StackView::setEdgeInsets);
    table.add("detachesHiddenViews", &StackView::setDetachesHiddenViews);
    // The views are built from the interface file and added in its order, so they all land in the
    // centre area.
    table.add("arrangedSubviews", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& stack = static_cast<StackView&>(object);
                  for (auto& view : context.buildListAs<View>(value, "arrangedSubviews"))
                      stack.addArrangedSubview(view);
              });
}

Ref<StackView> StackView::withViews(const std::vector<Ref<View>>& views) {
    auto stack = foundation::make<StackView>();
    for (auto& view : views)
        stack->addArrangedSubview(view);
    return stack;
}

// This replaces an alignment set earlier, so a caller that wants its own has to set it after the
// orientation.
void StackView::setOrientation(LayoutOrientation orientation) {
    m_orientation = orientation;
    // The platform switches the default alignment with the orientation.
    m_alignment = orientation == LayoutOrientation::horizontal ? LayoutAttributeAlignment::centerY
                                                               : LayoutAttributeAlignment::centerX;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
    m_spacing = spacing;
    setNeedsLayout();
}

void StackView::setAlignment(LayoutAttributeAlignment alignment) {
    m_alignment = alignment;
    setNeedsLayout();
}

void StackView::setEdgeInsets(graphics::EdgeInsets insets) {
    m_insets = insets;
    setNeedsLayout();
}

// A view that is already arranged moves to the end: insertView() takes it out first and then
// limits the index, so with three views an index of 3 becomes 2.
void StackView::addArrangedSubview(const Ref<View>& view) {
    insertView(view, m_arranged.size(), StackViewGravity::center);
}

void StackView::insertArrangedSubview(const Ref<View>& view, std::size_t index) {
    // The view shows where it was inserted: in the area of the view it goes before, so that a view put
    // before one of the leading area is drawn before it.
    auto gravity = index < m_entries.size() ? m_entries[index].gravity : StackViewGravity::center;
    // The gravity was read from the list as it stood, while insertView() applies the index after
    // taking out a view that was already arranged.
    insertView(view, index, gravity);
}

void StackView::addView(const Ref<View>& view, StackViewGravity gravity) {
    insertView(view, m_arranged.size(), gravity);
}

// Inserting a view again moves it and drops its custom spacing, since it gets a fresh entry. The
// index counts in the list without the view: putting A at 2 in A, B, C gives B, C, A. An index
// past the end means the end, and a null view is ignored.
void StackView::insertView(const Ref<View>& view, std::size_t index, StackViewGravity gravity) {
    if (!view) return;
    removeArrangedSubview(view);
    index = std::min(index, m_arranged.size());
    m_arranged.insert(m_arranged.begin() + static_cast<long>(index), view);
    m_entries.insert(m_entries.begin() + static_cast<long>(index), Arranged{view, gravity});
    // A view that is already a child is not added a second time, so moving it within the list
    // leaves the subviews as they are.
    if (view->superview().get() != this) addSubview(view);
    setNeedsLayout();
}

// Takes the view out of the arrangement only; it stays a subview. The entry goes first, because
// its place is worked out from the iterator that the second erase makes invalid.
void StackView::removeArrangedSubview(const Ref<View>& view) {
    auto it = std::find(m_arranged.begin(), m_arranged.end(), view);
    if (it == m_arranged.end()) return;
    m_entries.erase(m_entries.begin() + (it - m_arranged.begin()));
    m_arranged.erase(it);
    setNeedsLayout();
}

// Keeps the lists from holding a view that is no longer a child, whichever way it is removed from
// the stack.
void StackView::willRemoveSubview(const Ref<View>& view) {
    removeArrangedSubview(view);
}

std::vector<Ref<View>> StackView::views(StackViewGravity gravity) const {
    std::vector<Ref<View>> result;
    for (std::size_t i = 0; i < m_arranged.size(); ++i) {
        if (m_entries[i].gravity == gravity) result.push_back(m_arranged[i]);
    }
    return result;
}

// Replaces the views of one area and leaves the others alone. The old ones also leave the view
// tree, unlike with removeArrangedSubview(). The loop walks a copy made by views(), so it can
// shorten the lists as it goes.
void StackView::setViews(const std::vector<Ref<View>>& views, StackViewGravity gravity) {
    for (auto& view : this->views(gravity)) {
        removeArrangedSubview(view);
        view->removeFromSuperview();
    }
    for (auto& view : views)
        addView(view, gravity);
}

// The pointer leads into m_entries and holds only until the next insertion or removal.
const StackView::Arranged* StackView::entryFor(const View& view) const {
    for (std::size_t i = 0; i < m_arranged.size(); ++i) {
        if (m_arranged[i].get() == &view) return &m_entries[i];
    }
    return nullptr;
}

// A negative custom spacing means none was set and gives the stack's own spacing, while 0 is a
// real value that puts the next view right against this one.
double StackView::customSpacingAfter(const Ref<View>& view) const {
    auto* entry = view ? entryFor(*view) : nullptr;
    return entry && entry->customSpacing >= 0 ? entry->customSpacing : m_spacing;
}

void StackView::setCustomSpacing(double spacing, const Ref<View>& view) {
    for (std::size_t i = 0; i < m_arranged.size(); ++i) {
        if (m_arranged[i] == view) m_entries[i].customSpacing = spacing;
    }
    setNeedsLayout();
}

// The areas only decide the order: a leading view comes before a centre one even if it was added
// later, and within an area the list order holds.
std::vector<Ref<View>> StackView::visibleArranged() const {
    std::vector<Ref<View>> result;
    // Gravity areas in order: leading, centre, trailing.
    for (auto gravity : {StackViewGravity::leading, StackViewGravity::center, StackViewGravity::trailing}) {
        for (std::size_t i = 0; i < m_arranged.size(); ++i) {
            if (m_entries[i].gravity == gravity && !(m_detachesHidden && m_arranged[i]->isHidden()))
                result.push_back(m_arranged[i]);
        }
    }
    return result;
}

// A negative intrinsic length means the view has none, and its frame is used. As layout() writes
// that frame, such a view keeps the length it was last given.
double StackView::lengthAlong(const View& view) const {
    auto intrinsic = view.intrinsicContentSize();
    if (m_orientation == LayoutOrientation::horizontal)
        return intrinsic.width >= 0 ? intrinsic.width : view.frame().width();
    return intrinsic.height >= 0 ? intrinsic.height : view.frame().height();
}

double StackView::lengthAcross(const View& view) const {
    auto intrinsic = view.intrinsicContentSize();
    if (m_orientation == LayoutOrientation::horizontal)
        return intrinsic.height >= 0 ? intrinsic.height : view.frame().height();
    return intrinsic.width >= 0 ? intrinsic.width : view.frame().width();
}

// With no insets, a spacing of 8 and views 50 and 30 long, the second starts at 58. In a row 40
// high, a centred view 20 high gets an offset of 10, and one 60 high gets -10 and sticks out
// equally on both sides.
void StackView::layout() {
    auto views = visibleArranged();
    bool horizontal = m_orientation == LayoutOrientation::horizontal;
    double across = horizontal ? bounds().height() - m_insets.top - m_insets.bottom
                               : bounds().width() - m_insets.left - m_insets.right;
    double position = horizontal ? m_insets.left : m_insets.top;
    for (auto& view : views) {
        double along = lengthAlong(*view);
        double size = lengthAcross(*view);
        double offset = 0;
        switch (m_alignment) {
        case LayoutAttributeAlignment::width:
        case LayoutAttributeAlignment::height:
            size = across;
            break;
        case LayoutAttributeAlignment::centerX:
        case LayoutAttributeAlignment::centerY:
            offset = (across - size) / 2;
            break;
        case LayoutAttributeAlignment::trailing:
        case LayoutAttributeAlignment::bottom:
            offset = across - size;
            break;
        case LayoutAttributeAlignment::leading:
        case LayoutAttributeAlignment::top:
        case LayoutAttributeAlignment::notAnAttribute:
            break;
        }
        if (horizontal)
            view->setFrame(Rect(position, m_insets.top + offset, along, size));
        else
            view->setFrame(Rect(m_insets.left + offset, position, size, along));
        position += along + customSpacingAfter(view);
    }
    // Runs last, so the base class finds the arranged views at their new frames.
    View::layout();
}

Ref<View> StackView::hitTest(graphics::Point pointInSuperview) {
    auto hit = View::hitTest(pointInSuperview);
    return hit.get() == this ? nullptr : hit;
}

// Spacing counts only between views, so 50 and 30 with a spacing of 8 make 88. With no visible
// views, just the insets remain.
graphics::Size StackView::intrinsicContentSize() const {
    auto views = visibleArranged();
    bool horizontal = m_orientation == LayoutOrientation::horizontal;
    double along = 0;
    double across = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        along += lengthAlong(*views[i]);
        if (i + 1 < views.size()) along += customSpacingAfter(views[i]);
        across = std::max(across, lengthAcross(*views[i]));
    }
    if (horizontal) return {along + m_insets.left + m_insets.right, across + m_insets.top + m_insets.bottom};
    return {across + m_insets.left + m_insets.right, along + m_insets.top + m_insets.bottom};
}

} // namespace appkit
