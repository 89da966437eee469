#pragma once

#include <appkit/TableRowView.h>

#include <string>

namespace velloran {

// The row of a group's title in the comparison: a band of the alternating background with a hairline
// separator along its top edge, drawn in place of the platform's row drawing.
class TagComparisonGroupTableRowView : public appkit::TableRowView {
    VL_OBJECT(TagComparisonGroupTableRowView, appkit::TableRowView)
public:
    static std::string defaultIdentifier() { return "TagComparisonGroupTableRowView"; }
    static constexpr double separatorThickness = 0.5;

    bool isSelectable() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    TagComparisonGroupTableRowView() = default;
    explicit TagComparisonGroupTableRowView(const graphics::Rect& frame) : TableRowView(frame) {}
    void didInit() override;
};

} // namespace velloran
