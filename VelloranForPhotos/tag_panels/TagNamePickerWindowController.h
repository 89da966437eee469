#pragma once

#include <VelloranForPhotos/tag_panels/SinglePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagNamePickerNameTableCellView.h>

#include <functional>

namespace velloran {

// Picks one tag of the whole vocabulary, optionally narrowed by the host's extra filter; the host reads
// selectedTagItem() after response 1.
class TagNamePickerWindowController
    : public SinglePickerWindowController<TagItemPickerTraits, TagNamePickerNameTableCellView> {
    VL_OBJECT(TagNamePickerWindowController, SinglePickerWindowController)
public:
    using AdditionalFiltering = std::function<bool(const tagwright::TagItem&)>;
    static constexpr const char* defaultNibName = "TagNamePickerWindow";
    static void registerOutlets(appkit::OutletTable& table) { addOutlets(table); }

    const tagwright::TagItem* selectedTagItem() const { return pick().value_or(nullptr); }
    void setSelectedTagItem(const tagwright::TagItem* item);
    // The filter runs on the engine's queue, for each candidate of a search requested from now on.
    void setAdditionalFiltering(AdditionalFiltering filtering);

protected:
    TagNamePickerWindowController() : SinglePickerWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table) { addActions(table); }
    void requestSearch() override;

private:
    AdditionalFiltering m_additionalFiltering;
};

} // namespace velloran
