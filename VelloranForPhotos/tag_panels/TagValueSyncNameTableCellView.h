#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <tagwright/TagName.h>

#include <optional>

namespace velloran {

// A tag name column of the sync pairs table: the name's raw value, or nothing without a name.
class TagValueSyncNameTableCellView : public FileTextTableCellView {
    VL_OBJECT(TagValueSyncNameTableCellView, FileTextTableCellView)
public:
    std::optional<tagwright::TagName> tagName() const;
    void reloadComponentValue() override;

protected:
    TagValueSyncNameTableCellView() = default;
    explicit TagValueSyncNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
};

} // namespace velloran
