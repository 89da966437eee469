/*
 * Binds the generic search engine to tag streams, supplying the matching function and the rule for
 * repeated requests.
 */
#include <VelloranForPhotos/tag_panels/TagStreamSearchEngine.h>

namespace velloran {

TagStreamSearchEngine::TagStreamSearchEngine(Catalogue catalogue)
    : Super(std::move(catalogue), [](const tagwright::TagStream& stream, std::span<const std::string> words) {
          return search(stream, words);
      }) {}

void TagStreamSearchEngine::reloadTagItems(const std::string& search) {
    // With no filter passed, the text alone tells two requests apart.
    reload(search, {}, SkipEqualText::always);
}

} // namespace velloran
