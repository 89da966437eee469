#pragma once

#include <ledgerine/editions/DateValues.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerine {

// One edit of a date tag: set the whole date (select), set some components (update), move some components
// by an amount (shift), remove the value, or restore the original one.
//
// An edit travels as a tag's custom value (a preset entry, the edit-values sheet), so it has a text form:
// description() writes it and fromDescription() reads it back. The text starts with a reserved prefix that
// no date form a tag holds can start with, so an edit is never taken for a date nor a date for an edit.
class DateEdition {
public:
    enum class Kind { select, update, shift, remove, restore };

    static constexpr std::string_view descriptionPrefix = "date-edition:";

    static DateEdition select(DateValues values) { return DateEdition(Kind::select, std::move(values)); }
    static DateEdition update(DateValues values) { return DateEdition(Kind::update, std::move(values)); }
    static DateEdition shift(DateValues values) { return DateEdition(Kind::shift, std::move(values)); }
    static DateEdition remove() { return DateEdition(Kind::remove, {}); }
    static DateEdition restore() { return DateEdition(Kind::restore, {}); }

    // None for any text that description() does not write.
    static std::optional<DateEdition> fromDescription(std::string_view description);

    Kind kind() const { return m_kind; }
    // The carried components of select, update and shift; none for remove and restore.
    std::optional<DateValues> values() const;

    // "date-edition:shift day=-1 minute=5": the kind, then each present component as name=integer.
    std::string description() const;
    // The edit in words, for rows that show an edit rather than a date.
    std::string localizedDescription() const;

    bool operator==(const DateEdition&) const = default;

private:
    DateEdition(Kind kind, DateValues values) : m_kind(kind), m_values(std::move(values)) {}

    Kind m_kind{Kind::remove};
    DateValues m_values;
};

void to_json(nlohmann::json& json, const DateEdition& edition);
DateEdition decodeDateEdition(const nlohmann::json& json);

} // namespace ledgerine

namespace nlohmann {
template <> struct adl_serializer<ledgerine::DateEdition> {
    static ledgerine::DateEdition from_json(const json& json) { return ledgerine::decodeDateEdition(json); }
    static void to_json(json& json, const ledgerine::DateEdition& edition) {
        ledgerine::to_json(json, edition);
    }
};
} // namespace nlohmann

template <> struct std::hash<ledgerine::DateEdition> {
    std::size_t operator()(const ledgerine::DateEdition& edition) const noexcept;
};
