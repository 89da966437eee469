/*
 * Supplies the name cell for a table of tags: the lookup and display work is inherited from
 * PickerNameTableCellView, instantiated with TagItemPickerTraits, and this class adds only its
 * identifier strings and a tag accessor.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/PickerNameTableCellView.h>
#include <VelloranForPhotos/tag_panels/PickerTraits.h>

namespace velloran {

class TagNamePickerNameTableCellView : public PickerNameTableCellView<TagItemPickerTraits> {
    VL_OBJECT(TagNamePickerNameTableCellView, PickerNameTableCellView<TagItemPickerTraits>)
public:
    static std::string columnIdentifier() { return "TagNamePickerNameTableColumn"; }
    static std::string defaultIdentifier() { return "TagNamePickerNameTableCellView"; }
    // Hands the static string to code that holds just a base-class cell, so a rename belongs in
    // the static function alone.
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    std::optional<TagItemPickerTraits::Element> tagItem() const { return element(); }

protected:
    TagNamePickerNameTableCellView() = default;
    explicit TagNamePickerNameTableCellView(const graphics::Rect& frame) : PickerNameTableCellView(frame) {}
};

} // namespace velloran
