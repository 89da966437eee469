/*
 * Gives the source column its own identifiers, while reading and showing the tag name stay in the
 * base class. The window controller fills the cell with the "from" side of a pair.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/TagValueSyncNameTableCellView.h>

namespace velloran {

class TagValueSyncSourceTagTableCellView : public TagValueSyncNameTableCellView {
    VL_OBJECT(TagValueSyncSourceTagTableCellView, TagValueSyncNameTableCellView)
public:
    // viewFor() picks this class by comparing this string with the column's identifier, so the two
    // must match exactly.
    static std::string columnIdentifier() { return "TagValueSyncSourceTagTableColumn"; }
    static std::string defaultIdentifier() { return "TagValueSyncSourceTagTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

protected:
    TagValueSyncSourceTagTableCellView() = default;
    explicit TagValueSyncSourceTagTableCellView(const graphics::Rect& frame)
        : TagValueSyncNameTableCellView(frame) {}
};

} // namespace velloran
