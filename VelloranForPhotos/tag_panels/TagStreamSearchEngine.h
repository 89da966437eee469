#pragma once

#include <VelloranForPhotos/tag_panels/SearchEngine.h>

#include <tagwright/TagStream.h>

namespace velloran {

// Searches the tag streams of the catalogue by the words of a search field, matched against each
// stream's name. A request whose text equals the last one's is always skipped.
class TagStreamSearchEngine : public SearchEngine<tagwright::TagStream> {
    VL_OBJECT(TagStreamSearchEngine, SearchEngine<tagwright::TagStream>)
public:
    static std::vector<tagwright::TagStream> catalogue() { return tagwright::TagStream::allCases(); }

    // The last published result, in catalogue order.
    const std::vector<tagwright::TagStream>& tagStreams() const { return results(); }
    void reloadTagItems(const std::string& search);

protected:
    explicit TagStreamSearchEngine(Catalogue catalogue = &TagStreamSearchEngine::catalogue);
};

} // namespace velloran
