/*
 * Turns the JSON text compiled into the program into the shared tables of streams and tag items.
 * The first call of Catalogue::shared() runs the constructor, which walks the top-level object
 * with a Reader, fills the streams and then lends the same Reader to readItems() to build and
 * index the items. The Reader is a single cursor that only moves forward, so the calls must follow
 * the order of the text. Streams must come before items, because an item names its stream by
 * position. Malformed or inconsistent text ends in fatal(), which does not return.
 */
#include "Catalogue.h"

#include "Fatal.h"

#include <cstdint>
#include <string_view>

namespace tagwright::detail {

namespace {

// Made by tools/generate_tag_catalogue.py from the engine's tag list.
constexpr const char kCatalogueJSON[] =
#include "CatalogueData.inc"
    ;

// Bits of the flags number, the fifth field of an item: 1 is writable only, 2 in a sequence only,
// 3 both.
constexpr int kWritableFlag = 1;
constexpr int kSequenceFlag = 2;

// Reads the catalogue's JSON straight into the rows: every program pays for this at start, and a general
// document tree costs several times as much. Strict JSON; anything else stops the program.
class Reader {
public:
    // Keeps pointers into `text` and copies nothing, so the characters must outlive the Reader.
    explicit Reader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Skips white space before `c` but not after it. string() depends on that: blanks right after
    // the opening quote belong to the text.
    void expect(char c) {
        skipSpace();
        if (m_p == m_end || *m_p != c) fatal("The tag catalogue is not valid JSON");
        ++m_p;
    }

    // Consumes `c` when it comes next.
    bool accept(char c) {
        // White space is consumed even when the answer is false; the character after it stays for
        // the next call.
        skipSpace();
        if (m_p != m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // After an element of an array or object: true when another follows, false at the closing bracket.
    bool more(char close) {
        // A trailing comma is not noticed here but by the read that follows: in ["a",] the next
        // string() meets the bracket and stops the program.
        if (accept(',')) return true;
        expect(close);
        return false;
    }

    // Returns the text between the quotes with its escapes decoded; bytes of UTF-8 sequences pass
    // through unchanged.
    std::string string() {
        expect('"');
        const char* start = m_p;
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be taken for control characters.
            if (static_cast<unsigned char>(*m_p) < 0x20) fatal("The tag catalogue is not valid JSON");
            ++m_p;
        }
        // Text without escapes is copied in one go and the loop below does not run. Otherwise this
        // is the part before the first backslash, and the loop continues from there one character
        // at a time.
        std::string text(start, m_p);
        while (m_p != m_end && *m_p != '"') {
            const char c = *m_p++;
            if (static_cast<unsigned char>(c) < 0x20) fatal("The tag catalogue is not valid JSON");
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            // A backslash at the very end leaves the loop, and the expect() after it stops the
            // program for want of a closing quote.
            if (m_p == m_end) break;
            switch (const char escape = *m_p++) {
            case '"':
            case '\\':
            case '/':
                text.push_back(escape);
                break;
            case 'b':
                text.push_back('\b');
                break;
            case 'f':
                text.push_back('\f');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'u':
                appendUTF8(text, codePoint());
                break;
            default:
                fatal("The tag catalogue is not valid JSON");
            }
        }
        expect('"');
        return text;
    }

    // Reads whole numbers only: 1.5 and 1e3 stop the program instead of being cut to 1.
    std::int64_t integer() {
        skipSpace();
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative) ++m_p;
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            fatal("The tag catalogue holds a number where it should not");
        std::int64_t value = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            // Tested before multiplying, since signed overflow is undefined. The largest value let
            // through is 922337203685477579; times ten plus 9 that gives 9223372036854775799,
            // still 8 below INT64_MAX.
            if (value > (INT64_MAX - 9) / 10) fatal("The tag catalogue holds a number out of range");
            value = value * 10 + (*m_p++ - '0');
        }
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            fatal("The tag catalogue holds a number where it should not");
        return negative ? -value : value;
    }

    // The empty array is handled first, because the loop reads an element before it asks more().
    std::vector<std::string> strings() {
        std::vector<std::string> result;
        expect('[');
        if (accept(']')) return result;
        do
            result.push_back(string());
        while (more(']'));
        return result;
    }

