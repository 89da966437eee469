/*
 * Writes a date edit as compact text, as a JSON case and as an English phrase, and reads the first
 * two back. One table of kind names serves both text and JSON, and one table of components drives
 * the writing and parsing of text and the phrases for update and shift. Both readers finish in
 * make(), which picks the factory for the kind. Text that does not parse yields no edit, whereas
 * an unknown kind in JSON throws.
 */
#include <ledgerine/editions/DateEdition.h>

#include <foundation/JSONCoding.h>
#include <foundation/Joined.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace ledgerine {

namespace {

using Component = std::optional<int> DateValues::*;

// Components in the order descriptions write them.
constexpr std::array<std::pair<std::string_view, Component>, 6> components{{
    {"day", &DateValues::day},
    {"month", &DateValues::month},
    {"year", &DateValues::year},
    {"hour", &DateValues::hour},
    {"minute", &DateValues::minute},
    {"second", &DateValues::second},
}};

// These names go into text and JSON alike, so renaming one makes data written earlier unreadable.
constexpr std::array<std::pair<std::string_view, DateEdition::Kind>, 5> kindNames{{
    {"select", DateEdition::Kind::select},
    {"update", DateEdition::Kind::update},
    {"shift", DateEdition::Kind::shift},
    {"remove", DateEdition::Kind::remove},
    {"restore", DateEdition::Kind::restore},
}};

std::string_view kindName(DateEdition::Kind kind) {
    for (const auto& [name, item] : kindNames)
        if (item == kind) return name;
    return {};
}

// Decides for text and JSON alike whether an edit has components. The return after the switch
// covers only values outside the enumeration.
bool carriesValues(DateEdition::Kind kind) {
    switch (kind) {
    case DateEdition::Kind::select:
    case DateEdition::Kind::update:
    case DateEdition::Kind::shift:
        return true;
    case DateEdition::Kind::remove:
    case DateEdition::Kind::restore:
        return false;
    }
    return false;
}

// Remove and restore drop the values given, so two edits of such a kind compare equal whatever was
// passed in.
DateEdition make(DateEdition::Kind kind, DateValues values) {
    switch (kind) {
    case DateEdition::Kind::select:
        return DateEdition::select(std::move(values));
    case DateEdition::Kind::update:
        return DateEdition::update(std::move(values));
    case DateEdition::Kind::shift:
        return DateEdition::shift(std::move(values));
    case DateEdition::Kind::remove:
        return DateEdition::remove();
    case DateEdition::Kind::restore:
        return DateEdition::restore();
    }
    return DateEdition::remove();
}

// A whole signed decimal that fits an int: no sign alone, no plus, no spaces, no leading zeros beyond "0".
std::optional<int> parseInteger(std::string_view text) {
    // The longest int, -2147483648, has 11 characters, so this only turns away hopeless text
    // early; from_chars checks the actual range.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    // Judged without the sign, so -05 is refused like 05 while a single 0 passes.
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    int value = 0;
    // from_chars stops at the first character that does not fit: 5x gives 5 with end before the x,
    // which the comparison with the end of the text then refuses.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// A select, update or shift without components still returns a value, an empty DateValues, so a
// caller looking for such edits must also ask isEmpty().
std::optional<DateValues> DateEdition::values() const {
    if (!carriesValues(m_kind)) return std::nullopt;
    return m_values;
}

// Absent components are skipped and the rest follow the table's order, so equal edits give equal
// text. A select of 29 February 2024 becomes "date-edition:select day=29 month=2 year=2024".
std::string DateEdition::description() const {
    std::string text(descriptionPrefix);
    text += kindName(m_kind);
    if (carriesValues(m_kind)) {
        for (const auto& [name, member] : components) {
            if (const auto& value = m_values.*member) {
                text += ' ';
                text += name;
                text += '=';
                text += std::to_string(*value);
            }
        }
    }
    return text;
}

std::optional<DateEdition> DateEdition::fromDescription(std::string_view description) {
    if (description.size() > 256 || !description.starts_with(descriptionPrefix)) return std::nullopt;
    std::string_view rest = description.substr(descriptionPrefix.size());
    // Without a space find() gives npos and substr() takes everything, so a bare "remove" needs no
    // branch of its own.
    std::string_view kindText = rest.substr(0, rest.find(' '));
    std::optional<Kind> kind;
    for (const auto& [name, item] : kindNames)
        if (kindText == name) kind = item;
    if (!kind) return std::nullopt;
    rest.remove_prefix(kindText.size());

    DateValues values;
    // Each round starts at the space before a field. For " day=-1" it drops the space, takes
    // "day=-1" and leaves rest empty. A doubled or trailing space yields an empty field, which is
    // refused for its missing equals sign.
    while (!rest.empty()) {
        if (rest.front() != ' ' || !carriesValues(*kind)) return std::nullopt;
        rest.remove_prefix(1);
        std::string_view field = rest.substr(0, rest.find(' '));
        rest.remove_prefix(field.size());
        auto equals = field.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        std::string_view name = field.substr(0, equals);
        bool known = false;
        for (const auto& [componentName, member] : components) {
            if (name != componentName) continue;
            auto value = parseInteger(field.substr(equals + 1));
            // A repeated component would make two texts mean one edit; refuse it.
            if (!value || values.*member) return std::nullopt;
            values.*member = value;
            known = true;
        }
        if (!known) return std::nullopt;
    }
    return make(*kind, std::move(values));
}

std::string DateEdition::localizedDescription() const {
    // Zero and positive amounts get a plus when signedAmounts is set, and negative ones bring
    // their own minus: "Shift day by -1, minute by +5".
    auto list = [this](std::string_view joiner, bool signedAmounts) {
        std::vector<std::string> parts;
        for (const auto& [name, member] : components) {
            const auto& value = m_values.*member;
            if (!value) continue;
            parts.push_back(std::string(name) + std::string(joiner) +
                            (signedAmounts && *value >= 0 ? "+" : "") + std::to_string(*value));
        }
        return parts.empty() ? std::string("nothing") : foundation::joined(parts, ", ");
    };
    switch (m_kind) {
    case Kind::select: {
        std::string text = "Set date";
        // date() only tests here that the components name a real date; its instant is not used, so
        // the zone does not affect the text. Once it passes, year, month and day are present and
        // the year has at most four digits, so the 19 characters fit the buffer.
        if (auto date = m_values.date()) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d", *m_values.year,
                          *m_values.month, *m_values.day, m_values.hour.value_or(0),
                          m_values.minute.value_or(0), m_values.second.value_or(0));
            text += " to ";
            text += buffer;
        }
        return text;
    }
    case Kind::update:
        return "Set " + list(" to ", false);
    case Kind::shift:
        return "Shift " + list(" by ", true);
    case Kind::remove:
        return "Remove date";
    case Kind::restore:
        return "Restore original date";
    }
    return {};
}

void to_json(nlohmann::json& json, const DateEdition& edition) {
    if (auto values = edition.values())
        json = foundation::JSONCoding::encodeCase(kindName(edition.kind()), nlohmann::json(*values));
    else
        json = foundation::JSONCoding::encodeCase(kindName(edition.kind()));
}

DateEdition decodeDateEdition(const nlohmann::json& json) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    for (const auto& [kindText, kind] : kindNames) {
        if (name != kindText) continue;
        // Any payload that comes with remove or restore is ignored.
        if (!carriesValues(kind)) return make(kind, {});
        return make(kind, foundation::JSONCoding::caseValue<DateValues>(payload, 0));
    }
    throw foundation::Error(foundation::Error::Code::corruptData, "unknown date edition \"" + name + "\"");
}

} // namespace ledgerine

std::size_t
std::hash<ledgerine::DateEdition>::operator()(const ledgerine::DateEdition& edition) const noexcept {
    // Remove and restore both hash an empty DateValues, so only the kind part tells them apart.
    return std::hash<int>()(static_cast<int>(edition.kind())) * 31u ^
           std::hash<ledgerine::DateValues>()(edition.values().value_or(ledgerine::DateValues{}));
}
