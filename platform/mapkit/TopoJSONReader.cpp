/*
 * Parses TopoJSON text with a hand-written cursor, then settles what depends on the whole text.
 * During the pass, arcs are stored as the positions written and geometries as lists of arc
 * indexes; a geometry's own arcs or coordinates are passed over first and read by seeking back
 * once its type is known. The transform, the arcs and the objects may come in any order, so the
 * steps of the arcs are summed and scaled, the indexes checked and the points placed after the
 * closing brace. A fault in the text throws corrupt data that names the source.
 */
#include <mapkit/TopoJSONReader.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace mapkit {

using foundation::Error;

namespace {

using Geometry = Topology::Geometry;
using GeometryType = Topology::GeometryType;

// Positions up to this size are whole numbers that a double holds exactly.
constexpr double largestExactWhole = 9007199254740992.0; // 2^53
// Quantized positions are small grid numbers (world-atlas uses 0 to 99,999); the running sum of an arc's
// steps stays within this.
constexpr std::int64_t largestQuantized = std::int64_t{1} << 31;

// The bound matters as much as the test for a fraction: decodeArcs() casts such values to 64-bit
// integers, which is undefined for a double outside their range.
bool isWholeNumber(double value) {
    return std::trunc(value) == value && std::abs(value) <= largestExactWhole;
}

bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // Bytes from 0x80 to 0xC1 get length 0 and are refused: they are continuation bytes out of
        // place, or leads that could only begin an overlong two-byte form.
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || i + length > text.size()) return false;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 this gives 3, and the loop makes it 3 << 6 | 0x29, which is
        // 0xE9.
        std::uint32_t code = byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last plane.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate; string() sees to that before it calls.
