/*
 * Finds character and word boundaries in UTF-8 text as byte offsets, with ICU's root-locale break
 * rules. Each function checks or clamps the offset, wraps the text in a short-lived Breaks, and
 * asks it for the boundaries around the offset. Breaks binds the text to an iterator cached per
 * thread and unit, so two of them with the same unit must not be in use at once on a thread. If no
 * iterator can be had, each function returns a simple fallback.
 */
#include <foundation/TextBoundaries.h>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace foundation {

namespace {

enum class Unit { character, word };

// An ICU break iterator over UTF-8 text, whose indexes are then the text's byte offsets. The iterators
// are made once a thread: building one reads the rules each time.
class Breaks {
public:
    Breaks(std::string_view text, Unit unit) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU reads the caller's bytes in place, so the text has to stay alive as long as this
        // object.
        m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        thread_local std::unique_ptr<icu::BreakIterator> characters;
        thread_local std::unique_ptr<icu::BreakIterator> words;
        auto& cached = unit == Unit::character ? characters : words;
        if (!cached) {
            UErrorCode made = U_ZERO_ERROR;
            cached.reset(unit == Unit::character
                             ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), made)
                             : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), made));
            // A failed iterator is not cached, so the next use tries again.
            if (U_FAILURE(made)) cached.reset();
        }
        m_iterator = cached.get();
        if (m_iterator && m_text && U_SUCCESS(status)) {
            m_iterator->setText(m_text, status);
            if (U_FAILURE(status)) m_iterator = nullptr;
        } else {
            m_iterator = nullptr;
        }
    }
    ~Breaks() {
        // Only the text handle is owned; the iterator belongs to the thread's cache.
        if (m_text) utext_close(m_text);
    }
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;

    icu::BreakIterator* operator->() const { return m_iterator; }
    explicit operator bool() const { return m_iterator != nullptr; }

private:
    UText* m_text{nullptr};
    icu::BreakIterator* m_iterator{nullptr};
};

// Whether the segment that ends at the iterator's current boundary is a word (letters, numbers, ideographs).
bool endsWord(const Breaks& breaks) {
    return breaks->getRuleStatus() != UBRK_WORD_NONE;
}

} // namespace

std::size_t TextBoundaries::nextCharacter(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    Breaks breaks(text, Unit::character);
    if (!breaks) return offset + 1;
    // Gives the first boundary strictly after the offset, so a letter and its combining marks are
    // passed as one: "e" plus U+0301 goes from 0 to 3.
    int32_t next = breaks->following(static_cast<int32_t>(offset));
    return next == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(next);
}

std::size_t TextBoundaries::previousCharacter(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    if (offset == 0) return 0;
    Breaks breaks(text, Unit::character);
    if (!breaks) return offset - 1;
    int32_t previous = breaks->preceding(static_cast<int32_t>(offset));
    return previous == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(previous);
}

std::size_t TextBoundaries::nextWordEnd(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    Breaks breaks(text, Unit::word);
    if (!breaks) return text.size();
    // Spaces and punctuation are segments too and are stepped over. In "one, two" from 3, the
    // boundaries 4 and 5 end no word, and 8 is returned.
    for (int32_t boundary = breaks->following(static_cast<int32_t>(offset));
         boundary != icu::BreakIterator::DONE; boundary = breaks->next()) {
        if (endsWord(breaks)) return static_cast<std::size_t>(boundary);
    }
    return text.size();
}

std::size_t TextBoundaries::previousWordStart(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    if (offset == 0) return 0;
    Breaks breaks(text, Unit::word);
    if (!breaks) return 0;
    // In "one, two" from 5, the segments starting at 4 (the space) and 3 (the comma) are passed
    // and 0 is returned. From inside a word, such as 7, the first try gives that word's own start,
    // 5.
    for (int32_t start = breaks->preceding(static_cast<int32_t>(offset));
         start != icu::BreakIterator::DONE;) {
        // The status belongs to the boundary that ends a segment: step to this segment's end to read it.
        breaks->following(start);
        if (endsWord(breaks)) return static_cast<std::size_t>(start);
        start = breaks->preceding(start);
    }
    return 0;
}

Range TextBoundaries::wordRange(std::string_view text, std::size_t offset) {
    if (text.empty()) return {0, 0};
    offset = std::min(offset, text.size());
    Breaks breaks(text, Unit::word);
    if (!breaks) return {0, text.size()};
    // At the end, the segment before it; otherwise the segment that starts at or before the offset.
    int32_t end = offset == text.size() ? static_cast<int32_t>(text.size())
                                        : breaks->following(static_cast<int32_t>(offset));
    if (end == icu::BreakIterator::DONE) end = static_cast<int32_t>(text.size());
    // In "one two", offset 3 gives the space, {3, 1}, and offset 7, the end, gives the last word,
    // {4, 3}.
    int32_t start = breaks->preceding(end);
    if (start == icu::BreakIterator::DONE) start = 0;
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

} // namespace foundation
