/*
 * Decides whether a table row passes a filter, and converts filters to JSON, from JSON and to a
 * hash. A Matcher is built once from a filter, preparing both text constraints with the table's
 * case-blind options, then tests one row at a time and stops at the first criterion that fails.
 * For JSON, two tables pair case names with enum values and serve both encoding and decoding, so
 * the two directions cannot drift apart.
 */
#include <ledgerine/tables/TagValueTableFilter.h>

#include <foundation/Error.h>
#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace ledgerine {

namespace {

using Filter = TagValueTableFilter;
// The table's own matching: its patterns ignore case, on tag names and values alike.
constexpr StringConstraint::Options tableMatching{StringConstraint::PatternCase::insensitive};

// Finds the enum value by a linear search for the decoded case name; the payload is left unread,
// since these cases carry none.
template <class Enum, std::size_t N>
Enum decodeSimpleCase(const nlohmann::json& json,
                      const std::array<std::pair<std::string_view, Enum>, N>& cases, std::string_view what) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    for (const auto& [caseName, value] : cases)
        if (name == caseName) return value;
    // An unknown name is an error rather than a fallback to ignore, which would quietly keep rows
    // the filter meant to drop.
    throw foundation::Error(foundation::Error::Code::corruptData,
                            "unknown case \"" + name + "\" of \"" + std::string(what) + "\"");
}

// Runs the same table backwards. Each enumerator needs an entry there: a value without one is
// written under the first name.
template <class Enum, std::size_t N>
std::string_view caseName(Enum value, const std::array<std::pair<std::string_view, Enum>, N>& cases) {
    for (const auto& [name, item] : cases)
        if (item == value) return name;
    return cases.front().first;
}

// The strings are the stored form, so renaming one makes filters saved under the old name fail to
// decode.
constexpr std::array<std::pair<std::string_view, Filter::ValueEditionConstraint>, 3> editionCases{{
    {"ignore", Filter::ValueEditionConstraint::ignore},
    {"edited", Filter::ValueEditionConstraint::edited},
    {"unedited", Filter::ValueEditionConstraint::unedited},
}};

constexpr std::array<std::pair<std::string_view, Filter::ValueStateConstraint>, 3> stateCases{{
    {"ignore", Filter::ValueStateConstraint::ignore},
    {"with", Filter::ValueStateConstraint::with},
    {"without", Filter::ValueStateConstraint::without},
}};

} // namespace

TagValueTableFilter::Matcher::Matcher(const TagValueTableFilter& filter)
    : m_tagName(filter.tagNameConstraint, tableMatching),
      m_tagValue(filter.tagValueConstraint, tableMatching), m_edition(filter.valueEditionConstraint),
      m_state(filter.valueStateConstraint) {}

// Not const, because a pattern that ran out of time keeps failing for later rows; one Matcher
// therefore has to serve the whole run. The cheap flag checks come first and spare dropped rows
// the text matching.
bool TagValueTableFilter::Matcher::accepts(const TagValueTableRowValue& rowValue) {
    switch (m_edition) {
    case ValueEditionConstraint::ignore:
        break;
    case ValueEditionConstraint::edited:
        if (!rowValue.isEdited) return false;
        break;
    case ValueEditionConstraint::unedited:
        if (rowValue.isEdited) return false;
        break;
    }
    switch (m_state) {
    case ValueStateConstraint::ignore:
        break;
    case ValueStateConstraint::with:
        if (rowValue.value().isNone()) return false;
        break;
    case ValueStateConstraint::without:
        if (!rowValue.value().isNone()) return false;
        break;
    }
    if (!m_tagName.isNone()) {
        // The raw name is tried first; the display name is looked at only when that fails and the
        // row has an item.
        bool nameMatches = m_tagName.matches(rowValue.tagName.rawValue()) ||
                           (rowValue.tagItem && m_tagName.matches(rowValue.tagItem->displayName()));
        if (!nameMatches) return false;
    }
    if (!m_tagValue.isNone()) {
        const auto& values = rowValue.value().values();
        bool valueMatches = false;
        // One match is enough: a row holding "Paris" and "Rome" passes for the text "rome". With
        // no values the loop never runs and the row is dropped, so a text criterion together with
        // `without` keeps nothing.
        for (const auto& value : values)
            if ((valueMatches = m_tagValue.matches(value))) break;
        if (!valueMatches) return false;
    }
    return true;
}

void to_json(nlohmann::json& json, TagValueTableFilter::ValueEditionConstraint constraint) {
    json = foundation::JSONCoding::encodeCase(caseName(constraint, editionCases));
}

void from_json(const nlohmann::json& json, TagValueTableFilter::ValueEditionConstraint& constraint) {
    constraint = decodeSimpleCase(json, editionCases, "valueEditionConstraint");
}

void to_json(nlohmann::json& json, TagValueTableFilter::ValueStateConstraint constraint) {
    json = foundation::JSONCoding::encodeCase(caseName(constraint, stateCases));
}

void from_json(const nlohmann::json& json, TagValueTableFilter::ValueStateConstraint& constraint) {
    constraint = decodeSimpleCase(json, stateCases, "valueStateConstraint");
}

void to_json(nlohmann::json& json, const TagValueTableFilter& filter) {
    json = nlohmann::json::object();
    json["tagNameConstraint"] = filter.tagNameConstraint;
    json["tagValueConstraint"] = filter.tagValueConstraint;
    json["valueEditionConstraint"] = filter.valueEditionConstraint;
    json["valueStateConstraint"] = filter.valueStateConstraint;
}

void from_json(const nlohmann::json& json, TagValueTableFilter& filter) {
    using Coding = foundation::JSONCoding;
    // Decoded aside and moved in last, so that a field that throws leaves the caller's filter as
    // it was.
    TagValueTableFilter decoded;
    decoded.tagNameConstraint =
        Coding::decodeField<TagValueTableFilter::StringConstraint>(json, "tagNameConstraint");
    decoded.tagValueConstraint =
        Coding::decodeField<TagValueTableFilter::StringConstraint>(json, "tagValueConstraint");
    decoded.valueEditionConstraint =
        Coding::decodeField<TagValueTableFilter::ValueEditionConstraint>(json, "valueEditionConstraint");
    decoded.valueStateConstraint =
        Coding::decodeField<TagValueTableFilter::ValueStateConstraint>(json, "valueStateConstraint");
    filter = std::move(decoded);
}

} // namespace ledgerine

std::size_t std::hash<ledgerine::TagValueTableFilter>::operator()(
    const ledgerine::TagValueTableFilter& filter) const noexcept {
    std::hash<ledgerine::StringConstraint> text;
    // The enums add edition * 31 + state to the text part: edited (1) and without (2) add 33.
    // State stays below 31, so no two pairs add the same amount.
    return ((text(filter.tagNameConstraint) * 1000003u ^ text(filter.tagValueConstraint)) * 31u +
            static_cast<std::size_t>(filter.valueEditionConstraint)) *
               31u +
           static_cast<std::size_t>(filter.valueStateConstraint);
}
