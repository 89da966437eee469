#pragma once

#include "ViewAccessible.h"

#include <memory>

namespace screen {

// A segmented control as a tab list, one tab for each segment: its label (or tool tip) as the name,
// selected while it is, and "click", which clicks the segment.
class SegmentedAccessible : public ViewAccessible {
public:
    SegmentedAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);
    ~SegmentedAccessible() override;

    unsigned interfaces() const override { return accessible::selection; }
    std::vector<AccessibleNode*> children() override;
    bool hasViewChildren() const override { return false; }
    std::vector<int> selectedChildren() override;
    bool selectChild(int index, bool select) override;
    void refresh() override;

    class Segment;

private:
    void rebuild();

    std::vector<std::unique_ptr<Segment>> m_segments;
    std::vector<std::unique_ptr<Segment>> m_retired;
    std::vector<int> m_selected;
};

} // namespace screen
