#pragma once

#include <foundation/RegularExpression.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

// What a text must hold to pass a filter: nothing (`none`), the words of a text in order and without
// overlap, compared without regard to case, diacritics and character width (`contains`, the rule of the
// search fields), or a regular expression found anywhere in it (`matches`). The file filter and the tag
// filter share it; they differ only in the options their matchers are given. Its cases are in this order
// for coding and hashing, and it is coded one key per case: {"none":{}}, {"contains":{"_0":"text"}},
// {"matches":{"_0":"pattern"}}.
struct StringConstraint {
    enum class Kind { none, contains, matches };

    Kind kind{Kind::none};
    // The text of `contains` or the pattern of `matches`; unused by `none`.
    std::string text;

    static StringConstraint none() { return {}; }
    static StringConstraint contains(std::string text) { return {Kind::contains, std::move(text)}; }
    static StringConstraint matches(std::string pattern) { return {Kind::matches, std::move(pattern)}; }

    bool isNone() const { return kind == Kind::none; }

    // The case and, but for `none`, the exact text.
    bool operator==(const StringConstraint& other) const {
        return kind == other.kind && (kind == Kind::none || text == other.text);
    }

    enum class PatternCase { sensitive, insensitive };
    struct Options {
        constexpr Options(PatternCase patternCase = PatternCase::sensitive,
                          double timeLimitSeconds = foundation::RegularExpression::defaultTimeLimit)
            : patternCase(patternCase), timeLimitSeconds(timeLimitSeconds) {}

        // Whether `matches` tells upper from lower case; a pattern may still say otherwise with (?i).
        PatternCase patternCase;
        double timeLimitSeconds;
    };

    class Matcher;
};

// One constraint made ready for many texts: the words split and the pattern compiled once. A pattern that
// is empty or does not compile matches no text. Every search has the time limit, and a pattern that ran
// out of time matches no later text without being searched again, so that a hostile pattern costs one time
// limit per run of a filter instead of one per text.
class StringConstraint::Matcher {
public:
    explicit Matcher(const StringConstraint& constraint, Options options = {});
    ~Matcher();
    Matcher(Matcher&&) noexcept;
    Matcher& operator=(Matcher&&) noexcept;

    bool isNone() const { return m_kind == Kind::none; }
    // True for every text when the constraint is `none`.
    bool matches(std::string_view text);

private:
    Kind m_kind{Kind::none};
    std::vector<std::string> m_words;
    // Both none once the pattern failed to compile or ran out of time.
    std::unique_ptr<foundation::RegularExpression> m_pattern;
    std::unique_ptr<foundation::RegularExpression::Searcher> m_searcher;
};

// Reading throws foundation::Error for a value that does not name exactly one case ("Invalid number of keys
// found, expected one."), a missing text or a text of the wrong type; keys beside the case are ignored.
void to_json(nlohmann::json& json, const StringConstraint& constraint);
void from_json(const nlohmann::json& json, StringConstraint& constraint);

} // namespace ledgerine

template <> struct std::hash<ledgerine::StringConstraint> {
    std::size_t operator()(const ledgerine::StringConstraint& constraint) const noexcept;
};
