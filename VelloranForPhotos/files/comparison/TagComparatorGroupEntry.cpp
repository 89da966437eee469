/*
 * Builds one comparison row and answers for its cells. The constructor compares the row's values
 * once and keeps the result in isShared, and search() hands that flag on with each cell it
 * describes. Texts are compared through sameText, which tries the cheap checks before the Unicode
 * comparison.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorGroupEntry.h>

#include <foundation/Fatal.h>
#include <foundation/Text.h>

namespace velloran {

namespace {

bool isASCIIText(std::string_view text) {
    // Plain char may be signed, and then no byte would reach 0x80.
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Canonical equivalence, without the decomposition for the texts where it cannot change the answer:
// the same bytes are equivalent, and two ASCII texts are equivalent only when their bytes are.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    if (*a == *b) return true;
    if (isASCIIText(*a) && isASCIIText(*b)) return false;
    return foundation::Text::equals(*a, *b, foundation::CompareOptions::none);
}

} // namespace

TagComparatorGroupEntry::TagComparatorGroupEntry(TagComparatorGroupKey key,
                                                 std::vector<TagComparatorValue> values)
    : key(std::move(key)), values(std::move(values)) {
    // The parameter was moved from above, so the member must be read. Later changes to values do
    // not update the flag.
    isShared = valuesDiffer(this->values);
}

bool TagComparatorGroupEntry::valuesDiffer(const std::vector<TagComparatorValue>& values) {
    // An empty list never reaches front(), so it counts as not differing.
    for (const auto& value : values)
        if (!sameText(value.string, values.front().string)) return true;
    return false;
}

TagComparatorSearchValue TagComparatorGroupEntry::search(std::size_t column,
                                                         const std::optional<std::string>& search) const {
    TagComparatorSearchValue cell;
    if (column == 0) {
        cell.isTag = true;
        cell.rawText = key.text();
    } else {
        // With two values, columns 1 and 2 read values[0] and values[1], and column 3 is fatal.
        if (column > values.size()) foundation::fatal("search(at:search:) needs a column of the entry");
        const TagComparatorValue& value = values[column - 1];
        cell.rawText = value.string;
        cell.isEdited = value.isEdited;
    }
    cell.search = search;
    cell.isMultiValued = values.size() > 1;
    cell.isShared = isShared;
    return cell;
}

} // namespace velloran
