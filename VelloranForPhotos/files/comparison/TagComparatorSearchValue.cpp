/*
 * Prepares a cell's text for showing and finds a search within a text; TagComparatorSource filters
 * its table with the same rangeOf.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorSearchValue.h>

#include <quillet/StringHelpers.h>

#include <foundation/Text.h>

namespace velloran {

std::optional<std::string> TagComparatorSearchValue::text() const {
    if (!rawText) return std::nullopt;
    return quillet::reducedStringAtEnd(*rawText, maximumLength);
}

std::optional<foundation::Range> TagComparatorSearchValue::rangeOf(std::string_view search,
                                                                   std::string_view text) {
    // Text::range takes the text to look in first, so the two parameters swap places here.
    return foundation::Text::range(text, search,
                                   foundation::CompareOptions::caseInsensitive |
                                       foundation::CompareOptions::diacriticInsensitive);
}

} // namespace velloran