    // Any value, for members a newer catalogue may add.
    void skipValue(int depth = 0) {
        // Bounds the recursion. The depth grows by one for each array or object entered, so a
        // value at depth 64 is still read and one at depth 65 stops the program.
        if (depth > 64) fatal("The tag catalogue nests too deeply");
        skipSpace();
        if (m_p == m_end) fatal("The tag catalogue is not valid JSON");
        switch (*m_p) {
        case '"':
            string();
            return;
        case '[':
            ++m_p;
            if (accept(']')) return;
            do
                skipValue(depth + 1);
            while (more(']'));
            return;
        case '{':
            ++m_p;
            if (accept('}')) return;
            do {
                string();
                expect(':');
                skipValue(depth + 1);
            } while (more('}'));
            return;
        default:
            break;
        }
        // Only the start of the text is compared. After "truex" the x is left over, and the
        // caller's next read stops on it.
        for (std::string_view word : {"true", "false", "null"}) {
            if (std::string_view(m_p, static_cast<std::size_t>(m_end - m_p)).starts_with(word)) {
                m_p += word.size();
                return;
            }
        }
        // Whatever is left has to be a whole number, so a fraction stops the program even inside a
        // value that is being skipped.
        integer();
    }

    // Call after the top-level value: only white space may follow it.
    void finish() {
        skipSpace();
        if (m_p != m_end) fatal("The tag catalogue is not valid JSON");
    }

private:
    void skipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Reads exactly four hex digits, in either case. The length is tested once up front, so the
    // loop can advance without looking at m_end.
    unsigned hex4() {
        if (m_end - m_p < 4) fatal("The tag catalogue is not valid JSON");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            // Makes room for the next four bits: 20AC grows as 0x2, 0x20, 0x20A, 0x20AC.
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                fatal("The tag catalogue is not valid JSON");
        }
        return value;
    }

    unsigned codePoint() {
        const unsigned first = hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) fatal("The tag catalogue is not valid JSON");
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') fatal("The tag catalogue is not valid JSON");
        m_p += 2;
        const unsigned second = hex4();
        if (second < 0xDC00 || second > 0xDFFF) fatal("The tag catalogue is not valid JSON");
        // Each half carries ten bits. For D83D and DE00: 0x3D << 10 is 0xF400, plus 0x200 and
        // 0x10000 gives 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // Writes one to four bytes, six bits in each byte after the first: 0x20AC becomes E2 82 AC.
    // codePoint() passes neither a lone surrogate nor anything above 0x10FFFF, so neither is
    // checked here.
    static void appendUTF8(std::string& text, unsigned code) {
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // The next character to read. It may equal m_end, so each read through it needs a test first.
    const char* m_p;
    const char* m_end;
};

// Reads the array of items, each an array in fixed order: stream position, key, display name,
// type, flags, then optionally an object of extras and further values. catalogue.streams must be
// filled already.
void readItems(Reader& reader, Catalogue& catalogue) {
    reader.expect('[');
    if (reader.accept(']')) return;
    do {
        reader.expect('[');
        const std::int64_t stream = reader.integer();
        // The negative case is tested first, because the cast would turn -1 into a huge unsigned
        // number.
        if (stream < 0 || static_cast<std::uint64_t>(stream) >= catalogue.streams.size())
            fatal("A catalogue item names a stream outside the catalogue");
        reader.expect(',');
        const std::string key = reader.string();
        reader.expect(',');
        std::string displayName = reader.string();
        reader.expect(',');
        auto type = TagType::fromRawValue(reader.string());
        if (!type) fatal("A catalogue item has an unknown type");
        reader.expect(',');
        const std::int64_t flags = reader.integer();

        const std::string& streamName = catalogue.streams[static_cast<std::size_t>(stream)].rawValue();
        TagItem::Row entry{.name = TagName(streamName, key)};
        // The position this item will take, as nothing else joins catalogue.items before the
        // push_back at the end of this round.
        entry.index = catalogue.items.size();
        entry.displayName = std::move(displayName);
        entry.type = *type;
        entry.writable = (flags & kWritableFlag) != 0;
        entry.inSequence = (flags & kSequenceFlag) != 0;
        // Further fields are accepted only behind the object of extras, which may be empty.
        if (reader.accept(',')) {
            reader.expect('{');
            if (!reader.accept('}')) {
                do {
                    const std::string member = reader.string();
                    reader.expect(':');
                    if (member == "c") {
                        // A repeated "c" replaces the earlier choices instead of adding to them,
                        // as the assignments do for "b" and "g".
                        entry.choiceValues.clear();
                        entry.choiceTitles.clear();
                        reader.expect('[');
                        if (!reader.accept(']')) {
                            do {
                                auto choice = reader.strings();
                                // Strings after the second are ignored. Adding value and title
                                // together keeps both lists the same length, which the TagItem
                                // constructor insists on.
                                if (choice.size() < 2)
                                    fatal("A catalogue choice lacks its value or its title");
                                entry.choiceValues.push_back(std::move(choice[0]));
                                entry.choiceTitles.push_back(std::move(choice[1]));
                            } while (reader.more(']'));
                        }
                    } else if (member == "b") {
                        entry.booleanSpellings = reader.strings();
                    } else if (member == "g") {
                        entry.engineGroups = reader.strings();
                    } else {
                        reader.skipValue();
                    }
                } while (reader.more('}'));
            }
            // Later fields of a newer catalogue.
            while (reader.accept(','))
                reader.skipValue();
        }
        reader.expect(']');
        // An item with no groups, or an empty list of them, is filed under its stream's name, so
        // each item has at least one engine tag.
        if (entry.engineGroups.empty()) entry.engineGroups.push_back(streamName);

        // The item lives in its own heap block, so the raw pointers in the maps and in `items`
        // stay valid when `storage` grows or the unique_ptr is moved.
        auto item = std::make_unique<TagItem>(std::move(entry));
        if (!catalogue.itemsByRawValue.emplace(item->name().rawValue(), item.get()).second)
            fatal("The tag catalogue lists a tag name twice");
        for (const auto& group : item->engineGroups()) {
            std::string engineTag;
            engineTag.reserve(group.size() + 1 + key.size());
            engineTag.append(group).append(1, ':').append(key);
            // A tag already present is left alone: when two items share a group and a key, the one
            // listed first answers. Unlike a repeated raw name, this is no error.
            catalogue.itemsByEngineTag.emplace(std::move(engineTag), item.get());
        }
        catalogue.items.push_back(item.get());
        catalogue.storage.push_back(std::move(item));
    } while (reader.more(']'));
}

} // namespace

