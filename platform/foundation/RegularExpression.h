#pragma once

#include <foundation/Range.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// An ICU regular expression over UTF-8 text whose every match runs against a time limit, so that a
// pattern from the user (or a file) cannot hang the program: a match that runs out of time ends as "no
// match" (and is logged), never as a hang. Ranges are byte ranges of the UTF-8 text.
class RegularExpression {
public:
    enum Options : unsigned {
        none = 0,
        caseInsensitive = 1 << 0,
        allowCommentsAndWhitespace = 1 << 1,
        ignoreMetacharacters = 1 << 2,
        dotMatchesLineSeparators = 1 << 3,
        anchorsMatchLines = 1 << 4,
    };

    struct Match {
        Range range;
        // One per capture group; none for a group that took no part in the match.
        std::vector<std::optional<Range>> groups;
    };

    static constexpr double defaultTimeLimit = 0.25;

    // Throws foundation::Error (invalidPattern) when the pattern does not compile.
    explicit RegularExpression(std::string_view pattern, unsigned options = none,
                               double timeLimitSeconds = defaultTimeLimit);
    ~RegularExpression();
    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;

    const std::string& pattern() const { return m_pattern; }
    std::size_t numberOfCaptureGroups() const;
    double timeLimit() const { return m_timeLimit; }
    void setTimeLimit(double seconds) { m_timeLimit = seconds; }

    std::optional<Match> firstMatch(std::string_view text) const;
    // Every match, or none at all when the time runs out part way.
    std::vector<Match> matches(std::string_view text) const;
    // Whether there is a match, without working out where: cheaper than firstMatch() for filters.
    bool hasMatch(std::string_view text) const;
    // Replaces every match by the template ("$1" names a group, "\$" a dollar); the text comes back unchanged
    // when the time runs out or the template is malformed.
    std::string replacingMatches(std::string_view text, std::string_view replacementTemplate) const;
    // Throws foundation::Error (invalidPattern) for a template that cannot replace with this expression: a
    // "$" that names no group of it ("$9" with fewer groups, "US$ 5"), or a trailing "\" that escapes
    // nothing.
    void checkReplacementTemplate(std::string_view replacementTemplate) const;
    // True when the last operation on this thread ran out of time.
    static bool lastOperationTimedOut();

    // Many searches with one expression on one thread (a filter over many texts): the engine's matcher
    // is made once and reset for each text. Each search has the expression's time limit and, like the
    // expression's own, sets lastOperationTimedOut(). It reads the expression, which must outlive it.
    class Searcher {
    public:
        explicit Searcher(const RegularExpression& expression);
        ~Searcher();
        Searcher(const Searcher&) = delete;
        Searcher& operator=(const Searcher&) = delete;

        bool hasMatch(std::string_view text);

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

private:
    std::string m_pattern;
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
    double m_timeLimit{defaultTimeLimit};
};

} // namespace foundation