void appendCodePoint(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: its top four bits, then six, then six.
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The JSON under the reader: a cursor that reads exactly the values asked for and skips the rest.
class TopoCursor {
public:
    TopoCursor(std::string_view text, const std::string& source) : m_text(text), m_source(source) {}

    // The byte named is where the cursor stands, which can be just past the fault when a value was
    // already consumed.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error(Error::Code::corruptData, m_source + ": byte " + std::to_string(m_at) + ": " + what);
    }

    void space() {
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++m_at;
        }
    }
    // The next character after white space; 0 at the end.
    char peek() {
        space();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++m_at;
    }
    void expectEnd() {
        // peek() gives 0 at the end and also for a NUL byte in the text; the position tells the
        // two apart.
        if (peek() != '\0' || m_at < m_text.size()) fail("the text goes on after the topology");
    }
    std::size_t offset() const { return m_at; }
    void seek(std::size_t offset) { m_at = offset; }

    // Calls element with the cursor before each value. It must consume that value whole, since the
    // next character is taken as the separator. After a comma the loop goes straight back to
    // element, so "[1,]" fails there, at the bracket.
    template <class Element> void forEachElement(Element element) {
        expect('[');
        if (peek() == ']') {
            ++m_at;
            return;
        }
        for (;;) {
            element();
            char c = peek();
            ++m_at;
            if (c == ']') return;
            if (c != ',') {
                // Steps back so that the error names the byte of the wrong character and not the
                // one after it.
                --m_at;
                fail("expected ',' or ']'");
            }
        }
    }

    // Hands over each key decoded, so an escaped spelling of "type" still matches. A repeated key
    // is handed over again; whether that is an error is for the callback to decide.
    template <class Member> void forEachMember(Member member) {
        expect('{');
        if (peek() == '}') {
            ++m_at;
            return;
        }
        for (;;) {
            std::string key = string();
            expect(':');
            member(key);
            char c = peek();
            ++m_at;
            if (c == '}') return;
            if (c != ',') {
                --m_at;
                fail("expected ',' or '}'");
            }
        }
    }

    std::string string() {
        if (peek() != '"') fail("expected a text");
        ++m_at;
        std::string out;
        for (;;) {
            if (m_at >= m_text.size()) fail("a text is not closed");
            char c = m_text[m_at++];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) fail("a text holds a control character");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_at >= m_text.size()) fail("a text is not closed");
            switch (char e = m_text[m_at++]) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                std::uint32_t code = hexQuad();
                if (code >= 0xDC00 && code <= 0xDFFF) fail("a text holds a lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // The low half must follow at once as a second escape, since a high surrogate
                    // alone stands for no character.
                    if (m_text.substr(m_at, 2) != "\\u") fail("a text holds a lone high surrogate");
                    m_at += 2;
                    std::uint32_t low = hexQuad();
                    if (low < 0xDC00 || low > 0xDFFF) fail("a text holds a lone high surrogate");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200, which is 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendCodePoint(out, code);
                break;
            }
            default:
                fail("a text holds an unknown escape");
            }
        }
        // Checked once on the finished text: escapes add well-formed sequences, so what this
        // catches are bad bytes copied from the source.
        if (!isValidUTF8(out)) fail("a text is not UTF-8");
        return out;
    }

    double number() {
        space();
        std::size_t start = m_at;
        auto digitAt = [this](std::size_t at) {
            return at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9';
        };
        bool negative = m_at < m_text.size() && m_text[m_at] == '-';
        if (negative) ++m_at;
        if (!digitAt(m_at)) fail("expected a number");
        std::size_t digitsStart = m_at;
        // JSON allows no leading zeros: of "012" this takes the 0 alone, and the caller then fails
        // on the 1 where it wants a separator.
        if (m_text[m_at] == '0')
            ++m_at;
        else
            while (digitAt(m_at))
                ++m_at;
        std::size_t integerDigits = m_at - digitsStart;
        bool plain = true;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            plain = false;
            ++m_at;
            if (!digitAt(m_at)) fail("a number has no digits after its point");
            while (digitAt(m_at))
                ++m_at;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            plain = false;
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) ++m_at;
            if (!digitAt(m_at)) fail("a number has no digits in its exponent");
            while (digitAt(m_at))
                ++m_at;
        }
        // Quantized positions are short whole numbers: most of a file, read without a general parse.
        if (plain && integerDigits <= 15) {
            std::int64_t value = 0;
            // Fifteen digits stay below 2^53, so neither the sum nor the conversion to double
            // loses anything.
            for (std::size_t i = digitsStart; i < m_at; ++i)
                value = value * 10 + (m_text[i] - '0');
            return static_cast<double>(negative ? -value : value);
        }
        double value = 0;
        // from_chars does not depend on the locale, so a decimal comma set elsewhere in the
        // process changes nothing. It has to use up exactly the characters scanned above, and a
        // value too large for a double, such as 1e400, is refused.
        auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_at, value);
        if (error != std::errc() || end != m_text.data() + m_at || !std::isfinite(value))
            fail("a number is out of range");
        return value;
    }

    // Most of a quantized file is pairs of short whole numbers written tight ("[12,-3]"): those are read
    // here in one go, and anything else is left for the general path.
    bool wholePair(double& x, double& y) {
        std::size_t at = m_at;
        // The tight case is tried before any white space is skipped, which spares a call for most
        // pairs.
        if (at >= m_text.size() || m_text[at] != '[') {
            space();
            at = m_at;
            if (at >= m_text.size() || m_text[at] != '[') return false;
        }
        std::int64_t values[2];
        ++at;
        for (int k = 0; k < 2; ++k) {
            bool negative = at < m_text.size() && m_text[at] == '-';
            if (negative) ++at;
            std::size_t start = at;
            std::int64_t value = 0;
            // The cap of 15 digits keeps the value exact. A longer number stops in front of a
            // digit, fails the separator test below and goes to the general path.
            while (at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9' && at - start < 15)
                value = value * 10 + (m_text[at++] - '0');
            // Turns down what this path does not cover: no digits, a leading zero as in "01", a
            // fraction or exponent, a space before the separator, or a third number, which shows
            // as a comma where the bracket is due.
            if (at == start || (m_text[start] == '0' && at - start > 1) || at >= m_text.size() ||
                m_text[at] != (k == 0 ? ',' : ']'))
                return false;
            values[k] = negative ? -value : value;
            ++at;
        }
        x = static_cast<double>(values[0]);
        y = static_cast<double>(values[1]);
        // The cursor moves past the pair only on success, so after a false the general path can
        // read the same array from its bracket.
        m_at = at;
        return true;
    }

    // When the value is something else, nothing but white space is passed, and the caller can go
    // on to read it.
    bool isNull() {
        if (peek() != 'n') return false;
        literal("null");
        return true;
    }

    // Passes over one value of any kind while still checking its syntax. Open containers are kept
    // as a string of the closers they await instead of by recursion, so deep nesting does not use
    // up the call stack. For {"a":[1]} the string grows to "}]", and after the 1 both are popped
    // and the skip ends.
    void skipValue() {
        std::string closers;
        for (;;) {
            char c = peek();
            if (c == '{' || c == '[') {
                ++m_at;
                char close = c == '{' ? '}' : ']';
                if (peek() == close) {
                    ++m_at;
                } else {
                    closers.push_back(close);
                    // In an object the key and colon are read here, so the top of the loop finds
                    // the cursor before a value in both kinds of container.
                    if (close == '}') {
                        string();
                        expect(':');
                    }
                    continue;
                }
            } else if (c == '"') {
                string();
            } else if (c == 't') {
                literal("true");
            } else if (c == 'f') {
                literal("false");
            } else if (c == 'n') {
                literal("null");
            } else {
                number();
            }
            // A value has just ended: close all the containers that end with it, or take a comma
            // and go back for the next value.
            for (;;) {
                // Returns before looking at what follows, because a comma after the outermost
                // value belongs to the caller.
                if (closers.empty()) return;
                char next = peek();
                if (next == ',') {
                    ++m_at;
                    if (closers.back() == '}') {
                        string();
                        expect(':');
                    }
                    break;
                }
                if (next != closers.back()) fail(std::string("expected ',' or '") + closers.back() + "'");
                ++m_at;
                closers.pop_back();
            }
        }
    }

private:
    // Does not look at the character after the word: in "nullx" the x is left for the caller,
    // which fails on it as a separator.
    void literal(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) fail("expected a value");
        m_at += word.size();
    }

    std::uint32_t hexQuad() {
        if (m_at + 4 > m_text.size()) fail("a text ends inside an escape");
        std::uint32_t code = 0;
        for (int k = 0; k < 4; ++k) {
            char h = m_text[m_at++];
            int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
            if (digit < 0) fail("a text holds a bad escape");
            code = code << 4 | static_cast<std::uint32_t>(digit);
        }
        return code;
    }

    std::string_view m_text;
    // Held by reference, as the text is held by view: both must outlive the cursor.
    const std::string& m_source;
    std::size_t m_at{0};
};

