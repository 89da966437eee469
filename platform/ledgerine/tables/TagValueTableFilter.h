#pragma once

#include <ledgerine/tables/StringConstraint.h>
#include <ledgerine/tables/TagValueTableRowValue.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>

namespace ledgerine {

// Which rows of a tag value table to keep (or select): four criteria that must all hold.
//
// - Tag name: `contains(text)` keeps a tag whose display name or raw name holds every word of the text,
//   in order and without overlap, compared without regard to case, diacritics and character width (the
//   rule of the tag search fields); `matches(pattern)` keeps one where the regular expression is found in
//   the display name or the raw name, case-insensitively. `none` keeps every tag.
// - Tag value: the same on each of the row's values (one value, or each of several); a row without a
//   value fails any text criterion.
// - Edition: `edited` keeps rows with an unwritten edit, `unedited` the others.
// - State: `with` keeps rows holding a value (one or several), `without` the rows holding none.
//
// A pattern that does not compile matches nothing, and each match runs against a time limit (a pattern
// that ran out of it matches no later row of the run), so that a pattern from the settings can neither
// crash nor hang the table.
struct TagValueTableFilter {
    using StringConstraint = ledgerine::StringConstraint;

    enum class ValueEditionConstraint { ignore, edited, unedited };
    enum class ValueStateConstraint { ignore, with, without };
    static constexpr std::array<ValueEditionConstraint, 3> allValueEditionConstraints{
        ValueEditionConstraint::ignore, ValueEditionConstraint::edited, ValueEditionConstraint::unedited};
    static constexpr std::array<ValueStateConstraint, 3> allValueStateConstraints{
        ValueStateConstraint::ignore, ValueStateConstraint::with, ValueStateConstraint::without};

    // A filter made ready for many rows: its words split and its patterns compiled once.
    class Matcher {
    public:
        explicit Matcher(const TagValueTableFilter& filter);
        bool accepts(const TagValueTableRowValue& rowValue);

    private:
        StringConstraint::Matcher m_tagName;
        StringConstraint::Matcher m_tagValue;
        ValueEditionConstraint m_edition;
        ValueStateConstraint m_state;
    };

    StringConstraint tagNameConstraint;
    StringConstraint tagValueConstraint;
    ValueEditionConstraint valueEditionConstraint{ValueEditionConstraint::ignore};
    ValueStateConstraint valueStateConstraint{ValueStateConstraint::ignore};

    // The empty filter keeps every row.
    bool isEmpty() const { return *this == TagValueTableFilter{}; }
    bool filter(const TagValueTableRowValue& rowValue) const { return Matcher(*this).accepts(rowValue); }

    bool operator==(const TagValueTableFilter&) const = default;
};

// {"tagNameConstraint":{"contains":{"_0":"gps"}},"tagValueConstraint":{"none":{}},
//  "valueEditionConstraint":{"ignore":{}},"valueStateConstraint":{"with":{}}}
// Decoding throws foundation::Error on any other shape; keys beside a text criterion's case are ignored.
void to_json(nlohmann::json& json, const TagValueTableFilter& filter);
void from_json(const nlohmann::json& json, TagValueTableFilter& filter);
void to_json(nlohmann::json& json, TagValueTableFilter::ValueEditionConstraint constraint);
void from_json(const nlohmann::json& json, TagValueTableFilter::ValueEditionConstraint& constraint);
void to_json(nlohmann::json& json, TagValueTableFilter::ValueStateConstraint constraint);
void from_json(const nlohmann::json& json, TagValueTableFilter::ValueStateConstraint& constraint);

} // namespace ledgerine

template <> struct std::hash<ledgerine::TagValueTableFilter> {
    std::size_t operator()(const ledgerine::TagValueTableFilter& filter) const noexcept;
};
