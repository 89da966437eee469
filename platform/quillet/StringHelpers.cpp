#include <quillet/StringHelpers.h>

#include <foundation/Text.h>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace quillet {

namespace {

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Walks the grapheme clusters of UTF-8 text in place (ICU's UTF-8 text reports byte offsets). The
// iterator is made once per thread, as making one reads the break rules each time.
class CharacterBreaks {
public:
    explicit CharacterBreaks(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        m_iterator = iterator();
        if (U_FAILURE(status) || !m_iterator) return;
        m_iterator->setText(m_text, status);
        m_ready = U_SUCCESS(status);
    }
    ~CharacterBreaks() { utext_close(m_text); }
    CharacterBreaks(const CharacterBreaks&) = delete;
    CharacterBreaks& operator=(const CharacterBreaks&) = delete;

    bool isReady() const { return m_ready; }
    // The byte offset after the next character; none at the end.
    std::optional<std::size_t> next() {
        int32_t offset = m_iterator->next();
        if (offset == icu::BreakIterator::DONE) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

private:
    static icu::BreakIterator* iterator() {
        thread_local std::unique_ptr<icu::BreakIterator> shared = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            return U_SUCCESS(status) ? std::move(made) : nullptr;
        }();
        return shared.get();
    }

    UText* m_text{nullptr};
    icu::BreakIterator* m_iterator{nullptr};
    bool m_ready{false};
};

// The byte length of the first `count` characters, or none when the text has no more than `count`.
std::optional<std::size_t> prefixBytes(std::string_view text, std::size_t count) {
    // A character takes at least one byte, so a text of at most `count` bytes always fits.
    if (text.size() <= count) return std::nullopt;
    if (isASCII(text)) return count;
    CharacterBreaks breaks(text);
    if (!breaks.isReady()) return std::nullopt;
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        auto next = breaks.next();
        if (!next) return std::nullopt;
        end = *next;
    }
    if (end >= text.size()) return std::nullopt;
    return end;
}

} // namespace

std::optional<std::string> nonBlank(std::string_view text) {
    return foundation::Text::nonBlank(text);
}

std::string removedPrefix(std::string_view text, std::string_view prefix) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return std::string(text);
}

std::string abreviatingTildeInPath(std::string_view path) {
    return foundation::abbreviatingWithTildeInPath(path);
}

std::string abreviatingTildeInPath(const foundation::URL& url) {
    return foundation::abbreviatingWithTildeInPath(url.path());
}

std::size_t characterCount(std::string_view text) {
    if (isASCII(text)) return text.size();
    CharacterBreaks breaks(text);
    if (!breaks.isReady()) return text.size();
    std::size_t count = 0;
    while (breaks.next())
        ++count;
    return count;
}

std::string reducedStringAtEnd(std::string_view text, std::size_t length) {
    if (length == 0) return {};
    auto fits = prefixBytes(text, length);
    if (!fits) return std::string(text);
    auto kept = prefixBytes(text, length - 1).value_or(*fits);
    return std::string(text.substr(0, kept)) + "\u2026";
}

std::string minPadding(std::string_view text, std::size_t length) {
    std::string padded(text);
    if (text.size() >= length && isASCII(text)) return padded;
    std::size_t count = characterCount(text);
    if (count < length) padded.append(length - count, ' ');
    return padded;
}

} // namespace quillet
