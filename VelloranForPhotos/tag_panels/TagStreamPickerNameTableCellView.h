/*
 * Supplies the name cell for a table of tag streams, by instantiating PickerNameTableCellView with
 * TagStreamPickerTraits and adding identifier strings and a stream accessor.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/PickerNameTableCellView.h>
#include <VelloranForPhotos/tag_panels/PickerTraits.h>

namespace velloran {

class TagStreamPickerNameTableCellView : public PickerNameTableCellView<TagStreamPickerTraits> {
    VL_OBJECT(TagStreamPickerNameTableCellView, PickerNameTableCellView<TagStreamPickerTraits>)
public:
    static std::string columnIdentifier() { return "TagStreamPickerNameTableColumn"; }
    static std::string defaultIdentifier() { return "TagStreamPickerNameTableCellView"; }
    // The virtual pair returns the static strings, so a caller with an instance and one with only
    // the type get the same identifier.
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    std::optional<TagStreamPickerTraits::Element> tagStream() const { return element(); }

protected:
    TagStreamPickerNameTableCellView() = default;
    explicit TagStreamPickerNameTableCellView(const graphics::Rect& frame) : PickerNameTableCellView(frame) {}
};

} // namespace velloran
