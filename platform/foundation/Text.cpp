/*
 * Compares, searches, changes the case of and trims UTF-8 text. Plain comparing and searching both
 * fold their input into a list of code points, each carrying the byte range it came from;
 * comparing looks only at the code points, and searching uses the ranges to report a match in the
 * original bytes. Locale-aware comparison goes through ICU collators in a cache shared by all
 * threads, and falls back to the folded, case-insensitive comparison when a collator is missing or
 * fails. The case and trimming functions work on ICU strings and do not use the folding.
 */
#include <foundation/Text.h>

#include <foundation/IcuSupport.h>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace foundation {

using icu_support::toUnicode;
using icu_support::toUTF8;

namespace {

// One folded code point and the byte range of the original code point it came from.
struct FoldedChar {
    UChar32 c;
    std::size_t start;
    std::size_t end;
};

// Folds one code point into zero or more parts. The order matters: width forms are replaced first
// so that their plain form is then decomposed, and case is folded on the result. With diacritics
// ignored, "é" becomes "e" and U+0301, and only "e" is kept.
void appendFolded(UChar32 c, CompareOptions options, std::size_t start, std::size_t end,
                  std::vector<FoldedChar>& out) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString piece(c);
    if (hasOption(options, CompareOptions::widthInsensitive)) {
        auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString decomposition;
        // Only full- and half-width forms take the compatibility decomposition; other
        // compatibility characters, such as a superscript two, stay distinct.
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && U_SUCCESS(status) &&
            nfkc->getDecomposition(c, decomposition))
            piece = decomposition;
    }
    if (U_SUCCESS(status)) {
        icu::UnicodeString decomposed = nfd->normalize(piece, status);
        if (U_SUCCESS(status)) piece = decomposed;
    }
    if (hasOption(options, CompareOptions::caseInsensitive)) piece.foldCase(U_FOLD_CASE_DEFAULT);
    for (int32_t i = 0; i < piece.length();) {
        UChar32 part = piece.char32At(i);
        i += U16_LENGTH(part);
        if (hasOption(options, CompareOptions::diacriticInsensitive) &&
            u_charType(part) == U_NON_SPACING_MARK)
            continue;
        out.push_back({part, start, end});
    }
}

std::vector<FoldedChar> fold(std::string_view text, CompareOptions options) {
    std::vector<FoldedChar> out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        // Moves i past one code point and yields U+FFFD for malformed bytes, so broken input still
        // gets an entry with its byte range.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        // Plain ASCII needs no normalizer; the common case stays fast.
        if (c < 0x80) {
            if (hasOption(options, CompareOptions::caseInsensitive) && c >= 'A' && c <= 'Z') c += 'a' - 'A';
            out.push_back({c, static_cast<std::size_t>(start), static_cast<std::size_t>(i)});
            continue;
        }
        appendFolded(c, options, static_cast<std::size_t>(start), static_cast<std::size_t>(i), out);
    }
    return out;
}

bool matchesAt(const std::vector<FoldedChar>& text, const std::vector<FoldedChar>& needle, std::size_t at) {
    if (at + needle.size() > text.size()) return false;
    for (std::size_t k = 0; k < needle.size(); ++k)
        if (text[at + k].c != needle[k].c) return false;
    return true;
}

// A match must begin and end on whole original code points: a needle "s" does not match half of a "ß"
// folded to "ss".
bool onBoundaries(const std::vector<FoldedChar>& text, std::size_t at, std::size_t count) {
    // Parts with the same start come from one code point. For "ß" folded to two "s" entries, a
    // needle "s" fails here at the second and below at the first. The count must be at least 1, or
    // the last index would wrap; range() turns away empty needles first.
    if (at > 0 && text[at - 1].start == text[at].start) return false;
    std::size_t last = at + count - 1;
    if (last + 1 >= text.size()) return true;
    // Nor may it stop before a combining mark that belongs to its last letter.
    return text[last + 1].start != text[last].start && u_getCombiningClass(text[last + 1].c) == 0;
}

// Marks dropped by the folding still belong to the letter before them, so a match takes them along.
std::size_t afterCombiningMarks(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = static_cast<int32_t>(offset);
    while (i < length) {
        int32_t next = i;
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, next, length, c);
        // For "e" followed by U+0301, the folded match for "e" ends at byte 1, and this loop moves
        // the end to 3.
        if (u_charType(c) != U_NON_SPACING_MARK) break;
        i = next;
    }
    return static_cast<std::size_t>(i);
}

// Holds one collator per locale identifier, made on first use. The mutex guards the map and is
// also held while a collator compares, so these comparisons run one at a time.
struct CollatorCache {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<icu::Collator>> collators;
};

