/*
 * Writes an attributed string as an RTF document in one pass over its runs. RTF wants its font and
 * colour tables ahead of the text, but they are complete only after the last run, so the body
 * grows in a string of its own and is joined to the header and tables at the end. Runs name table
 * entries by position, so an entry must keep its place once its index has been written.
 */
#include "graphics/RichText.h"

#include "graphics/UTF8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace graphics {

namespace {

// \uN takes a signed 16-bit number; "?" is the stand-in a reader without Unicode shows (\uc1).
void appendUnicodeEscape(std::string& out, char16_t unit) {
    out += "\\u";
    // The cast turns units from 0x8000 up into negative numbers: U+FFFD, 65533, goes out as -3.
    out += std::to_string(static_cast<int16_t>(unit));
    out += '?';
}

// The walk ends only because each decoded length moves it forward, so a length of 0 must not
// occur.
void appendEscapedText(std::string& out, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // The string repairs invalid UTF-8 on the way in, but a stray byte still becomes U+FFFD here rather
        // than stopping the writer.
        auto [c, length] = decodeUTF8(text, at);
        at += length;
        // These three lie within the printable range as well, so they have to be caught before it
        // or they would go out bare.
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\par\n";
        } else if (c == '\t') {
            // The space ends the control word and is swallowed by the reader; without it, letters
            // after the tab would join the word.
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF) {
            char32_t v = c - 0x10000;
            appendUnicodeEscape(out, static_cast<char16_t>(0xD800 + (v >> 10)));
            appendUnicodeEscape(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else if (c != 0) {
            // Other control characters, such as a carriage return, come this way too; only NUL is
            // dropped.
            appendUnicodeEscape(out, static_cast<char16_t>(c));
        }
    }
}

// A font table name can only end at ";": names are ours, but keep them to what cannot break the table.
std::string tableName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ';' && c != '\\' && c != '{' && c != '}') out += c;
    return out;
}

// Clamping first holds the result within 0 to 255; 0.5 gives 127.5 and rounds to 128.
int component(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// Colours are compared after rounding, so nearly equal ones can share an entry. Alpha takes no
// part, as the table holds only red, green and blue.
struct ColorKey {
    int red, green, blue;
    bool operator==(const ColorKey&) const = default;
};

ColorKey keyOf(const Color& color) {
    return {component(color.red), component(color.green), component(color.blue)};
}

// Returns the place of an equal entry, or appends the value and returns its new place. It never
// moves existing entries, which keeps indexes already written valid.
template <class T> std::size_t indexIn(std::vector<T>& table, const T& value) {
    auto found = std::find(table.begin(), table.end(), value);
    if (found != table.end()) return static_cast<std::size_t>(found - table.begin());
    table.push_back(value);
    return table.size() - 1;
}

const char* pitchFamily(const Font& font) {
    return font.isFixedPitch() ? "\\fmodern" : "\\fswiss";
}

const char* alignmentWord(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::right:
        return "\\qr";
    case TextAlignment::center:
        return "\\qc";
    case TextAlignment::justified:
        return "\\qj";
    case TextAlignment::left:
    case TextAlignment::natural:
        return "\\ql";
    }
    return "\\ql";
}

} // namespace

std::string rtfDocument(const AttributedString& string) {
    std::vector<Font> fonts;
    std::vector<std::string> fontNames;
    std::vector<ColorKey> colors;
    std::string body;
    std::optional<TextAlignment> paragraphAlignment;

    for (const auto& run : string.runs()) {
        const TextAttributes& attributes = run.attributes;
        const Font font = attributes.font.value_or(TextAttributes::defaultFont());
        const std::size_t fontIndex = indexIn(fontNames, font.fontName());
        // The index equals the size of fonts just when the name is new, which keeps both vectors
        // in step. Sizes do not make new entries; each run states its own.
        if (fontIndex == fonts.size()) fonts.push_back(font);

        // Each run states every attribute it has, inside its own group, so that none leaks into the next.
        body += "{\\f" + std::to_string(fontIndex);
        // RTF counts font sizes in half points: 12.5 points becomes \fs25.
        body += "\\fs" + std::to_string(static_cast<long>(std::lround(font.pointSize * 2)));
        if (font.isBold()) body += "\\b";
        if (font.italic) body += "\\i";
        // Colour 0 is the reader's default; the table's own entries start at 1.
        if (attributes.foregroundColor)
            body += "\\cf" + std::to_string(indexIn(colors, keyOf(*attributes.foregroundColor)) + 1);
        if (attributes.backgroundColor)
            body += "\\cb" + std::to_string(indexIn(colors, keyOf(*attributes.backgroundColor)) + 1);
        if (attributes.underline != UnderlineStyle::none) body += "\\ul";
        if (attributes.strikethrough != UnderlineStyle::none) body += "\\strike";
        // Ends the last control word; without it, text that begins with a digit would be read as
        // part of its number.
        body += ' ';
        appendEscapedText(body,
                          std::string_view(string.string()).substr(run.range.location, run.range.length));
        body += '}';
        // The first run with a paragraph style decides for the whole document, since the alignment
        // word is written once, ahead of the body.
        if (!paragraphAlignment && attributes.paragraphStyle)
            paragraphAlignment = attributes.paragraphStyle->alignment;
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    // \deff0 refers to font 0, so the table needs an entry even when the string has no runs.
    if (fonts.empty()) fonts.push_back(TextAttributes::defaultFont());
    for (std::size_t i = 0; i < fonts.size(); ++i)
        out += "{\\f" + std::to_string(i) + pitchFamily(fonts[i]) + "\\fcharset0 " +
               tableName(fonts[i].fontName()) + ";}";
    // The lone semicolon is the empty entry 0; without it each colour index in the body would
    // point one entry too far.
    out += "}\n{\\colortbl;";
    for (const auto& color : colors)
        out += "\\red" + std::to_string(color.red) + "\\green" + std::to_string(color.green) + "\\blue" +
               std::to_string(color.blue) + ';';
    out += "}\n\\pard";
    out += alignmentWord(paragraphAlignment.value_or(TextAlignment::natural));
    out += '\n';
    out += body;
    out += "\n}\n";
    return out;
}

} // namespace graphics
