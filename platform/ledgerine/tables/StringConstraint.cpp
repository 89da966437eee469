/*
 * Turns a StringConstraint into something that can be run over many texts, stored as JSON and used
 * as a hash key. The Matcher constructor does the costly part once, and each matches() call then
 * uses the prepared words or searcher. A missing searcher is how a pattern matcher records that it
 * matches nothing, whether the pattern was empty, was refused or ran out of time. Coding, reading
 * and hashing leave out the text of a `none`, in step with the equality in the header.
 */
#include <ledgerine/tables/StringConstraint.h>

#include <ledgerine/tables/WordSearch.h>

#include <foundation/Error.h>
#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace ledgerine {

namespace {

using ConstraintKind = StringConstraint::Kind;

// Both to_json and from_json use this table, so renaming a case here also changes which stored
// constraints can be read.
constexpr std::array kStringConstraintCases{std::pair{std::string_view("none"), ConstraintKind::none},
                                            std::pair{std::string_view("contains"), ConstraintKind::contains},
                                            std::pair{std::string_view("matches"), ConstraintKind::matches}};

} // namespace

StringConstraint::Matcher::Matcher(const StringConstraint& constraint, Options options)
    : m_kind(constraint.kind) {
    switch (m_kind) {
    case ConstraintKind::none:
        break;
    case ConstraintKind::contains:
        m_words = searchWords(constraint.text);
        break;
    case ConstraintKind::matches:
        // The platform's string search finds nothing for an empty pattern, and a pattern the engine refuses
        // is a search that fails.
        if (constraint.text.empty()) break;
        try {
            const unsigned patternOptions = options.patternCase == PatternCase::insensitive
                                                ? foundation::RegularExpression::caseInsensitive
                                                : foundation::RegularExpression::none;
            m_pattern = std::make_unique<foundation::RegularExpression>(constraint.text, patternOptions,
                                                                        options.timeLimitSeconds);
            // Made last, so a searcher exists only once the pattern compiled; matches() tests this
            // pointer alone.
            m_searcher = std::make_unique<foundation::RegularExpression::Searcher>(*m_pattern);
        } catch (const foundation::Error&) {
            m_pattern.reset();
        }
        break;
    }
}

StringConstraint::Matcher::~Matcher() = default;
StringConstraint::Matcher::Matcher(Matcher&&) noexcept = default;
StringConstraint::Matcher& StringConstraint::Matcher::operator=(Matcher&&) noexcept = default;

bool StringConstraint::Matcher::matches(std::string_view text) {
    switch (m_kind) {
    case ConstraintKind::none:
        return true;
    case ConstraintKind::contains:
        return search(text, m_words);
    case ConstraintKind::matches:
        if (!m_searcher) return false;
        if (m_searcher->hasMatch(text)) return true;
        // The flag is asked of the class, not of this searcher, so it must be read straight after
        // hasMatch(), before another search can run.
        if (foundation::RegularExpression::lastOperationTimedOut()) {
            // The searcher was built on the pattern, so it goes first. With it gone, later calls
            // return false at the check above.
            m_searcher.reset();
            m_pattern.reset();
        }
        return false;
    }
    return false;
}

void to_json(nlohmann::json& json, const StringConstraint& constraint) {
    nlohmann::json payload = nlohmann::json::object();
    if (!constraint.isNone()) payload["_0"] = constraint.text;
    json = foundation::JSONCoding::encodeCaseKey(constraint.kind, kStringConstraintCases, std::move(payload));
}

void from_json(const nlohmann::json& json, StringConstraint& constraint) {
    auto [kind, payload] =
        foundation::JSONCoding::decodeCaseKey<ConstraintKind>(json, kStringConstraintCases);
    // Decoded into a local, so a throw below leaves the caller's constraint as it was.
    StringConstraint decoded;
    decoded.kind = kind;
    if (kind != ConstraintKind::none) {
        // The reader's standard failures: a missing key, or a value of another type.
        auto text = payload.find("_0");
        if (text == payload.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, "_0");
        if (!text->is_string()) throw foundation::Error(foundation::Error::Code::typeMismatch, "_0");
        decoded.text = text->get<std::string>();
    }
    constraint = std::move(decoded);
}

} // namespace ledgerine

std::size_t std::hash<ledgerine::StringConstraint>::operator()(
    const ledgerine::StringConstraint& constraint) const noexcept {
    std::size_t seed = std::hash<int>()(static_cast<int>(constraint.kind));
    // Two `none` constraints with different leftover texts compare equal, so the text must stay
    // out of their hash.
    if (!constraint.isNone())
        seed ^= std::hash<std::string>()(constraint.text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
