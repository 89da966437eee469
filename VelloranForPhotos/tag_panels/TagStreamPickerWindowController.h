/*
 * Fits the single-choice picker to tag streams: the template arguments select the stream traits
 * and the stream name cell, and the methods here forward the pick and the search text.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/SinglePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamPickerNameTableCellView.h>

namespace velloran {

// Picks one tag stream; the host reads selectedTagStream() after response 1.
class TagStreamPickerWindowController
    : public SinglePickerWindowController<TagStreamPickerTraits, TagStreamPickerNameTableCellView> {
    VL_OBJECT(TagStreamPickerWindowController, SinglePickerWindowController)
public:
    static constexpr const char* defaultNibName = "TagStreamPickerWindow";
    static void registerOutlets(appkit::OutletTable& table) { addOutlets(table); }

    // Stays an optional, where the tag picker turns an absent pick into a null pointer: streams
    // are held by value, so test for a value before reading.
    const std::optional<tagwright::TagStream>& selectedTagStream() const { return pick(); }
    void setSelectedTagStream(std::optional<tagwright::TagStream> stream) { setPick(std::move(stream)); }

protected:
    TagStreamPickerWindowController() : SinglePickerWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table) { addActions(table); }
    void requestSearch() override { searchEngine()->reloadTagItems(searchText()); }
};

} // namespace velloran
