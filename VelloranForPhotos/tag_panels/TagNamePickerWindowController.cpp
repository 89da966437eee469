#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>

namespace velloran {

void TagNamePickerWindowController::setSelectedTagItem(const tagwright::TagItem* item) {
    setPick(item ? std::optional<const tagwright::TagItem*>(item) : std::nullopt);
}

void TagNamePickerWindowController::setAdditionalFiltering(AdditionalFiltering filtering) {
    m_additionalFiltering = std::move(filtering);
    if (!isWindowLoaded()) return;
    requestSearch();
    reloadComponents();
}

void TagNamePickerWindowController::requestSearch() {
    // Every request carries a filter, so that a changed extra filter is searched again even when the
    // text is the same; the filter holds the function captured now, never the controller.
    searchEngine()->reloadTagItems(searchText(),
                                   [filtering = m_additionalFiltering](const tagwright::TagItem& item) {
                                       return !filtering || filtering(item);
                                   });
}

} // namespace velloran
