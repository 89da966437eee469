/*
 * Gives the generic ordered-list picker tag streams as its elements. The chosen list, adding and
 * removing are handled by MultiplePickerWindowController, and the methods here forward to it under
 * stream names. The interface file name and the form of the search request are set in this class.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/MultiplePickerWindowController.h>

namespace velloran {

// Composes an ordered list of tag streams; the host reads selectedTagStreams() after response 1.
class TagStreamsPickerWindowController : public MultiplePickerWindowController<TagStreamPickerTraits> {
    VL_OBJECT(TagStreamsPickerWindowController, MultiplePickerWindowController)
public:
    static constexpr const char* defaultNibName = "TagStreamsPickerWindow";
    static void registerOutlets(appkit::OutletTable& table) { addOutlets(table); }

    // Returned by reference, so a host that needs the streams after the controller is gone must
    // copy the list.
    const std::vector<tagwright::TagStream>& selectedTagStreams() const { return chosen(); }
    void setSelectedTagStreams(std::vector<tagwright::TagStream> list) { setChosen(std::move(list)); }

    bool canAddSelectedStreams() const { return canAddSelected(); }
    bool canRemoveSelectedStreams() const { return canRemoveSelected(); }
    void addSelectedStreams(const foundation::Ref<foundation::Object>& sender) { addSelected(sender); }
    void removeSelectedStreams(const foundation::Ref<foundation::Object>& sender) { removeSelected(sender); }

protected:
    TagStreamsPickerWindowController() : MultiplePickerWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table) { addActions(table); }
    // The engine's method speaks of tag items, but the elements searched for this picker are
    // streams.
    void requestSearch() override { searchEngine()->reloadTagItems(searchText()); }
};

} // namespace velloran
