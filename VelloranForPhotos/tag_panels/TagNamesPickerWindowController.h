/*
 * Gives the generic ordered-list picker a vocabulary of tags. The public methods forward to the
 * chosen list and the add and remove operations of MultiplePickerWindowController, so selection
 * rules belong there. What this class decides itself is its interface file name and how a search
 * is requested.
 */
#pragma once

#include <VelloranForPhotos/tag_panels/MultiplePickerWindowController.h>

namespace velloran {

// Composes an ordered list of tags; the host reads selectedTagItems() after response 1.
class TagNamesPickerWindowController : public MultiplePickerWindowController<TagItemPickerTraits> {
    VL_OBJECT(TagNamesPickerWindowController, MultiplePickerWindowController)
public:
    static constexpr const char* defaultNibName = "TagNamesPickerWindow";
    static void registerOutlets(appkit::OutletTable& table) { addOutlets(table); }

    const std::vector<const tagwright::TagItem*>& selectedTagItems() const { return chosen(); }
    void setSelectedTagItems(std::vector<const tagwright::TagItem*> list) { setChosen(std::move(list)); }

    bool canAddSelectedItems() const { return canAddSelected(); }
    bool canRemoveSelectedItems() const { return canRemoveSelected(); }
    void addSelectedItems(const foundation::Ref<foundation::Object>& sender) { addSelected(sender); }
    void removeSelectedItems(const foundation::Ref<foundation::Object>& sender) { removeSelected(sender); }

protected:
    TagNamesPickerWindowController() : MultiplePickerWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table) { addActions(table); }
    // Passes the text alone: unlike TagNamePickerWindowController, this picker has no extra filter
    // whose change would call for a new search of the same text.
    void requestSearch() override { searchEngine()->reloadTagItems(searchText()); }
};

} // namespace velloran
