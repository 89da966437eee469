/*
 * Compiles patterns with ICU and runs them on UTF-8 text under a wall-clock limit. The text is
 * converted to UTF-16 for the engine, and match offsets are mapped back to bytes of the original.
 * A one-off operation builds a TimedMatcher, whose deadline covers the whole operation, while a
 * Searcher keeps one matcher and reuses it for many texts. A search that runs out of time logs a
 * warning, counts as no match and sets a flag, which lastOperationTimedOut() reports until the
 * next search on the same thread clears it.
 */
#include <foundation/RegularExpression.h>

#include <foundation/Error.h>
#include <foundation/IcuSupport.h>
#include <foundation/Log.h>

#include <unicode/regex.h>

#include <chrono>
#include <optional>

namespace foundation {

using icu_support::OffsetMap;
using icu_support::toUnicode;
using icu_support::toUTF8;

namespace {

// Kept per thread, so a search elsewhere cannot change the answer between a search and the
// question about it.
thread_local bool t_timedOut = false;

using Clock = std::chrono::steady_clock;

// ICU calls back every few thousand steps of the engine; the callback ends the match once the deadline
// has passed. The step limit below is a second guard in case callbacks were starved.
struct Deadline {
    Clock::time_point end;
    static UBool check(const void* context, int32_t) {
        const auto* deadline = static_cast<const Deadline*>(context);
        // False makes the engine stop with U_REGEX_STOPPED_BY_CALLER, which find() records as a
        // timeout.
        return Clock::now() < deadline->end;
    }
};

uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & RegularExpression::caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpression::allowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & RegularExpression::ignoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & RegularExpression::dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & RegularExpression::anchorsMatchLines) flags |= UREGEX_MULTILINE;
    return flags;
}

// A matcher over the text with the deadline installed.
class TimedMatcher {
public:
    // ICU keeps pointers to the text and to m_deadline, so the text must outlive this object, and
    // the object must stay where it was built. When no matcher can be made get() is null, so
    // callers test it before find().
    TimedMatcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text, double seconds) {
        UErrorCode status = U_ZERO_ERROR;
        m_matcher.reset(pattern.matcher(text, status));
        if (U_FAILURE(status)) {
            m_matcher.reset();
            return;
        }
        // A limit of zero or less gives a deadline that has already passed, so the first callback
        // ends the search.
        auto budget = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(seconds > 0 ? seconds : 0));
        m_deadline.end = Clock::now() + budget;
        m_matcher->setMatchCallback(&Deadline::check, &m_deadline, status);
        // ICU's own limit counts engine steps ("about a millisecond" each); allow generous head room over
        // the wall-clock limit so that only the callback decides on a normal machine.
        m_matcher->setTimeLimit(static_cast<int32_t>(std::min(seconds * 1000.0 * 20 + 10, 2.0e9)), status);
    }

    icu::RegexMatcher* get() const { return m_matcher.get(); }

    // True for a further match; false at the end or on failure (timedOut() then tells which).
    bool find(UErrorCode& status) {
        bool found = m_matcher->find(status);
        if (status == U_REGEX_TIME_OUT || status == U_REGEX_STOPPED_BY_CALLER) m_timedOut = true;
        return found && U_SUCCESS(status);
    }
    bool timedOut() const { return m_timedOut; }

private:
    std::unique_ptr<icu::RegexMatcher> m_matcher;
    Deadline m_deadline;
    bool m_timedOut{false};
};

// ICU counts UTF-16 units, while the ranges count bytes: in "é=1" the "1" starts at unit 2 but at
// byte 3, so its range is {3, 1}.
RegularExpression::Match currentMatch(icu::RegexMatcher& matcher, const OffsetMap& offsets) {
    UErrorCode status = U_ZERO_ERROR;
    RegularExpression::Match match;
    auto rangeOf = [&](int32_t group) -> std::optional<Range> {
        int32_t start = matcher.start(group, status);
        int32_t end = matcher.end(group, status);
        // A group that took no part in the match starts at -1 and becomes an empty optional. It
        // still gets an entry, so groups[0] is always group 1.
        if (U_FAILURE(status) || start < 0) return std::nullopt;
        std::size_t from = offsets.byteOffset(start);
        return Range{from, offsets.byteOffset(end) - from};
    };
    match.range = rangeOf(0).value_or(Range{});
    for (int32_t group = 1; group <= matcher.groupCount(); ++group)
        match.groups.push_back(rangeOf(group));
    return match;
}

void noteTimeout(const std::string& pattern) {
    t_timedOut = true;
    Log::warning("Regular expression ran out of time and counts as no match: " + pattern.substr(0, 200));
}

} // namespace

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

