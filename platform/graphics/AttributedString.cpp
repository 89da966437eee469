/*
 * Keeps UTF-8 text together with attribute runs over byte ranges, and edits the two in step. Text
 * is repaired when it enters through the constructor, so later code can find character starts by
 * looking at continuation bits alone. An attribute change widens its range to whole characters,
 * splits runs at both ends, rewrites the runs inside and then normalizes. Measuring is handed to
 * TextLayout.
 */
#include "graphics/AttributedString.h"

#include "graphics/TextLayout_p.h"

#include <algorithm>

namespace graphics {

namespace {

// Length of the valid UTF-8 sequence starting at `index`, or 0 when the byte there starts none.
std::size_t sequenceLength(std::string_view text, std::size_t index) {
    // Plain char may be signed, which would make bytes from 0x80 up negative in the comparisons
    // below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(index);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // The smallest code point that needs this length. A lower result is an overlong form and is
    // refused: C0 AF decodes to 0x2F, below 0x80, so it returns 0.
    unsigned min = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (index + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(index + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(index + i) & 0x3F);
    }
    // Surrogate halves and values above 0x10FFFF have the right bit pattern but are not valid in
    // UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// After a bad byte the scan moves on by one byte only, so a valid character right behind it
// survives. A text ending in the cut sequence E2 82 gets two U+FFFD, one for each byte.
std::string repairedUTF8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            ++i;
        } else {
            result.append(text.substr(i, length));
            i += length;
        }
    }
    return result;
}

} // namespace

// Fields merge one by one. The value none for the line styles and 0 for kern count as unset, so
// merging cannot switch an underline off or reset kerning; setAttributes() can, since it replaces
// the whole set.
TextAttributes TextAttributes::merged(const TextAttributes& other) const {
    TextAttributes result = *this;
    if (other.font) result.font = other.font;
    if (other.foregroundColor) result.foregroundColor = other.foregroundColor;
    if (other.backgroundColor) result.backgroundColor = other.backgroundColor;
    if (other.paragraphStyle) result.paragraphStyle = other.paragraphStyle;
    if (other.underline != UnderlineStyle::none) result.underline = other.underline;
    if (other.strikethrough != UnderlineStyle::none) result.strikethrough = other.strikethrough;
    if (other.link) result.link = other.link;
    if (other.kern != 0) result.kern = other.kern;
    return result;
}

Font TextAttributes::defaultFont() {
    return Font::systemFont(12);
}

AttributedString::AttributedString(std::string_view text, const TextAttributes& attributes)
    : m_text(repairedUTF8(text)) {
    // Empty text gets no run, so the attributes passed with it are dropped.
    if (!m_text.empty()) m_runs.push_back({{0, m_text.size()}, attributes});
}

TextAttributes AttributedString::attributes(std::size_t index, TextRange* effectiveRange) const {
    for (const Run& run : m_runs) {
        if (index >= run.range.location && index < run.range.end()) {
            if (effectiveRange) *effectiveRange = run.range;
            return run.attributes;
        }
    }
    // An index at or past the end gets default attributes and an empty range at the end of the
    // text.
    if (effectiveRange) *effectiveRange = {m_text.size(), 0};
    return {};
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte; an index past the end becomes
// the text's length.
std::size_t AttributedString::characterStart(std::size_t index) const {
    index = std::min(index, m_text.size());
    while (index > 0 && index < m_text.size() && (static_cast<unsigned char>(m_text[index]) & 0xC0) == 0x80)
        --index;
    return index;
}

std::pair<std::size_t, std::size_t> AttributedString::characterRange(TextRange range) const {
    std::size_t start = characterStart(range.location);
    // The length is compared with the bytes remaining before location and length are added, so a
    // huge length meaning "to the end" cannot overflow the sum.
    std::size_t end = range.length > m_text.size() - std::min(range.location, m_text.size())
                          ? m_text.size()
                          : std::min(range.end(), m_text.size());
    // An end inside a character moves forward past it. For a two-byte character at 0, the range
    // {1, 1} becomes bytes 0 to 2.
    while (end < m_text.size() && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80)
        ++end;
    return {start, end};
}

// Cuts the run that strictly contains the index into two with equal attributes. An index on a run
// boundary or at either end of the text changes nothing.
void AttributedString::splitAt(std::size_t index) {
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        if (index > run.range.location && index < run.range.end()) {
            // The tail is built before the head is shortened, because its length comes from the
            // run's old end. The insertion invalidates the run reference, so the function returns
            // straight after it.
            Run tail{{index, run.range.end() - index}, run.attributes};
            run.range.length = index - run.range.location;
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return;
        }
    }
}

void AttributedString::setAttributes(const TextAttributes& attrs, TextRange range) {
    auto [start, end] = characterRange(range);
    if (start >= end) return;
    // After both cuts each run lies wholly inside or wholly outside the range, which is what the
    // containment test in the loop relies on.
    splitAt(start);
    splitAt(end);
    for (Run& run : m_runs) {
        if (run.range.location >= start && run.range.end() <= end) run.attributes = attrs;
    }
    normalizeRuns();
}

void AttributedString::addAttributes(const TextAttributes& attrs, TextRange range) {
    auto [start, end] = characterRange(range);
    if (start >= end) return;
    splitAt(start);
    splitAt(end);
    for (Run& run : m_runs) {
        if (run.range.location >= start && run.range.end() <= end)
            run.attributes = run.attributes.merged(attrs);
    }
    normalizeRuns();
}

void AttributedString::append(const AttributedString& other) {
    // Taken before the text grows: the appended runs shift by the old length.
    std::size_t offset = m_text.size();
    m_text += other.m_text;
    for (Run run : other.m_runs) {
        run.range.location += offset;
        m_runs.push_back(run);
    }
    normalizeRuns();
}

AttributedString AttributedString::substring(TextRange range) const {
    auto [start, end] = characterRange(range);
    AttributedString result;
    if (start >= end) return result;
    result.m_text = m_text.substr(start, end - start);
    for (const Run& run : m_runs) {
        std::size_t a = std::max(run.range.location, start);
        std::size_t b = std::min(run.range.end(), end);
        // Each overlap is rebased to the new text: a run over bytes 2 to 6 cut by the range 4 to 8
        // becomes {0, 2}. Neighbours still differ, so no normalizing is needed.
        if (a < b) result.m_runs.push_back({{a - start, b - a}, run.attributes});
    }
    return result;
}

ParagraphStyle AttributedString::paragraphStyle() const {
    if (m_runs.empty() || !m_runs.front().attributes.paragraphStyle) return ParagraphStyle::defaultStyle();
    return *m_runs.front().attributes.paragraphStyle;
}

// Restores the rule that neighbouring runs differ, which the defaulted equality also depends on:
// without it, equal text cut at different places would compare unequal. It expects the runs in
// text order.
void AttributedString::normalizeRuns() {
    std::vector<Run> merged;
    for (const Run& run : m_runs) {
        if (run.range.length == 0) continue;
        if (!merged.empty() && merged.back().attributes == run.attributes &&
            merged.back().range.end() == run.range.location)
            merged.back().range.length += run.range.length;
        else
            merged.push_back(run);
    }
    m_runs = std::move(merged);
}

Rect AttributedString::boundingRect(Size size, DrawingOptions options) const {
    return TextLayout::measure(*this, size, options);
}

Size AttributedString::size() const {
    return TextLayout::naturalSize(*this);
}

} // namespace graphics
