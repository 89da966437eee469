#pragma once

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/ParagraphStyle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace graphics {

// A run of bytes in the UTF-8 text: [location, location + length).
struct TextRange {
    std::size_t location{0};
    std::size_t length{0};

    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

enum class UnderlineStyle { none, single, thick, dbl };

// The attributes of one run. An absent font draws the default (system font, 12 points, like the
// platform's text without attributes); an absent colour draws black.
struct TextAttributes {
    std::optional<Font> font{};
    std::optional<Color> foregroundColor{};
    std::optional<Color> backgroundColor{};
    std::optional<ParagraphStyle> paragraphStyle{};
    UnderlineStyle underline{UnderlineStyle::none};
    UnderlineStyle strikethrough{UnderlineStyle::none};
    std::optional<std::string> link{};
    double kern{0};

    // Fields set in `other` replace those here.
    TextAttributes merged(const TextAttributes& other) const;
    bool operator==(const TextAttributes&) const = default;

    static Font defaultFont();
};

// Options of the string measuring and drawing calls, the platform's bit values.
enum class DrawingOptions : unsigned {
    none = 0,
    usesLineFragmentOrigin = 1u << 0,
    usesFontLeading = 1u << 1,
    usesDeviceMetrics = 1u << 3,
    truncatesLastVisibleLine = 1u << 5,
};
constexpr DrawingOptions operator|(DrawingOptions a, DrawingOptions b) {
    return static_cast<DrawingOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(DrawingOptions set, DrawingOptions option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}
constexpr DrawingOptions drawingOptions(unsigned raw) {
    return static_cast<DrawingOptions>(raw);
}

// Text with attributes over byte ranges. Text that is not valid UTF-8 (tag values, file names) is
// repaired on the way in: each invalid byte becomes U+FFFD, so ranges always fall on characters.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string_view text, const TextAttributes& attributes = {});

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.empty(); }
    // The runs, in order, covering the whole text without gaps; neighbours differ.
    const std::vector<Run>& runs() const { return m_runs; }

    // The attributes at a byte index, and the run they hold over.
    TextAttributes attributes(std::size_t index, TextRange* effectiveRange = nullptr) const;
    // Ranges are clipped to the text and widened to whole characters.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void setAttributes(const TextAttributes& attributes) { setAttributes(attributes, {0, length()}); }
    void addAttributes(const TextAttributes& attributes) { addAttributes(attributes, {0, length()}); }
    void append(const AttributedString& other);
    AttributedString substring(TextRange range) const;

    // The paragraph style of the first character, which the layout applies to the whole text.
    ParagraphStyle paragraphStyle() const;

    // The platform's string measuring: with usesLineFragmentOrigin the text is laid out in lines within
    // `size` (a width or height of 0 or less means no limit; only whole lines that fit the height count,
    // and at least one line), origin at (0, 0); without it the text is one line whose rectangle starts
    // at the baseline (its y is the descender). Widths are those of the longest line.
    Rect boundingRect(Size size, DrawingOptions options) const;
    // One unwrapped layout: the longest paragraph's width and every paragraph's height.
    Size size() const;

    bool operator==(const AttributedString&) const = default;

private:
    void normalizeRuns();
    std::size_t characterStart(std::size_t index) const;
    std::pair<std::size_t, std::size_t> characterRange(TextRange range) const;
    void splitAt(std::size_t index);

    std::string m_text;
    std::vector<Run> m_runs;
};

} // namespace graphics