// Takes a grid position to a coordinate, axis by axis: position times scale plus translation.
struct QuantizeTransform {
    double scaleX{1}, scaleY{1}, translateX{0}, translateY{0};
};

// Serves for one text: parse() moves the topology out at its end, and the flags and the transform
// are not reset.
class TopologyParser {
public:
    TopologyParser(std::string_view text, const std::string& source)
        : m_in(text, source), m_text(text), m_source(source) {}

    Topology parse() {
        bool sawType = false, sawArcs = false, sawObjects = false;
        m_in.forEachMember([&](const std::string& key) {
            if (key == "type") {
                if (m_in.string() != "Topology") m_in.fail("the type is not \"Topology\"");
                sawType = true;
            } else if (key == "transform") {
                // The optional doubles as the mark that a transform was seen.
                if (m_transform) m_in.fail("the topology has two transforms");
                m_transform = transform();
            } else if (key == "arcs") {
                if (sawArcs) m_in.fail("the topology has two arc lists");
                sawArcs = true;
                arcs();
            } else if (key == "objects") {
                if (sawObjects) m_in.fail("the topology has two object lists");
                sawObjects = true;
                // A named object is at depth 1, from which geometry() counts the nesting of
                // collections.
                m_in.forEachMember(
                    [&](const std::string& name) { m_topology.objects.emplace_back(name, geometry(1)); });
            } else {
                m_in.skipValue();
            }
        });
        m_in.expectEnd();
        if (!sawType) fail("it has no type");
        if (!sawArcs) fail("it has no arcs");
        if (!sawObjects) fail("it has no objects");
        // Has to wait for the end of the text, as the transform may follow the arcs. It comes
        // before finish() because it also refuses fractional points in the geometries, which
        // finish() would otherwise scale.
        decodeArcs();
        for (auto& [name, geometry] : m_topology.objects)
            finish(geometry);
        // A member is not moved by a plain return, so without std::move the whole topology would
        // be copied.
        return std::move(m_topology);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Error(Error::Code::corruptData, m_source + ": " + what);
    }

