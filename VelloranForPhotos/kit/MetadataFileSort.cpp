/*
 * Orders files by their value of one tag, taken as text from each file's editor and turned into a
 * typed value by the tag's converter. A direct comparison reads and converts on every call,
 * whereas prepare() does so once per file and then compares by index. Both end in the same
 * comparison function, so they agree as long as the tag values do not change in between.
 */
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/model/TagEditor.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <foundation/JSONCoding.h>

#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace velloran {

namespace {

// These strings are the stored form, so changing one makes saved sort orders unreadable.
constexpr std::array kOrderCases{
    std::pair{std::string_view("ascending"), MetadataFileSort::SortOrder::ascending},
    std::pair{std::string_view("descending"), MetadataFileSort::SortOrder::descending}};

using Value = std::optional<ledgerine::TypedValue>;

// A file whose editor has no text for the tag gives none without asking the converter.
Value sortValue(const MetadataFile& file, const tagwright::TagName& name,
                const ledgerine::TypedValueConverter& converter) {
    auto text = file.editor()->stringValue(name);
    if (!text) return std::nullopt;
    return converter.typedValueFromStringValue(std::string_view(*text));
}

// Files without a value come first, in whatever order the sort leaves them.
bool before(const Value& a, const Value& b, bool descending) {
    // Missing values are settled before the direction is looked at, so they lead in descending
    // order too.
    if (!a) return true;
    if (!b) return false;
    const bool lessOrEqual = ledgerine::isLessThanOrEqualTo(*a, *b);
    // Descending is the plain negation: for 3 and 5 ascending answers true and descending false,
    // for 5 and 5 likewise.
    return descending ? !lessOrEqual : lessOrEqual;
}

} // namespace

MetadataFileSort::MetadataFileSort() : tagName(tagwright::TagItem::itemFileFileName().tagName()) {}

bool MetadataFileSort::sort(const MetadataFile& a, const MetadataFile& b) const {
    const tagwright::TagItem* item = ledgerine::item(tagName);
    if (!item) return false;
    const auto converter = ledgerine::converter(*item);
    const Value first = sortValue(a, tagName, *converter);
    // A file without a value goes first whatever `b` holds, so reading and converting the value of
    // `b` is saved.
    if (!first) return true;
    return before(first, sortValue(b, tagName, *converter), order == SortOrder::descending);
}

// The value at index i belongs to files[i] as the span stood at this call, so sort a list of
// indexes and leave the files in place until it is done. The values are a snapshot: after an edit,
// prepare again. No file in the span may be null.
MetadataFileSort::Prepared
MetadataFileSort::prepare(std::span<const foundation::Ref<MetadataFile>> files) const {
    Prepared prepared;
    prepared.m_descending = order == SortOrder::descending;
    const tagwright::TagItem* item = ledgerine::item(tagName);
    prepared.m_knownTag = item != nullptr;
    if (!item) {
        // Empty values keep count() equal to the number of files even for an unknown tag.
        prepared.m_values.resize(files.size());
        return prepared;
    }
    const auto converter = ledgerine::converter(*item);
    prepared.m_values.reserve(files.size());
    for (const auto& file : files)
        prepared.m_values.push_back(sortValue(*file, tagName, *converter));
    return prepared;
}

// m_knownTag must be tested first, since the empty values of an unknown tag would otherwise answer
// true for every pair. Both indexes must be below count(); they are not checked. The namespace is
// spelled out because this method's name hides the free function.
bool MetadataFileSort::Prepared::before(std::size_t a, std::size_t b) const {
    return m_knownTag && velloran::before(m_values[a], m_values[b], m_descending);
}

std::string localizedTitle(MetadataFileSort::SortOrder order) {
    switch (order) {
    case MetadataFileSort::SortOrder::ascending:
        return localized("EditionFileSortAscendingTitle");
    case MetadataFileSort::SortOrder::descending:
        return localized("EditionFileSortDescendingTitle");
    }
    return {};
}

void to_json(nlohmann::json& json, const MetadataFileSort& sort) {
    json = nlohmann::json::object();
    json["tagName"] = sort.tagName;
    json["order"] = foundation::JSONCoding::encodeCaseKey(sort.order, kOrderCases);
}

void from_json(const nlohmann::json& json, MetadataFileSort& sort) {
    foundation::JSONCoding::requireObject(json, "MetadataFileSort");
    auto tagName = json.find("tagName");
    if (tagName == json.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, "tagName");
    auto order = json.find("order");
    if (order == json.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, "order");
    // The new sort is built whole before it is assigned, so a failed read leaves the caller's one
    // unchanged.
    sort = MetadataFileSort(
        tagName->get<tagwright::TagName>(),
        foundation::JSONCoding::decodeCaseKey<MetadataFileSort::SortOrder>(*order, kOrderCases).first);
}

} // namespace velloran
