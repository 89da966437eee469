#pragma once

#include <foundation/Locale.h>
#include <foundation/Range.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

enum class ComparisonResult { orderedAscending = -1, orderedSame = 0, orderedDescending = 1 };

enum class CompareOptions : unsigned {
    none = 0,
    caseInsensitive = 1 << 0,
    diacriticInsensitive = 1 << 1,
    widthInsensitive = 1 << 2,
    anchored = 1 << 3,
    backwards = 1 << 4,
};

constexpr CompareOptions operator|(CompareOptions a, CompareOptions b) {
    return static_cast<CompareOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(CompareOptions set, CompareOptions option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

// Comparison and search of UTF-8 text with no locale, by code point after folding: canonical
// decomposition always (so "é" and "e" + U+0301 are one text), then, as the options ask, full case folding,
// removal of combining marks and folding of full- and half-width forms to their plain ones. Ranges are byte
// ranges of the original text and always cover whole code points.
class Text {
public:
    static ComparisonResult compare(std::string_view a, std::string_view b,
                                    CompareOptions options = CompareOptions::none);
    static bool equals(std::string_view a, std::string_view b, CompareOptions options) {
        return compare(a, b, options) == ComparisonResult::orderedSame;
    }

    // The first (or with `backwards` the last) occurrence of `needle` in `text`, searched from byte
    // `from`; `anchored` requires it at the start (or, backwards, at the end). An empty needle is not found.
    static std::optional<Range> range(std::string_view text, std::string_view needle,
                                      CompareOptions options = CompareOptions::none, std::size_t from = 0);
    static bool contains(std::string_view text, std::string_view needle,
                         CompareOptions options = CompareOptions::none) {
        return range(text, needle, options).has_value();
    }

    // Order for names shown to people: by the locale's collation, numbers by value ("File 2" < "File 10"),
    // case only breaking ties.
    static ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b,
                                                     const Locale& locale = Locale::current());

    static std::string lowercased(std::string_view text);
    static std::string uppercased(std::string_view text);
    // Each word's first letter in upper case and its other letters in lower case ("hELLO wORLD" gives
    // "Hello World").
    static std::string capitalized(std::string_view text);
    // Removes white space (and line ends) from both ends.
    static std::string trimmingWhitespace(std::string_view text);
    // None for empty or blank text.
    static std::optional<std::string> nonBlank(std::string_view text);
};

} // namespace foundation
