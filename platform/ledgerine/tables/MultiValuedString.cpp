/*
 * Reduces the values that several files hold to one of three kinds, and converts the result to and
 * from JSON. summary() collects the values that are present, lets several() remove repeats, and
 * narrows the result to one value only when all files agree. Decoding goes through the same
 * factories, so a list read from JSON loses its repeats too.
 */
#include <ledgerine/tables/MultiValuedString.h>

#include <foundation/JSONCoding.h>

#include <algorithm>

namespace ledgerine {

MultiValuedString MultiValuedString::several(std::vector<std::string> values) {
    std::vector<std::string> distinct;
    // A value is moved only after the search has failed to find it, so the comparison sees it
    // whole: "a", "b", "a" gives "a", "b".
    for (auto& value : values)
        if (std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(std::move(value));
    return MultiValuedString(Kind::several, std::move(distinct));
}

MultiValuedString MultiValuedString::summary(const std::vector<std::optional<std::string>>& perFile) {
    std::vector<std::string> present;
    bool someMissing = false;
    for (const auto& value : perFile) {
        if (value)
            present.push_back(*value);
        else
            someMissing = true;
    }
    if (present.empty()) return none();
    auto result = several(std::move(present));
    // A missing value counts as a difference. "x" and "x" give one "x", but "x" and a file without
    // a value give several with "x" as its only entry, so several does not imply two values.
    if (!someMissing && result.m_values.size() == 1) return one(std::move(result.m_values.front()));
    return result;
}

std::optional<std::string> MultiValuedString::oneValue() const {
    if (m_kind != Kind::one) return std::nullopt;
    return m_values.front();
}

void to_json(nlohmann::json& json, const MultiValuedString& value) {
    switch (value.kind()) {
    case MultiValuedString::Kind::one:
        json = foundation::JSONCoding::encodeCase("one", value.values().front());
        return;
    case MultiValuedString::Kind::several:
        json = foundation::JSONCoding::encodeCase("several", value.values());
        return;
    case MultiValuedString::Kind::none:
        json = foundation::JSONCoding::encodeCase("none");
        return;
    }
}

void from_json(const nlohmann::json& json, MultiValuedString& value) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    if (name == "one")
        value = MultiValuedString::one(foundation::JSONCoding::caseValue<std::string>(payload, 0));
    else if (name == "several")
        value = MultiValuedString::several(
            foundation::JSONCoding::caseValue<std::vector<std::string>>(payload, 0));
    else if (name == "none")
        value = MultiValuedString::none();
    else
        throw foundation::Error(foundation::Error::Code::corruptData,
                                "unknown value summary \"" + name + "\"");
}

} // namespace ledgerine

std::size_t std::hash<ledgerine::MultiValuedString>::operator()(
    const ledgerine::MultiValuedString& value) const noexcept {
    // The kind takes part because equality compares it: one "x" and several with just "x" are
    // unequal and start from 0 and 1. Multiplying before each text is mixed in makes the result
    // depend on the order of the values, as equality does.
    std::size_t seed = static_cast<std::size_t>(value.kind());
    for (const auto& text : value.values())
        seed = seed * 1000003u ^ std::hash<std::string>()(text);
    return seed;
}