ComparisonResult fromOrder(int order) {
    return order < 0   ? ComparisonResult::orderedAscending
           : order > 0 ? ComparisonResult::orderedDescending
                       : ComparisonResult::orderedSame;
}

} // namespace

ComparisonResult Text::compare(std::string_view a, std::string_view b, CompareOptions options) {
    auto left = fold(a, options);
    auto right = fold(b, options);
    std::size_t count = std::min(left.size(), right.size());
    // The first differing code point decides by its value; if there is none, the shorter list
    // comes first, so "ab" sorts before "abc".
    for (std::size_t i = 0; i < count; ++i)
        if (left[i].c != right[i].c)
            return left[i].c < right[i].c ? ComparisonResult::orderedAscending
                                          : ComparisonResult::orderedDescending;
    return fromOrder(left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0);
}

std::optional<Range> Text::range(std::string_view text, std::string_view needle, CompareOptions options,
                                 std::size_t from) {
    if (from > text.size()) return std::nullopt;
    auto folded = fold(text.substr(from), options);
    auto wanted = fold(needle, options);
    // The length check also keeps the subtraction for lastStart from wrapping below zero.
    if (wanted.empty() || wanted.size() > folded.size()) return std::nullopt;
    auto found = [&](std::size_t at) -> std::optional<Range> {
        if (!matchesAt(folded, wanted, at) || !onBoundaries(folded, at, wanted.size())) return std::nullopt;
        std::size_t start = folded[at].start;
        std::size_t end = folded[at + wanted.size() - 1].end;
        if (hasOption(options, CompareOptions::diacriticInsensitive))
            end = afterCombiningMarks(text.substr(from), end);
        // The folding saw only the text after `from`, so its offsets are shifted back. Searching
        // "abc abc" for "abc" from 4 matches bytes 0 to 3 of the rest and returns offset 4, length
        // 3.
        return Range{from + start, end - start};
    };
    std::size_t lastStart = folded.size() - wanted.size();
    if (hasOption(options, CompareOptions::backwards)) {
        if (hasOption(options, CompareOptions::anchored)) return found(lastStart);
        // The index is unsigned, so it is tested before the decrement: position 0 is still tried
        // and then the loop ends. With lastStart 2, it tries 2, 1 and 0.
        for (std::size_t at = lastStart + 1; at-- > 0;)
            if (auto match = found(at)) return match;
        return std::nullopt;
    }
    if (hasOption(options, CompareOptions::anchored)) return found(0);
    for (std::size_t at = 0; at <= lastStart; ++at)
        if (auto match = found(at)) return match;
    return std::nullopt;
}

ComparisonResult Text::localizedStandardCompare(std::string_view a, std::string_view b,
                                                const Locale& locale) {
    static CollatorCache cache;
    std::lock_guard lock(cache.mutex);
    auto& collator = cache.collators[locale.identifier];
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale(locale.identifier.c_str()), status));
        if (U_FAILURE(status) || !collator) {
            // ICU calls do nothing when handed a status that already holds a failure, so it is
            // cleared before the root collator is tried. That collator is then kept under the
            // requested locale's identifier.
            status = U_ZERO_ERROR;
            collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        // The slot stays empty, so the next call for this locale tries again.
        if (!collator) return compare(a, b, CompareOptions::caseInsensitive);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        collator->setStrength(icu::Collator::TERTIARY);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return compare(a, b, CompareOptions::caseInsensitive);
    return fromOrder(order);
}

// The root locale keeps the result the same whatever the user's language: "I" becomes "i" even for
// Turkish.
std::string Text::lowercased(std::string_view text) {
    return toUTF8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string Text::uppercased(std::string_view text) {
    return toUTF8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string Text::capitalized(std::string_view text) {
    // With no break iterator given, ICU splits at word boundaries, as the platform's capitalization does.
    return toUTF8(toUnicode(text).toTitle(nullptr, icu::Locale::getRoot()));
}

std::string Text::trimmingWhitespace(std::string_view text) {
    icu::UnicodeString value = toUnicode(text);
    int32_t start = 0;
    int32_t end = value.length();
    while (start < end && u_isUWhiteSpace(value.char32At(start)))
        start += U16_LENGTH(value.char32At(start));
    while (end > start) {
        int32_t previous = value.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(value.char32At(previous))) break;
        end = previous;
    }
    return toUTF8(icu::UnicodeString(value, start, end - start));
}

std::optional<std::string> Text::nonBlank(std::string_view text) {
    if (trimmingWhitespace(text).empty()) return std::nullopt;
    // The text comes back untrimmed: " a " keeps its spaces.
    return std::string(text);
}

} // namespace foundation
