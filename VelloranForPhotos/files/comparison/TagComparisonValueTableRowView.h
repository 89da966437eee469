#pragma once

#include <appkit/TableRowView.h>

#include <string>

namespace velloran {

// The row of one compared tag: the platform's row, under its own identifier.
class TagComparisonValueTableRowView : public appkit::TableRowView {
    VL_OBJECT(TagComparisonValueTableRowView, appkit::TableRowView)
public:
    static std::string defaultIdentifier() { return "TagComparisonValueTableRowView"; }

    bool isSelectable() const override { return true; }

protected:
    TagComparisonValueTableRowView() = default;
    explicit TagComparisonValueTableRowView(const graphics::Rect& frame) : TableRowView(frame) {}
    void didInit() override;
};

} // namespace velloran