// The language runs the initialisation of the static once, and other threads calling meanwhile
// wait for it.
const Catalogue& Catalogue::shared() {
    // Never destroyed: items are handed out for the whole life of the program, and freeing thousands
    // of them would only slow down its exit.
    static const Catalogue& catalogue = *new Catalogue();
    return catalogue;
}

// Runs inside the initialisation of the static in shared(), so nothing called from here may call
// shared() again: re-entering it is undefined.
Catalogue::Catalogue() {
    // The array's size includes the terminating null, which is not part of the JSON.
    Reader reader(std::string_view(kCatalogueJSON, sizeof kCatalogueJSON - 1));
    // About one item in each hundred bytes: room for all of them without growing.
    const std::size_t expected = sizeof kCatalogueJSON / 64;
    storage.reserve(expected);
    items.reserve(expected);
    itemsByRawValue.reserve(expected);
    itemsByEngineTag.reserve(expected);
    bool sawStreams = false, sawItems = false;
    reader.expect('{');
    if (!reader.accept('}')) {
        do {
            const std::string member = reader.string();
            reader.expect(':');
            // Only the first "streams" and the first "items" are read; a repeat is skipped like an
            // unknown member.
            if (member == "streams" && !sawStreams) {
                sawStreams = true;
                for (auto& stream : reader.strings()) {
                    // The size before the append is the new stream's position, and the name is
                    // copied into the map before the next line moves it away. A repeated name
                    // keeps its first position here.
                    streamIndexes.emplace(stream, streams.size());
                    streams.emplace_back(std::move(stream));
                }
            } else if (member == "items" && !sawItems) {
                if (!sawStreams) fatal("The tag catalogue lists its items before its streams");
                sawItems = true;
                readItems(reader, *this);
            } else {
                reader.skipValue();
            }
        } while (reader.more('}'));
    }
    reader.finish();
    // An object without these members, even {}, is valid JSON and gets this far. Empty arrays for
    // both are accepted.
    if (!sawStreams || !sawItems) fatal("The tag catalogue lacks its streams or its items");
}

} // namespace tagwright::detail
