#pragma once

#include "ViewAccessible.h"

#include <memory>

namespace screen {

// A segmented control, one child for each segment named by its label (or tool tip), whose "click" clicks
// the segment: a tab list of tabs where one segment is chosen, a group of toggle buttons where any are,
// and of push buttons where a segment acts when clicked and stays as it was.
class SegmentedAccessible : public ViewAccessible {
public:
    SegmentedAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);
    ~SegmentedAccessible() override;

    AtkRole role() const override;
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