    QuantizeTransform transform() {
        std::optional<std::pair<double, double>> scale, translate;
        m_in.forEachMember([&](const std::string& key) {
            if (key == "scale")
                scale = pair();
            else if (key == "translate")
                translate = pair();
            else
                m_in.skipValue();
        });
        if (!scale || !translate) m_in.fail("the transform needs a scale and a translation");
        // A zero scale would put all positions on one line of that axis.
        if (scale->first == 0 || scale->second == 0) m_in.fail("the transform's scale is zero");
        return {scale->first, scale->second, translate->first, translate->second};
    }

    std::pair<double, double> pair() {
        std::pair<double, double> value;
        int count = 0;
        m_in.forEachElement([&] {
            double number = m_in.number();
            if (count == 0) value.first = number;
            if (count == 1) value.second = number;
            // Counts the numbers past the second too, so that [1,2,3] is refused and not cut
            // short.
            ++count;
        });
        if (count != 2) m_in.fail("expected two numbers");
        return value;
    }

    // Two numbers or more; the ones past the second are other dimensions, which a map does not draw.
    Topology::Position position() {
        Topology::Position p;
        if (m_in.wholePair(p.x, p.y)) return p; // whole numbers, so nothing to note for quantization
        int count = 0;
        m_in.forEachElement([&] {
            double number = m_in.number();
            if (count == 0) p.x = number;
            if (count == 1) p.y = number;
            ++count;
        });
        if (count < 2) m_in.fail("a position needs two numbers");
        // Noted and not refused here, because fractions are fine without a transform and the
        // transform may still be to come.
        m_allWhole = m_allWhole && isWholeNumber(p.x) && isWholeNumber(p.y);
        return p;
    }

    void arcs() {
        auto& positions = m_topology.positions;
        auto& starts = m_topology.arcStarts;
        m_in.forEachElement([&] {
            std::size_t before = positions.size();
            m_in.forEachElement([&] { positions.push_back(position()); });
            if (positions.size() - before < 2) m_in.fail("an arc needs two positions");
            // The ends are stored in 32 bits; without this limit the cast below would wrap round.
            if (positions.size() >= std::numeric_limits<std::uint32_t>::max())
                m_in.fail("the arcs hold too many positions");
            // The end of this arc is the start of the next: arcs of three and two positions add 3
            // and then 5. decodeArcs() takes arc n as the range from entry n to entry n + 1.
            starts.push_back(static_cast<std::uint32_t>(positions.size()));
        });
    }

    Topology::ArcList arcList() {
        Topology::ArcList list;
        m_in.forEachElement([&] {
            // Read as a double and tested for range before the cast, which would be undefined for
            // a value that does not fit. Negative indexes pass: TopoJSON writes an arc run
            // backwards as its complement, so -1 is arc 0 reversed.
            double index = m_in.number();
            if (!isWholeNumber(index) || index < std::numeric_limits<Topology::ArcIndex>::min() ||
                index > std::numeric_limits<Topology::ArcIndex>::max())
                m_in.fail("an arc index is not a whole number in range");
            list.push_back(static_cast<Topology::ArcIndex>(index));
        });
        return list;
    }