// Throws for a pattern that ICU rejects, so the other methods use the compiled pattern without
// testing it.
RegularExpression::RegularExpression(std::string_view pattern, unsigned options, double timeLimitSeconds)
    : m_pattern(pattern), m_timeLimit(timeLimitSeconds) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    m_compiled = std::make_unique<Compiled>();
    m_compiled->pattern.reset(
        icu::RegexPattern::compile(toUnicode(pattern), icuFlags(options), where, status));
    if (U_FAILURE(status) || !m_compiled->pattern)
        throw Error(Error::Code::invalidPattern, "\"" + std::string(pattern.substr(0, 200)) + "\" (" +
                                                     u_errorName(status) + " at offset " +
                                                     std::to_string(where.offset) + ")");
}

// These are defined after Compiled because destroying it needs the complete type. A moved-from
// expression has no compiled pattern left, so it may only be assigned to or destroyed.
RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;

std::size_t RegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    // The group count is read from a matcher, so one without text is made just for this; if that
    // fails the answer is 0.
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(status));
    return U_SUCCESS(status) && matcher ? static_cast<std::size_t>(matcher->groupCount()) : 0;
}

bool RegularExpression::lastOperationTimedOut() {
    return t_timedOut;
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const {
    t_timedOut = false;
    auto unicode = toUnicode(text);
    TimedMatcher matcher(*m_compiled->pattern, unicode, m_timeLimit);
    // A matcher that could not be made also gives no match, but leaves the timeout flag clear.
    if (!matcher.get()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher.find(status)) {
        if (matcher.timedOut()) noteTimeout(m_pattern);
        return std::nullopt;
    }
    // The offset map is built only once there is a match, so a search that finds nothing does not
    // pay for it.
    return currentMatch(*matcher.get(), OffsetMap(text, unicode));
}

bool RegularExpression::hasMatch(std::string_view text) const {
    t_timedOut = false;
    // The matcher reads the text in place: it lives as long as the matcher.
    const auto unicode = toUnicode(text);
    TimedMatcher matcher(*m_compiled->pattern, unicode, m_timeLimit);
    if (!matcher.get()) return false;
    UErrorCode status = U_ZERO_ERROR;
    if (matcher.find(status)) return true;
    if (matcher.timedOut()) noteTimeout(m_pattern);
    return false;
}

namespace {

// A deadline that starts at the engine's first call back: most searches of a filter end before it
// calls, and then they need no look at the clock.
struct StartingDeadline {
    Clock::duration budget{};
    std::optional<Clock::time_point> end;
    static UBool check(const void* context, int32_t) {
        // ICU hands the context over as const, but the first call has to store the end. With a
        // budget of zero the end equals now, so that first call already stops the search.
        auto* deadline = const_cast<StartingDeadline*>(static_cast<const StartingDeadline*>(context));
        const auto now = Clock::now();
        if (!deadline->end) deadline->end = now + deadline->budget;
        return now < *deadline->end;
    }
};

} // namespace

// Lives on the heap, so the addresses of deadline and text that ICU holds stay valid for as long
// as the state does. The matcher also refers to the compiled pattern, so the expression must
// outlive its Searcher.
struct RegularExpression::Searcher::State {
    const RegularExpression* expression{nullptr};
    std::unique_ptr<icu::RegexMatcher> matcher;
    StartingDeadline deadline;
    // The matcher reads the text in place, so it lives here between searches.
    icu::UnicodeString text;
};

RegularExpression::Searcher::Searcher(const RegularExpression& expression)
    : m_state(std::make_unique<State>()) {
    m_state->expression = &expression;
    UErrorCode status = U_ZERO_ERROR;
    // Made without text, which hasMatch() supplies for each search. If this fails the matcher
    // stays null and hasMatch() answers false.
    m_state->matcher.reset(expression.m_compiled->pattern->matcher(status));
    if (U_FAILURE(status)) {
        m_state->matcher.reset();
        return;
    }
    const double seconds = expression.m_timeLimit;
    m_state->deadline.budget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    m_state->matcher->setMatchCallback(&StartingDeadline::check, &m_state->deadline, status);
    m_state->matcher->setTimeLimit(static_cast<int32_t>(std::min(seconds * 1000.0 * 20 + 10, 2.0e9)), status);
}

RegularExpression::Searcher::~Searcher() = default;

// Overwrites the text, matcher and deadline held in the state, so a Searcher serves one thread at
// a time.
bool RegularExpression::Searcher::hasMatch(std::string_view text) {
    t_timedOut = false;
    if (!m_state->matcher) return false;
    m_state->text = toUnicode(text);
    // The new text must be in place before this, since the reset points the matcher at it and
    // starts again from its beginning. Clearing the end below gives each search its own full
    // budget.
    m_state->matcher->reset(m_state->text);
    m_state->deadline.end.reset();
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_state->matcher->find(status);
    if (found && U_SUCCESS(status)) return true;
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STOPPED_BY_CALLER)
        noteTimeout(m_state->expression->m_pattern);
    return false;
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text) const {
    t_timedOut = false;
    auto unicode = toUnicode(text);
    TimedMatcher matcher(*m_compiled->pattern, unicode, m_timeLimit);
    std::vector<Match> found;
    if (!matcher.get()) return found;
    OffsetMap offsets(text, unicode);
    UErrorCode status = U_ZERO_ERROR;
    while (matcher.find(status))
        found.push_back(currentMatch(*matcher.get(), offsets));
    if (matcher.timedOut()) {
        noteTimeout(m_pattern);
        // After a timeout the list may be incomplete, so what was found is dropped rather than
        // returned as if it were everything.
        found.clear();
    }
    return found;
}

