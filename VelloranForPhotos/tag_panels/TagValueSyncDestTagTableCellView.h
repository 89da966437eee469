/*
 * Gives the sync table's destination column its own cell type: behaviour comes from
 * TagValueSyncNameTableCellView, and only the identifiers differ here.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/TagValueSyncNameTableCellView.h>

namespace velloran {

class TagValueSyncDestTagTableCellView : public TagValueSyncNameTableCellView {
    VL_OBJECT(TagValueSyncDestTagTableCellView, TagValueSyncNameTableCellView)
public:
    static std::string columnIdentifier() { return "TagValueSyncDestTagTableColumn"; }
    static std::string defaultIdentifier() { return "TagValueSyncDestTagTableCellView"; }
    // Overridden so that base-class code sees this cell's strings; a sibling cell must return its
    // own to be told apart.
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

protected:
    TagValueSyncDestTagTableCellView() = default;
    explicit TagValueSyncDestTagTableCellView(const graphics::Rect& frame)
        : TagValueSyncNameTableCellView(frame) {}
};

} // namespace velloran
