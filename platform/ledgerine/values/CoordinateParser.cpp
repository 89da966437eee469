/*
 * Turns typed or pasted text into a coordinate, or into nothing when the text is not clearly one
 * place. The signed ISO 6709 form is tried first. Other text is cut into tokens, split where the
 * second coordinate begins, and each half is read as one angle. Hemisphere letters then settle
 * which half is the latitude; without them the first one is. Each step gives up on what it cannot
 * read instead of skipping it, and the range check comes last.
 */
#include <ledgerine/values/CoordinateParser.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace ledgerine {

namespace {

// One piece of the text. The value counts only for a number and the letter only for a hemisphere.
// hasSign is kept apart from the value because a leading plus leaves no trace in it.
struct Token {
    enum Kind { number, hemisphere, degree, minute, second, separator } kind;
    double value{0};
    char letter{0};
    bool hasSign{false};
};

// The position must not lie beyond the end of the text, where substr throws. Near the end substr
// is cut short, so a longer prefix simply does not match.
bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// Gives nothing as soon as one character fits no token, so stray words refuse the whole text.
// Empty text gives an empty list.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A sign belongs to a number only when a digit or point follows it. An exponent is not
            // read: the E in "2.3E" is left for the hemisphere branch.
            ++i;
        } else if ((c >= '0' && c <= '9') || c == '.' ||
                   ((c == '-' || c == '+') && i + 1 < text.size() &&
                    ((text[i + 1] >= '0' && text[i + 1] <= '9') || text[i + 1] == '.'))) {
            std::size_t start = i;
            bool sign = c == '-' || c == '+';
            if (sign) ++i;
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
                ++i;
            // from_chars accepts a leading minus but no plus, so the plus is cut off first. It
            // must use up all the digits, which refuses "1.2.3".
            std::string_view digits = text.substr(start + (c == '+' ? 1 : 0), i - start - (c == '+' ? 1 : 0));
            double value = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
            tokens.push_back({Token::number, value, 0, sign});
        } else if (std::string("NSEWnsew").find(c) != std::string::npos) {
            // Clearing bit 0x20 makes an ASCII letter upper case, so later comparisons need only
            // the capitals.
            tokens.push_back({Token::hemisphere, 0, static_cast<char>(c & ~0x20), false});
            ++i;
        } else if (startsWith(text, i, "\u00B0")) {
            tokens.push_back({Token::degree});
            // The degree signs take two bytes in UTF-8 and the curly quotes and primes below take
            // three, so the index moves by whole characters.
            i += 2;
        } else if (startsWith(text, i, "\u00BA")) {
            tokens.push_back({Token::degree});
            i += 2;
        } else if (startsWith(text, i, "\u2019") || startsWith(text, i, "\u2032") ||
                   startsWith(text, i, "\u2018")) {
            tokens.push_back({Token::minute});
            i += 3;
        } else if (c == '\'') {
            tokens.push_back({Token::minute});
            ++i;
        } else if (startsWith(text, i, "\u201D") || startsWith(text, i, "\u2033") ||
                   startsWith(text, i, "\u201C")) {
            tokens.push_back({Token::second});
            i += 3;
        } else if (c == '"') {
            tokens.push_back({Token::second});
            ++i;
        } else if (c == ',' || c == ';') {
            tokens.push_back({Token::separator});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

struct Angle {
    double degrees{0};
    char letter{0};
};

// One coordinate: [letter] D [° [M [’ [S [”]]]]] [letter].
std::optional<Angle> angle(const std::vector<Token>& tokens) {
    Angle result;
    std::size_t begin = 0, end = tokens.size();
    if (begin < end && tokens[begin].kind == Token::hemisphere) result.letter = tokens[begin++].letter;
    if (end > begin && tokens[end - 1].kind == Token::hemisphere) {
        // A letter at both ends is refused, even if it is the same one.
        if (result.letter) return std::nullopt;
        result.letter = tokens[--end].letter;
    }
    double parts[3] = {0, 0, 0};
    int count = 0;
    bool negative = false;
    for (std::size_t i = begin; i < end; ++i) {
        const auto& token = tokens[i];
        if (token.kind != Token::number || count == 3) return std::nullopt;
        if (token.hasSign) {
            // Only the degrees may carry the sign.
            if (count > 0) return std::nullopt;
            // The sign is read from the sign bit, as "-0" compares equal to zero: "-0° 30'" must
            // give -0.5, not 0.5.
            negative = std::signbit(token.value);
        }
        // An unmarked number takes the next free place, while a mark names its own: "48 51" fills
        // degrees and minutes, and "30'" alone fills minutes with zero degrees.
        int slot = count;
        if (i + 1 < end) {
            auto mark = tokens[i + 1].kind;
            if (mark == Token::degree || mark == Token::minute || mark == Token::second) {
                slot = mark == Token::degree ? 0 : (mark == Token::minute ? 1 : 2);
                ++i;
            }
        }
        // Places must be filled in falling order, so "51' 48°" and a repeated unit are refused.
        if (slot < count) return std::nullopt;
        parts[slot] = std::fabs(token.value);
        count = slot + 1;
    }
    // Degrees must be whole once a smaller unit follows, so "48.5° 30'" is refused.
    if (count == 0 || parts[1] >= 60 || parts[2] >= 60 || (count > 1 && parts[0] != std::floor(parts[0])))
        return std::nullopt;
    // For example, 48° 51' 36" gives 48 + 0.85 + 0.01 = 48.86.
    result.degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
    // A minus and a southern or western letter do not cancel out: "-33 S" is still -33.
    if (negative || result.letter == 'S' || result.letter == 'W') result.degrees = -result.degrees;
    return result;
}

// Where the second coordinate starts, or 0 when the tokens do not say.
std::size_t splitPoint(const std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::separator) return i;
    // With a letter in front, the next letter opens the second coordinate: "N 48.5 E 2.3" splits
    // at token 2.
    if (!tokens.empty() && tokens.front().kind == Token::hemisphere) {
        for (std::size_t i = 1; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::hemisphere) return i;
        return 0;
    }
    // Otherwise the first letter closes the first coordinate, so the split falls just after it, as
    // in "48.5N 2.3E".
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::hemisphere) return i + 1;
    int degrees = 0;
    // The number before the second degree mark opens the second coordinate: "48° 51' 2° 21'"
    // splits at token 4, the 2.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::degree && ++degrees == 2) return i - 1;
    if (tokens.size() == 2 && tokens[0].kind == Token::number && tokens[1].kind == Token::number) return 1;
    // Plain numbers: degrees, minutes and seconds come in equal counts on both sides.
    bool allNumbers = true;
    for (const auto& token : tokens)
        allNumbers = allNumbers && token.kind == Token::number;
    // "48 51 2 21" splits into 48 51 and 2 21. Three or five numbers could be divided in more than
    // one way, so they stay undecided.
    if (allNumbers && (tokens.size() == 4 || tokens.size() == 6)) return tokens.size() / 2;
    return 0;
}

