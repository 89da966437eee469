#pragma once

#include <VelloranForPhotos/tag_panels/SearchEngine.h>

#include <tagwright/TagItem.h>

namespace velloran {

// Searches the whole tag catalogue by the words of a search field: an item matches when the words match
// its display name or, failing that, its raw tag name. A request with a filter always searches; one
// without is skipped when its text equals the last one's.
class TagItemSearchEngine : public SearchEngine<const tagwright::TagItem*> {
    VL_OBJECT(TagItemSearchEngine, SearchEngine<const tagwright::TagItem*>)
public:
    using ItemFilter = std::function<bool(const tagwright::TagItem&)>;

    // The catalogue in its order, as the engine reads it when none is given.
    static std::vector<const tagwright::TagItem*> catalogue();

    // The last published result, in catalogue order.
    const std::vector<const tagwright::TagItem*>& tagItems() const { return results(); }
    // Returns at once; the result comes through the callbacks. The filter runs on the engine's queue.
    void reloadTagItems(const std::string& search, ItemFilter filter = {});

protected:
    // Tests hand in a catalogue of their own.
    explicit TagItemSearchEngine(Catalogue catalogue = &TagItemSearchEngine::catalogue);
};

} // namespace velloran
