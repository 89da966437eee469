/*
 * Shows a segmented control to assistive technology as a container with one child node for each
 * segment. A segment node keeps only its owner and an index and asks the control again for each
 * answer, so no label, state or frame is cached. The first children() call that finds segments
 * makes the nodes, and refresh() replaces them when the number of segments differs. It then
 * compares the selection with the one it kept and signals a difference. The control's tracking
 * mode chooses the roles and whether a selection is reported at all.
 */
#include "SegmentedAccessible.h"

#include "AccessibleFamilies.h"

#include <appkit/SegmentedControl.h>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::SegmentedControl>
    segmentedFamily("segmented control", makeAccessible<SegmentedAccessible>);

Ref<appkit::SegmentedControl> segmentedOf(const ViewAccessible& node) {
    return foundation::dynamicCast<appkit::SegmentedControl>(node.view());
}

enum class Kind { tabs, toggles, buttons };

// Without a control to ask, the answer is tabs, so role() has a value even when the view is not
// there.
Kind kindOf(const ViewAccessible& node) {
    auto control = segmentedOf(node);
    if (!control) return Kind::tabs;
    switch (control->trackingMode()) {
    case appkit::SegmentSwitchTracking::selectOne:
        return Kind::tabs;
    case appkit::SegmentSwitchTracking::selectAny:
        return Kind::toggles;
    case appkit::SegmentSwitchTracking::momentary:
    case appkit::SegmentSwitchTracking::momentaryAccelerator:
        return Kind::buttons;
    }
    return Kind::tabs;
}

} // namespace

// The owner holds each segment in m_segments or m_retired, so the m_owner reference stays good for
// the segment's whole life.
class SegmentedAccessible::Segment : public AccessibleNode {
public:
    Segment(AccessibleTree& tree, SegmentedAccessible& owner, long index)
        : AccessibleNode(tree), m_owner(owner), m_index(index) {
        setParent(&owner);
    }

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override {
        switch (kindOf(m_owner)) {
        case Kind::tabs:
            return ATK_ROLE_PAGE_TAB;
        case Kind::toggles:
            return ATK_ROLE_TOGGLE_BUTTON;
        case Kind::buttons:
            return ATK_ROLE_PUSH_BUTTON;
        }
        return ATK_ROLE_PAGE_TAB;
    }
    std::string name() const override {
        auto control = segmentedOf(m_owner);
        // A node can be older than the control's present segments, until refresh() rebuilds. With
        // three segments left, the node of index 3 answers with no name, and the control is not
        // asked about an index it lacks.
        if (!control || m_index >= control->segmentCount()) return {};
        auto label = control->labelForSegment(m_index);
        // A segment without label text is named by its tool tip instead.
        return label.empty() ? control->toolTipForSegment(m_index) : label;
    }
    void addStates(AccessibleStates& states) const override {
        auto control = segmentedOf(m_owner);
        if (!control || m_index >= control->segmentCount()) return;
        // Both must hold: a disabled control disables all its segments, whatever each one says for
        // itself.
        const bool enabled = control->isEnabled() && control->isEnabledForSegment(m_index);
        states.set(ATK_STATE_ENABLED, enabled);
        states.set(ATK_STATE_SENSITIVE, enabled);
        states.add(ATK_STATE_VISIBLE);
        states.add(ATK_STATE_SHOWING);
        const bool selected = control->isSelectedForSegment(m_index);
        // The same selected flag is told in the terms of the role: a tab is selected, a toggle is
        // checked and pressed. A momentary segment keeps no choice, so it gets neither.
        switch (kindOf(m_owner)) {
        case Kind::tabs:
            states.add(ATK_STATE_SELECTABLE);
            states.set(ATK_STATE_SELECTED, selected);
            break;
        case Kind::toggles:
            states.add(ATK_STATE_CHECKABLE);
            states.set(ATK_STATE_CHECKED, selected);
            states.set(ATK_STATE_PRESSED, selected);
            break;
        case Kind::buttons:
            break;
        }
    }
    std::optional<graphics::Rect> frameInWindow() const override {
        auto control = segmentedOf(m_owner);
        if (!control || !control->window() || m_index >= control->segmentCount()) return std::nullopt;
        return control->convertRectTo(control->rectForSegment(m_index), nullptr);
    }
    std::vector<std::string> actionNames() const override { return {"click"}; }
    void doAction(const std::string& name) override {
        if (name != "click") return;
        if (auto control = segmentedOf(m_owner)) control->clickSegment(m_index);
    }

private:
    SegmentedAccessible& m_owner;
    long m_index;
};

SegmentedAccessible::SegmentedAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_PAGE_TAB_LIST) {}

// Defined here, where Segment is a complete type, because destroying the unique_ptr vectors needs
// its definition.
SegmentedAccessible::~SegmentedAccessible() = default;

AtkRole SegmentedAccessible::role() const {
    return kindOf(*this) == Kind::tabs ? ATK_ROLE_PAGE_TAB_LIST : ATK_ROLE_PANEL;
}

void SegmentedAccessible::rebuild() {
    // Goes from the last to the first, so each index told is still right for the children that are
    // left: three segments are removed as 2, 1, 0.
    for (std::size_t index = m_segments.size(); index-- > 0;) {
        noteChildRemoved(static_cast<int>(index), *m_segments[index]);
        m_segments[index]->detach();
        // Kept rather than destroyed, so that pointers handed out by children() earlier do not
        // dangle.
        m_retired.push_back(std::move(m_segments[index]));
    }
    m_segments.clear();
    auto control = segmentedOf(*this);
    const long count = control ? control->segmentCount() : 0;
    for (long index = 0; index < count; ++index)
        m_segments.push_back(std::make_unique<Segment>(tree(), *this, index));
}

std::vector<AccessibleNode*> SegmentedAccessible::children() {
    auto control = segmentedOf(*this);
    if (m_segments.empty() && control && control->segmentCount() > 0) rebuild();
    std::vector<AccessibleNode*> nodes;
    for (auto& segment : m_segments)
        nodes.push_back(segment.get());
    return nodes;
}

void SegmentedAccessible::refresh() {
    ViewAccessible::refresh();
    auto control = segmentedOf(*this);
    // While no nodes exist there is nothing to replace, and children() will make them. Going from
    // three segments to two tells removals 2, 1, 0 and then additions 0, 1. An unchanged count
    // keeps the nodes, which read by index whatever the control now holds.
    if (control && static_cast<long>(m_segments.size()) != control->segmentCount() && !m_segments.empty()) {
        rebuild();
        for (std::size_t index = 0; index < m_segments.size(); ++index)
            noteChildAdded(static_cast<int>(index), *m_segments[index]);
    }
    for (auto& segment : m_segments)
        segment->refresh();
    auto selected = selectedChildren();
    if (selected != m_selected && objectIfMade()) g_signal_emit_by_name(objectIfMade(), "selection-changed");
    m_selected = std::move(selected);
}

std::vector<int> SegmentedAccessible::selectedChildren() {
    std::vector<int> selected;
    auto control = segmentedOf(*this);
    if (!control || kindOf(*this) == Kind::buttons) return selected;
    for (long index = 0; index < control->segmentCount(); ++index)
        if (control->isSelectedForSegment(index)) selected.push_back(static_cast<int>(index));
    return selected;
}

bool SegmentedAccessible::selectChild(int index, bool select) {
    auto control = segmentedOf(*this);
    // Only choosing is supported: a request to deselect returns false and leaves the control
    // alone.
    if (!control || !select || index < 0 || index >= control->segmentCount()) return false;
    return control->clickSegment(index);
}

} // namespace screen