    std::vector<Topology::ArcList> arcLists() {
        std::vector<Topology::ArcList> lists;
        m_in.forEachElement([&] { lists.push_back(arcList()); });
        return lists;
    }

    // known is reported apart from the result because null is also a valid type. Names are matched
    // with their case.
    static GeometryType typeNamed(std::string_view name, bool& known) {
        static const std::pair<std::string_view, GeometryType> names[] = {
            {"Point", GeometryType::point},
            {"MultiPoint", GeometryType::multiPoint},
            {"LineString", GeometryType::lineString},
            {"MultiLineString", GeometryType::multiLineString},
            {"Polygon", GeometryType::polygon},
            {"MultiPolygon", GeometryType::multiPolygon},
            {"GeometryCollection", GeometryType::geometryCollection},
        };
        for (const auto& [text, type] : names)
            if (text == name) {
                known = true;
                return type;
            }
        known = false;
        return GeometryType::null;
    }

    // The members come in any order, so "arcs" and "coordinates" are read once the type is known.
    Geometry geometry(int depth) {
        // Each nested collection is a recursive call, here and later in finish(), so this limit
        // bounds the stack that a text can use.
        if (depth > TopoJSONReader::maximumDepth) m_in.fail("geometry collections nest too deep");
        Geometry g;
        bool sawType = false;
        std::optional<std::size_t> arcsAt, coordinatesAt;
        std::vector<Geometry> members;
        m_in.forEachMember([&](const std::string& key) {
            if (key == "type") {
                sawType = true;
                // A null type counts as seen and leaves the type at its default.
                if (m_in.isNull()) return;
                bool known = false;
                g.type = typeNamed(m_in.string(), known);
                if (!known) m_in.fail("a geometry has an unknown type");
            } else if (key == "id") {
                char c = m_in.peek();
                if (c == '"') {
                    g.id = m_in.string();
                } else {
                    // peek() has already passed the white space, so the id is the number's text
                    // just as written: 1.0 stays "1.0".
                    std::size_t start = m_in.offset();
                    m_in.number();
                    g.id = std::string(textBetween(start, m_in.offset()));
                }
            } else if (key == "properties") {
                if (m_in.isNull()) return;
                m_in.forEachMember([&](const std::string& property) {
                    // A name that is no text is skipped and not refused, as properties are free in
                    // form.
                    if (property == "name" && m_in.peek() == '"')
                        g.name = m_in.string();
                    else
                        m_in.skipValue();
                });
            } else if (key == "arcs" || key == "coordinates") {
                (key == "arcs" ? arcsAt : coordinatesAt) = m_in.offset();
                // The first visit checks the syntax and finds the end; the content is read below,
                // when the type says how deep its lists go.
                m_in.skipValue();
            } else if (key == "geometries") {
                m_in.forEachElement([&] { members.push_back(geometry(depth + 1)); });
            } else {
                m_in.skipValue();
            }
        });
        if (!sawType) m_in.fail("a geometry has no type");
        // Kept because readAt() moves the cursor back into the object.
        std::size_t end = m_in.offset();
        auto readAt = [&](const std::optional<std::size_t>& at, const char* what, auto read) {
            if (!at) m_in.fail(std::string("a geometry has no ") + what);
            m_in.seek(*at);
            read();
        };
        // The type decides which members count: the others have been passed over, and their
        // content is not looked at. A line has one list of arcs, a polygon one list per ring, and
        // a multipolygon a list of such polygons.
        switch (g.type) {
        case GeometryType::null:
            break;
        case GeometryType::point:
            readAt(coordinatesAt, "coordinates", [&] { g.points.push_back(position()); });
            break;
        case GeometryType::multiPoint:
            readAt(coordinatesAt, "coordinates",
                   [&] { m_in.forEachElement([&] { g.points.push_back(position()); }); });
            break;
        case GeometryType::lineString:
            readAt(arcsAt, "arcs", [&] { g.lines.push_back(arcList()); });
            break;
        case GeometryType::multiLineString:
            readAt(arcsAt, "arcs", [&] { g.lines = arcLists(); });
            break;
        case GeometryType::polygon:
            readAt(arcsAt, "arcs", [&] { g.polygons.push_back(arcLists()); });
            break;
        case GeometryType::multiPolygon:
            readAt(arcsAt, "arcs", [&] { m_in.forEachElement([&] { g.polygons.push_back(arcLists()); }); });
            break;
        case GeometryType::geometryCollection:
            // Members collected under another type are dropped, and a collection without
            // "geometries" is an empty one.
            g.geometries = std::move(members);
            break;
        }
        // Without this the parent would go on reading from inside this object.
        m_in.seek(end);
        return g;
    }

