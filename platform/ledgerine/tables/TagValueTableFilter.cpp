#include <ledgerine/tables/TagValueTableFilter.h>

#include <foundation/Error.h>
#include <foundation/JSONCoding.h>
#include <foundation/RegularExpression.h>
#include <foundation/Text.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

namespace {

using Filter = TagValueTableFilter;
using foundation::CompareOptions;

constexpr CompareOptions looseComparison =
    CompareOptions::caseInsensitive | CompareOptions::diacriticInsensitive | CompareOptions::widthInsensitive;

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (start < text.size()) {
        while (start < text.size() && isSpace(text[start]))
            ++start;
        std::size_t end = start;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// Every word in order, each search starting where the previous match ended.
bool containsWords(std::string_view text, const std::vector<std::string>& words) {
    std::size_t from = 0;
    for (const auto& word : words) {
        auto range = foundation::Text::range(text, word, looseComparison, from);
        if (!range) return false;
        from = range->end();
    }
    return true;
}

// One text criterion, ready to test many texts.
class CompiledConstraint {
public:
    explicit CompiledConstraint(const Filter::StringConstraint& constraint) : m_kind(constraint.kind()) {
        switch (m_kind) {
        case Filter::StringConstraint::Kind::contains:
            m_words = splitWords(constraint.text());
            break;
        case Filter::StringConstraint::Kind::matches:
            try {
                m_expression.emplace(constraint.text(), foundation::RegularExpression::caseInsensitive);
            } catch (const foundation::Error&) {
                // Left empty: the criterion matches nothing.
            }
            break;
        case Filter::StringConstraint::Kind::none:
            break;
        }
    }

    bool isNone() const { return m_kind == Filter::StringConstraint::Kind::none; }

    bool matches(std::string_view text) const {
        switch (m_kind) {
        case Filter::StringConstraint::Kind::contains:
            return containsWords(text, m_words);
        case Filter::StringConstraint::Kind::matches:
            return m_expression && m_expression->hasMatch(text);
        case Filter::StringConstraint::Kind::none:
            return true;
        }
        return false;
    }

private:
    Filter::StringConstraint::Kind m_kind;
    std::vector<std::string> m_words;
    std::optional<foundation::RegularExpression> m_expression;
};

template <class Enum, std::size_t N>
Enum decodeSimpleCase(const nlohmann::json& json,
                      const std::array<std::pair<std::string_view, Enum>, N>& cases, std::string_view what) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    for (const auto& [caseName, value] : cases)
        if (name == caseName) return value;
    throw foundation::Error(foundation::Error::Code::corruptData,
                            "unknown case \"" + name + "\" of \"" + std::string(what) + "\"");
}

template <class Enum, std::size_t N>
std::string_view caseName(Enum value, const std::array<std::pair<std::string_view, Enum>, N>& cases) {
    for (const auto& [name, item] : cases)
        if (item == value) return name;
    return cases.front().first;
}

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

struct TagValueTableFilter::Matcher::Compiled {
    CompiledConstraint tagName;
    CompiledConstraint tagValue;
    ValueEditionConstraint edition;
    ValueStateConstraint state;
};

TagValueTableFilter::Matcher::Matcher(const TagValueTableFilter& filter)
    : m_compiled(new Compiled{CompiledConstraint(filter.tagNameConstraint),
                              CompiledConstraint(filter.tagValueConstraint), filter.valueEditionConstraint,
                              filter.valueStateConstraint}) {}

TagValueTableFilter::Matcher::~Matcher() = default;
TagValueTableFilter::Matcher::Matcher(Matcher&&) noexcept = default;

bool TagValueTableFilter::Matcher::accepts(const TagValueTableRowValue& rowValue) const {
    const Compiled& c = *m_compiled;
    switch (c.edition) {
    case ValueEditionConstraint::ignore:
        break;
    case ValueEditionConstraint::edited:
        if (!rowValue.isEdited) return false;
        break;
    case ValueEditionConstraint::unedited:
        if (rowValue.isEdited) return false;
        break;
    }
    switch (c.state) {
    case ValueStateConstraint::ignore:
        break;
    case ValueStateConstraint::with:
        if (rowValue.value().isNone()) return false;
        break;
    case ValueStateConstraint::without:
        if (!rowValue.value().isNone()) return false;
        break;
    }
    if (!c.tagName.isNone()) {
        bool nameMatches = c.tagName.matches(rowValue.tagName.rawValue()) ||
                           (rowValue.tagItem && c.tagName.matches(rowValue.tagItem->displayName()));
        if (!nameMatches) return false;
    }
    if (!c.tagValue.isNone()) {
        const auto& values = rowValue.value().values();
        bool valueMatches = false;
        for (const auto& value : values)
            if ((valueMatches = c.tagValue.matches(value))) break;
        if (!valueMatches) return false;
    }
    return true;
}

void to_json(nlohmann::json& json, const TagValueTableFilter::StringConstraint& constraint) {
    switch (constraint.kind()) {
    case TagValueTableFilter::StringConstraint::Kind::contains:
        json = foundation::JSONCoding::encodeCase("contains", constraint.text());
        return;
    case TagValueTableFilter::StringConstraint::Kind::matches:
        json = foundation::JSONCoding::encodeCase("matches", constraint.text());
        return;
    case TagValueTableFilter::StringConstraint::Kind::none:
        json = foundation::JSONCoding::encodeCase("none");
        return;
    }
}

void from_json(const nlohmann::json& json, TagValueTableFilter::StringConstraint& constraint) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    if (name == "contains")
        constraint = TagValueTableFilter::StringConstraint::contains(
            foundation::JSONCoding::caseValue<std::string>(payload, 0));
    else if (name == "matches")
        constraint = TagValueTableFilter::StringConstraint::matches(
            foundation::JSONCoding::caseValue<std::string>(payload, 0));
    else if (name == "none")
        constraint = TagValueTableFilter::StringConstraint::none();
    else
        throw foundation::Error(foundation::Error::Code::corruptData,
                                "unknown text criterion \"" + name + "\"");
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
    auto text = [](const ledgerine::TagValueTableFilter::StringConstraint& c) {
        return std::hash<std::string>()(c.text()) * 3u + static_cast<std::size_t>(c.kind());
    };
    return ((text(filter.tagNameConstraint) * 1000003u ^ text(filter.tagValueConstraint)) * 31u +
            static_cast<std::size_t>(filter.valueEditionConstraint)) *
               31u +
           static_cast<std::size_t>(filter.valueStateConstraint);
}
