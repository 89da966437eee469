#pragma once

#include <VelloranForPhotos/tag_panels/PickerNameTableCellView.h>
#include <VelloranForPhotos/tag_panels/PickerTraits.h>

namespace velloran {

// A row of the preset pages' tag lists: the tag's display name after a circle that is a check-mark
// circle for the chosen tag.
class PresetSelectTagNameTableCellView : public PickerNameTableCellView<TagItemPickerTraits> {
    VL_OBJECT(PresetSelectTagNameTableCellView, PickerNameTableCellView<TagItemPickerTraits>)
public:
    static std::string columnIdentifier() { return "PresetSelectTagNameTableColumn"; }
    static std::string defaultIdentifier() { return "PresetSelectTagNameTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // None when the object value is not a tag item.
    const tagwright::TagItem* tagItem() const { return element().value_or(nullptr); }

protected:
    PresetSelectTagNameTableCellView() = default;
    explicit PresetSelectTagNameTableCellView(const graphics::Rect& frame) : PickerNameTableCellView(frame) {}
};

} // namespace velloran
