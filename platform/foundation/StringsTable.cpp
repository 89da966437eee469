/*
 * Turns the text of a strings table into a map of keys and values, and answers lookups from that
 * map. Parsing walks the text with a cursor and a line counter and writes straight into the new
 * table's entries and warnings. For each entry the run loop notes where it began, tries to parse
 * it, and on failure goes back to that spot and skips ahead, so one bad entry does not stop the
 * rest. A failing step fills in a shared reason string and returns nothing, and the loop turns
 * that reason into the warning.
 */
#include <foundation/StringsTable.h>

#include <cstdint>

namespace foundation {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {
        // A UTF-8 byte order mark is stepped over, since it would otherwise be read as the start
        // of the first entry and make that entry fail.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
    }

    void run(StringsTable::Entries& entries, std::vector<std::string>& warnings) {
        while (skipSpaceAndComments()) {
            std::size_t line = m_line;
            std::size_t start = m_pos;
            std::string reason;
            if (auto entry = parseEntry(reason)) {
                entries[std::move(entry->first)] = std::move(entry->second);
            } else {
                warnings.push_back("line " + std::to_string(line) + ": " + reason);
                // Back to where the entry began, so that a missing ';' costs only its own line.
                m_pos = start;
                // The line count goes back together with the position; otherwise line ends inside
                // the failed entry would be counted twice and later warnings would give too high a
                // number.
                m_line = line;
                // The entry starts at a character that is not a blank, and this consumes at least
                // that one, so the loop makes progress on any input.
                recover();
            }
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }
    // Must not be called at the end of the text. The line count is kept here, so code that skips
    // text has to go through this.
    void advance() {
        if (m_text[m_pos] == '\n') ++m_line;
        ++m_pos;
    }

    // False at the end of the text.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (m_text.substr(m_pos, 2) == "//") {
                while (!atEnd() && peek() != '\n')
                    advance();
            } else if (m_text.substr(m_pos, 2) == "/*") {
                advance();
                advance();
                while (!atEnd() && m_text.substr(m_pos, 2) != "*/")
                    advance();
                if (atEnd()) return false;
                advance();
                advance();
            } else {
                return true;
            }
        }
        return false;
    }

    // Only blanks and comments may separate the parts of an entry, and they stay on its lines.
    void skipInline() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (m_text.substr(m_pos, 2) == "/*") {
                advance();
                advance();
                while (!atEnd() && m_text.substr(m_pos, 2) != "*/")
                    advance();
                if (!atEnd()) {
                    advance();
                    advance();
                }
            } else {
                return;
            }
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits reach at most 0xFFFF, so three bytes are enough. For example 0xE9 gives 0xC3
    // 0xA9, and 0x20AC gives 0xE2 0x82 0xAC.
    static void appendUTF8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Reads from the opening quote to just past the closing one and returns the unescaped text. On
    // failure the position stays where the trouble was found; run() resets it.
    std::optional<std::string> parseQuoted(std::string& reason) {
        if (atEnd() || peek() != '"') {
            reason = "expected a quoted string";
            return std::nullopt;
        }
        advance();
        std::string out;
        while (!atEnd()) {
            char c = peek();
            if (c == '"') {
                advance();
                return out;
            }
            if (c == '\n') {
                reason = "line end inside a string";
                return std::nullopt;
            }
            advance();
            if (c != '\\') {
                // Multi-byte UTF-8 passes through whole, because its bytes are all 0x80 or above
                // and cannot look like a quote or a backslash.
                out += c;
                continue;
            }
            if (atEnd()) break;
            char e = peek();
            advance();
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\'':
                out += '\'';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'U':
            case 'u': {
                std::uint32_t value = 0;
                // Exactly four digits are taken, each multiplying the value so far by 16: "00e9"
                // goes 0, 0, 14, 233. A fifth digit would be ordinary text.
                for (int k = 0; k < 4; ++k) {
                    int digit = atEnd() ? -1 : hexValue(peek());
                    if (digit < 0) {
                        reason = "bad \\U escape";
                        return std::nullopt;
                    }
                    value = value * 16 + static_cast<std::uint32_t>(digit);
                    advance();
                }
                // A lone surrogate would make invalid UTF-8.
                appendUTF8(out, value >= 0xD800 && value <= 0xDFFF ? 0xFFFD : value);
                break;
            }
            default:
                reason = std::string("unknown escape \\") + e;
                return std::nullopt;
            }
        }
        reason = "unterminated string";
        return std::nullopt;
    }

    std::optional<std::pair<std::string, std::string>> parseEntry(std::string& reason) {
        auto key = parseQuoted(reason);
        if (!key) return std::nullopt;
        skipInline();
        if (atEnd() || peek() != '=') {
            reason = "expected '=' after key \"" + *key + "\"";
            return std::nullopt;
        }
        advance();
        skipInline();
        auto value = parseQuoted(reason);
        if (!value) return std::nullopt;
        skipInline();
        if (atEnd() || peek() != ';') {
            reason = "expected ';' after the value of \"" + *key + "\"";
            return std::nullopt;
        }
        advance();
        return std::make_pair(std::move(*key), std::move(*value));
    }

    // Skips a broken entry from its start: to just after the next ';' or past the line end, whichever is
    // first.
    void recover() {
        while (!atEnd()) {
            char c = peek();
            advance();
            if (c == ';' || c == '\n') return;
        }
    }

    std::string_view m_text;
    std::size_t m_pos{0};
    std::size_t m_line{1};
};

} // namespace

StringsTable StringsTable::parse(std::string_view text) {
    StringsTable table;
    Parser(text).run(table.m_entries, table.m_warnings);
    return table;
}

std::optional<std::string> StringsTable::lookup(std::string_view key) const {
    // The map's transparent comparator lets the view be searched for without building a string. A
    // key with an empty value is found and gives an empty string, not nullopt.
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
}

} // namespace foundation
