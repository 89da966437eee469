/*
 * Gives the arrow column of the sync pairs table its cell. The window controller compares a
 * column's identifier with columnIdentifier() and makes the cell by defaultIdentifier(); the two
 * overrides return the same strings to code that holds only a base reference.
 */
#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// The arrow between a pair's source and destination.
class TagValueSyncMiddleTableCellView : public FileTextTableCellView {
    VL_OBJECT(TagValueSyncMiddleTableCellView, FileTextTableCellView)
public:
    // Must equal the table column's identifier exactly, or viewFor() returns no cell for the
    // column.
    static std::string columnIdentifier() { return "TagValueSyncMiddleTableColumn"; }
    static std::string defaultIdentifier() { return "TagValueSyncMiddleTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    void reloadComponentValue() override;

protected:
    TagValueSyncMiddleTableCellView() = default;
    explicit TagValueSyncMiddleTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
};

} // namespace velloran