bool isLatitudeLetter(char letter) {
    return letter == 'N' || letter == 'S';
}

// "+48.85+002.29+35/" gives latitude 48.85, longitude 2.29 and altitude 35. The range is left for
// the caller to check.
std::optional<Coordinate> iso6709(std::string_view text) {
    // ±DD.D±DDD.D[±A.A][CRS…]/ with at least the two angles.
    if (text.empty() || (text.front() != '+' && text.front() != '-') || text.back() != '/')
        return std::nullopt;
    text.remove_suffix(1);
    // A reference system name is cut off unread; the numbers are taken as they stand.
    if (auto crs = text.find("CRS"); crs != std::string_view::npos) text = text.substr(0, crs);
    std::vector<double> values;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '+' && text[at] != '-') return std::nullopt;
        std::size_t end = at + 1;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
            ++end;
        double value = 0;
        auto digits = text.substr(at + 1, end - at - 1);
        auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size())
            return std::nullopt;
        // The sign was left out of the digits, so it is applied here.
        values.push_back(text[at] == '-' ? -value : value);
        at = end;
    }
    if (values.size() < 2 || values.size() > 3) return std::nullopt;
    Coordinate coordinate{values[0], values[1], std::nullopt};
    if (values.size() == 3) coordinate.altitude = values[2];
    return coordinate;
}

} // namespace

std::optional<Coordinate> CoordinateParser::coordinate(std::string_view text) const {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    // Text in this form is settled here: out of range, it gives nothing and is not tried as
    // tokens.
    if (auto coordinate = iso6709(text)) return coordinate->isValid() ? coordinate : std::nullopt;

    auto tokens = tokenize(text);
    if (!tokens) return std::nullopt;
    auto split = splitPoint(*tokens);
    // A split at either end would leave one half without tokens.
    if (split == 0 || split >= tokens->size()) return std::nullopt;
    bool bySeparator = (*tokens)[split].kind == Token::separator;
    std::vector<Token> first(tokens->begin(), tokens->begin() + static_cast<std::ptrdiff_t>(split));
    // A separator belongs to neither half, whereas any other token at the split is the first of
    // the second half.
    std::vector<Token> second(tokens->begin() + static_cast<std::ptrdiff_t>(split + (bySeparator ? 1 : 0)),
                              tokens->end());
    auto a = angle(first);
    auto b = angle(second);
    if (!a || !b) return std::nullopt;
    // One letter is enough to set the order: "2.3E, 48.8" is swapped although 48.8 has none.
    if ((a->letter && !isLatitudeLetter(a->letter)) || (b->letter && isLatitudeLetter(b->letter))) {
        // Longitude first, as the letters say; anything but one of each is not a place.
        if ((a->letter && isLatitudeLetter(a->letter)) || (b->letter && !isLatitudeLetter(b->letter)))
            return std::nullopt;
        std::swap(a, b);
    }
    Coordinate coordinate{a->degrees, b->degrees, std::nullopt};
    // angle() sets no upper limit on degrees, so "100, 20" is refused only here.
    if (!coordinate.isValid()) return std::nullopt;
    return coordinate;
}

} // namespace ledgerine
