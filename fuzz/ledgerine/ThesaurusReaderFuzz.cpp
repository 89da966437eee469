// A keyword text file comes from anywhere: any bytes must read as a tree or fail with foundation::Error,
// and a tree that was read must write and read back as the same tree.
#include "QuietLogs.h"

#include <ledgerine/keywords/ThesaurusReader.h>
#include <ledgerine/keywords/ThesaurusWriter.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ledgerine::KeywordItem;

bool sameTree(const KeywordItem& a, const KeywordItem& b) {
    if (a.name() != b.name() || a.isHeader() != b.isHeader() || a.isPerson() != b.isPerson() ||
        a.synonyms() != b.synonyms() || a.children().size() != b.children().size())
        return false;
    for (std::size_t n = 0; n < a.children().size(); ++n)
        if (!sameTree(*a.children()[n], *b.children()[n])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    try {
        const auto items =
            ledgerine::ThesaurusReader().read(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& item : items)
            if (!item || item->height() > KeywordItem::maximumDepth || item->container()) std::abort();
        const std::string text = ledgerine::ThesaurusWriter().encode(items);
        const auto again = ledgerine::ThesaurusReader().read(text);
        if (again.size() != items.size()) std::abort();
        for (std::size_t n = 0; n < items.size(); ++n)
            if (!sameTree(*items[n], *again[n])) std::abort();
        if (ledgerine::ThesaurusWriter().encode(again) != text) std::abort();
    } catch (const foundation::Error&) {
    }
    return 0;
}
