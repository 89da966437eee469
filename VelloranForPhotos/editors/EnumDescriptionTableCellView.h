/*
 * Gives the enumerated-value table its text cell, whose look and behaviour come from the base
 * class, and the two identifiers by which the table's delegate finds the column and makes the
 * cell.
 */
#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// A row of the enumerated-value editor: "value: description", the string it is given.
class EnumDescriptionTableCellView : public FileTextTableCellView {
    VL_OBJECT(EnumDescriptionTableCellView, FileTextTableCellView)
public:
    // EnumEditionViewController::viewFor compares the column's identifier with this one and gives
    // no view for another.
    static std::string columnIdentifier() { return "EnumDescriptionTableColumn"; }
    static std::string defaultIdentifier() { return "EnumDescriptionTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

protected:
    EnumDescriptionTableCellView() = default;
    explicit EnumDescriptionTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
};

} // namespace velloran