    std::string_view textBetween(std::size_t start, std::size_t end) const {
        return m_text.substr(start, end - start);
    }

    // A quantized topology stores each arc as a first position and the steps from one to the next.
    void decodeArcs() {
        // Without a transform the positions are absolute already and stay as read.
        if (!m_transform) return;
        if (!m_allWhole) fail("a quantized position is not a whole number");
        auto& positions = m_topology.positions;
        for (std::size_t arc = 0; arc < m_topology.arcCount(); ++arc) {
            // The sums start afresh for each arc and are kept as integers, so rounding in the
            // scaled results does not add up along it.
            std::int64_t x = 0, y = 0;
            for (std::uint32_t i = m_topology.arcStarts[arc]; i < m_topology.arcStarts[arc + 1]; ++i) {
                auto& p = positions[i];
                // A step can be as large as 2^53, so the sum is tested at each position and not
                // just at the arc's end.
                if (__builtin_add_overflow(x, static_cast<std::int64_t>(p.x), &x) ||
                    __builtin_add_overflow(y, static_cast<std::int64_t>(p.y), &y) ||
                    std::abs(x) > largestQuantized || std::abs(y) > largestQuantized)
                    fail("arc " + std::to_string(arc) + " runs out of range");
                // Overwrites the step in place. With scale 0.5 and translation 100, x steps of 10
                // and 3 sum to 10 and 13 and become 105 and 106.5.
                p = dequantized(static_cast<double>(x), static_cast<double>(y));
            }
        }
    }

    // Needs a transform; both callers test for one first.
    Topology::Position dequantized(double x, double y) const {
        const auto& t = *m_transform;
        Topology::Position p{x * t.scaleX + t.translateX, y * t.scaleY + t.translateY};
        // Finite factors can still give an infinity when the scale is very large.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail("a position is out of range");
        return p;
    }

    // Checks every arc index against the arcs, which may come after the objects, and places the points.
    void finish(Geometry& g) {
        // arcNumber() turns an index into the number of its arc, so reversed arcs are held to the
        // same limit. The message gives the index as written.
        auto check = [&](const Topology::ArcList& list) {
            for (auto index : list)
                if (Topology::arcNumber(index) >= m_topology.arcCount())
                    fail("a geometry names arc " + std::to_string(index) + " of " +
                         std::to_string(m_topology.arcCount()));
        };
        for (const auto& line : g.lines)
            check(line);
        for (const auto& polygon : g.polygons)
            for (const auto& ring : polygon)
                check(ring);
        // Points are grid positions in their own right and not steps, so each is scaled alone,
        // with no running sum.
        if (m_transform)
            for (auto& p : g.points)
                p = dequantized(p.x, p.y);
        for (auto& member : g.geometries)
            finish(member);
    }

    TopoCursor m_in;
    std::string_view m_text{};
    const std::string& m_source;
    Topology m_topology;
    std::optional<QuantizeTransform> m_transform;
    // Covers the positions of arcs and of points alike, and once false stays false.
    bool m_allWhole{true};
};

} // namespace

Topology TopoJSONReader::read(std::string_view text, const std::string& source) {
    TopologyParser parser(text, source);
    return parser.parse();
}

Topology TopoJSONReader::readFile(const std::string& path) {
    foundation::Data data = foundation::FileManager::contents(path);
    // The view reaches into data, which therefore has to live until read() returns.
    return read(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), path);
}

} // namespace mapkit
