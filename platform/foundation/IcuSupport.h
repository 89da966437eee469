#pragma once

// Private to the framework: conversions between our UTF-8 strings and ICU's UTF-16 ones, and a cache of
// finished formats. Not a public header.

#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace foundation::icu_support {

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// For each UTF-16 unit of the converted text (and one past the end), the byte offset in the UTF-8 text
// where its code point starts. Invalid UTF-8 bytes become U+FFFD, one unit per bad sequence, as ICU does.
class OffsetMap {
public:
    OffsetMap(std::string_view utf8, const icu::UnicodeString& utf16);
    std::size_t byteOffset(int32_t unit) const;

private:
    std::vector<std::size_t> m_offsets;
};

// Finished ICU formats by a key of everything that shaped them. Building a format reads the locale's data
// each time and cloning a finished one does not; tables format a value a row, each through a formatter
// of its own.
template <typename Format> class FormatCache {
public:
    // A copy of the format for `key`, built by `build` (which may fail with null) the first time.
    template <typename Build> std::unique_ptr<Format> make(const std::string& key, Build build) {
        std::lock_guard lock(m_mutex);
        auto found = m_formats.find(key);
        if (found == m_formats.end()) {
            std::unique_ptr<Format> format = build();
            if (!format) return nullptr;
            // Patterns come from settings and files; the bound keeps a long run's cache small.
            if (m_formats.size() >= 64) m_formats.clear();
            found = m_formats.emplace(key, std::move(format)).first;
        }
        return std::unique_ptr<Format>(static_cast<Format*>(found->second->clone()));
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::unique_ptr<Format>> m_formats;
};

} // namespace foundation::icu_support
