/*
 * Fits the generic background search to catalogue tags by supplying the list, the word matcher and
 * a wrapper for the caller's filter; matcher and wrapper both reject null items.
 */
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

namespace velloran {

std::vector<const tagwright::TagItem*> TagItemSearchEngine::catalogue() {
    auto all = tagwright::TagItem::allCases();
    return {all.begin(), all.end()};
}

TagItemSearchEngine::TagItemSearchEngine(Catalogue catalogue)
    : Super(std::move(catalogue),
            [](const tagwright::TagItem* const& item, std::span<const std::string> words) {
                return item && searchItem(*item, words);
            }) {}

void TagItemSearchEngine::reloadTagItems(const std::string& search, ItemFilter filter) {
    Filter elementFilter;
    // Without a filter the wrapper stays empty, which lets reload() skip unchanged text.
    if (filter)
        elementFilter = [filter = std::move(filter)](const tagwright::TagItem* const& item) {
            return item && filter(*item);
        };
    reload(search, std::move(elementFilter), SkipEqualText::unlessFiltered);
}

} // namespace velloran