// Walks the template by the engine's rules and throws at the first part it cannot accept.
// replacingMatches() does not call this: with a template the engine rejects, it returns the text
// unchanged, so only a call here gives the reason.
void RegularExpression::checkReplacementTemplate(std::string_view replacementTemplate) const {
    const auto refuse = [&](const std::string& why) {
        throw Error(Error::Code::invalidPattern,
                    "the replacement \"" + std::string(replacementTemplate.substr(0, 200)) + "\" " + why);
    };
    const std::size_t groups = numberOfCaptureGroups();
    // The engine reads as many digits after "$" as the largest group number has.
    std::size_t digitsOfGroups = 1;
    // 9 groups or fewer give 1 digit, 12 groups give 2.
    for (std::size_t count = groups; count >= 10; count /= 10)
        ++digitsOfGroups;
    for (std::size_t at = 0; at < replacementTemplate.size(); ++at) {
        const char c = replacementTemplate[at];
        if (c == '\\') {
            // The character after a backslash is literal, so it is skipped, which is how "\$"
            // passes. refuse() throws, so nothing after it runs.
            if (++at == replacementTemplate.size()) refuse("ends in a \"\\\" that escapes nothing");
            continue;
        }
        if (c != '$') continue;
        const std::string_view rest = replacementTemplate.substr(at + 1);
        if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
            std::size_t group = 0, digits = 0;
            while (digits < rest.size() && digits < digitsOfGroups && rest[digits] >= '0' &&
                   rest[digits] <= '9')
                group = group * 10 + static_cast<std::size_t>(rest[digits++] - '0');
            // "$0" is the whole match and passes even without groups. With 12 groups "$123" is
            // group 12 followed by a plain 3, while "$13" is refused.
            if (group > groups)
                refuse("names group " + std::to_string(group) + ", and the pattern has " +
                       std::to_string(groups));
            // Moves to the last digit; the loop's own step then goes past it.
            at += digits;
            continue;
        }
        if (!rest.empty() && rest.front() == '{') {
            const std::size_t close = rest.find('}');
            if (close == std::string_view::npos) refuse("has a \"${\" without its \"}\"");
            UErrorCode status = U_ZERO_ERROR;
            m_compiled->pattern->groupNumberFromName(toUnicode(rest.substr(1, close - 1)), status);
            if (U_FAILURE(status))
                refuse("names a group \"" + std::string(rest.substr(1, close - 1)) +
                       "\" that the pattern lacks");
            // In "${ab}" close is 3, so this moves 4 places from the "$" to the "}".
            at += close + 1;
            continue;
        }
        refuse("has a \"$\" that names no group; write \"\\$\" for a dollar sign");
    }
}

std::string RegularExpression::replacingMatches(std::string_view text,
                                                std::string_view replacementTemplate) const {
    t_timedOut = false;
    auto unicode = toUnicode(text);
    TimedMatcher matcher(*m_compiled->pattern, unicode, m_timeLimit);
    if (!matcher.get()) return std::string(text);
    // ICU's replaceAll() would stop quietly at the time limit and keep half the replacements, so the
    // loop is ours.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString replacement = toUnicode(replacementTemplate);
    icu::UnicodeString result;
    while (matcher.find(status)) {
        // Appends the text since the previous match and then the filled-in template, so result
        // grows from left to right until appendTail() adds what follows the last match.
        matcher.get()->appendReplacement(result, replacement, status);
        if (U_FAILURE(status)) return std::string(text);
    }
    if (matcher.timedOut()) {
        noteTimeout(m_pattern);
        // result holds only part of the replacements here, so the text goes back unchanged.
        return std::string(text);
    }
    if (U_FAILURE(status)) return std::string(text);
    matcher.get()->appendTail(result);
    return toUTF8(result);
}

} // namespace foundation
