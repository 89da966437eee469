/*
 * Judges whether a text fits a tag and, when it does not, says which rule it breaks. valueFault
 * picks the check by the tag's type: dates and times, numbers, booleans or plain text. The checks
 * return nothing for a value that keeps the rules and a refusal at the first rule broken; a number
 * that is none of the tag's named values only draws a warning. The one thing kept between calls is
 * a constant table of IPTC field lengths, so the order of calls does not matter.
 */
#include "TagValueRules.h"

#include <ledgerine/values/ValueConverters.h>

#include <tagwright/TagItem.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace ledgerine {

namespace {

// The longest text each IPTC field takes, in bytes; the engine cuts a longer one at this length.
const std::map<std::string_view, std::size_t>& iptcFieldLengths() {
    // Names are matched exactly against the tag's key text, and a field not listed here gets no
    // length check.
    static const std::map<std::string_view, std::size_t> lengths{
        {"AudioOutcue", 64},
        {"By-line", 32},
        {"By-lineTitle", 32},
        {"Caption-Abstract", 2000},
        {"CatalogSets", 256},
        {"Category", 3},
        {"City", 32},
        {"ClassifyState", 64},
        {"Contact", 128},
        {"ContentLocationName", 64},
        {"CopyrightNotice", 128},
        {"Country-PrimaryLocationCode", 3},
        {"Country-PrimaryLocationName", 64},
        {"Credit", 32},
        {"DocumentHistory", 256},
        {"DocumentNotes", 1024},
        {"EditStatus", 64},
        {"ExifCameraInfo", 4096},
        {"FixtureIdentifier", 32},
        {"Headline", 256},
        {"JobID", 64},
        {"Keywords", 64},
        {"LocalCaption", 256},
        {"MasterDocumentID", 256},
        {"ObjectName", 64},
        {"OriginalTransmissionReference", 32},
        {"OriginatingProgram", 32},
        {"OwnerID", 128},
        {"Prefs", 64},
        {"ProgramVersion", 10},
        {"Province-State", 32},
        {"ReferenceService", 10},
        {"ShortDocumentID", 64},
        {"SimilarityIndex", 32},
        {"Source", 32},
        {"SpecialInstructions", 256},
        {"Sub-location", 32},
        {"SupplementalCategories", 32},
        {"UniqueDocumentID", 128},
        {"Writer-Editor", 32},
    };
    return lengths;
}

std::string quotedValue(std::string_view value) {
    constexpr std::size_t shown = 40;
    return "\"" + std::string(value.substr(0, shown)) + (value.size() > shown ? "…\"" : "\"");
}

ValueFault refusal(std::string rule) {
    return {ValueFault::Severity::refused, std::move(rule)};
}

// The whole text must be one finite number. from_chars takes neither leading spaces nor a plus
// sign, and trailing characters, "inf" and "nan" are turned away here.
std::optional<double> parsedNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number as the engine's stored form gives it: decimal, or a fraction "1/250".
std::optional<double> parsedRational(std::string_view text) {
    // Splits at the first slash only, so "1/2/3" fails on its second half. "1/250" gives 0.004,
    // and a zero denominator gives none.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return parsedNumber(text);
    const auto numerator = parsedNumber(text.substr(0, slash));
    const auto denominator = parsedNumber(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0) return std::nullopt;
    return *numerator / *denominator;
}

std::string numberText(double value) {
    return formatNumber(value);
}

// Degrees as decimal degrees, or as degrees, minutes and seconds apart ("48 51 24.5").
std::optional<double> parsedDegrees(std::string_view text) {
    // The scale grows by 60 with each part: "48 51 24.5" sums 48 + 51/60 + 24.5/3600, about
    // 48.8568. Signs are dropped, as the caller compares the size against a limit that is the same
    // on both sides of zero.
    double total = 0;
    double scale = 1;
    std::size_t parts = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view part = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (part.empty()) continue;
        const auto value = parsedRational(part);
        if (!value || ++parts > 3) return std::nullopt;
        total += std::fabs(*value) / scale;
        scale *= 60;
    }
    if (parts == 0) return std::nullopt;
    return total;
}

// A left-to-right reader for the strict date check. Its methods move on only when they match, so a
// failed try leaves the position for the next one.
class DateTextScanner {
public:
    explicit DateTextScanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    bool take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) return ++m_at, true;
        return false;
    }
    bool takeAny(std::string_view set) {
        if (m_at < m_text.size() && set.find(m_text[m_at]) != std::string_view::npos) return ++m_at, true;
        return false;
    }
    std::optional<int> digits(std::size_t count) {
        if (m_at + count > m_text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_at += count;
        return value;
    }
    // Takes a run of digits of any length, but at least one: "12:00:00." is refused, as a point
    // needs digits after it.
    bool fraction() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        return m_at > start;
    }

private:
    std::string_view m_text;
    std::size_t m_at{0};
};

// month must be 1 to 12, as it indexes the array. 2000 is a leap year and 1900 is not.
int daysOfMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

struct DateTextForm {
    bool hasDate{true};
    bool hasTime{true};
    bool takesZone{true};
    bool takesPartial{false}; // XMP keeps a year, a month or a date without the rest
};

// Whether the text is a real date or time in the tag's stored form: every field in its range, the day in
// its month, a leap second only at a minute's end. The all-zero date of a camera without a clock is one.
bool isStoredDate(std::string_view text, const DateTextForm& form) {
    DateTextScanner scanner(text);
    int year = 0, month = 0, day = 0;
    if (form.hasDate) {
        const auto y = scanner.digits(4);
        if (!y) return false;
        year = *y;
        // The text may stop early only when partial forms are allowed: "2024" and "2024-05" pass
        // for XMP and fail elsewhere.
        if (!scanner.takeAny(":-")) {
            if (!form.takesPartial) return false;
            return scanner.atEnd() && year > 0;
        }
        const auto m = scanner.digits(2);
        if (!m) return false;
        month = *m;
        if (!scanner.takeAny(":-")) {
            if (!form.takesPartial) return false;
            return scanner.atEnd() && month >= 1 && month <= 12;
        }
        const auto d = scanner.digits(2);
        if (!d) return false;
        day = *d;
        // Zeros in all three places count as the unknown date. The month's range is tested before
        // the day's, so daysOfMonth never gets a month it cannot index.
        const bool unknown = year == 0 && month == 0 && day == 0;
        if (!unknown && (month < 1 || month > 12 || day < 1 || day > daysOfMonth(year, month))) return false;
    }
    if (form.hasTime) {
        // A date alone is enough for a partial form. When the form has no date, the time starts at
        // the first character and needs no separator.
        if (form.hasDate && !scanner.takeAny(" T")) return form.takesPartial && scanner.atEnd();
        const auto hour = scanner.digits(2);
        if (!hour || !scanner.take(':')) return false;
        const auto minute = scanner.digits(2);
        if (!minute) return false;
        int second = 0;
        // Seconds may be missing only in a partial form, so "10:30" passes for an XMP time and
        // fails elsewhere.
        if (scanner.take(':')) {
            const auto s = scanner.digits(2);
            if (!s) return false;
            second = *s;
            if (scanner.take('.') && !scanner.fraction()) return false;
        } else if (!form.takesPartial) {
            return false;
        }
        // Second 60 needs minute 59: "23:59:60" passes and "23:58:60" does not.
        if (*hour > 23 || *minute > 59 || second > 60 || (second == 60 && *minute != 59)) return false;
        // The zone may be left out. If present it is Z, or a sign with two-digit hours and minutes
        // and an optional colon between them; anything after it fails the end check.
        if (form.takesZone && !scanner.atEnd() && !scanner.take('Z')) {
            if (!scanner.takeAny("+-")) return false;
            const auto zoneHours = scanner.digits(2);
            scanner.take(':');
            const auto zoneMinutes = scanner.digits(2);
            if (!zoneHours || !zoneMinutes || *zoneHours > 14 || *zoneMinutes > 59) return false;
        }
    }
    return scanner.atEnd();
}

std::optional<ValueFault> dateValueFault(const tagwright::TagItem& item, std::string_view value) {
    const bool xmp = item.streamText().starts_with("XMP");
    DateTextForm form;
    form.takesPartial = xmp;
    switch (item.type().value()) {
    case tagwright::TagType::dateTime:
        break;
    case tagwright::TagType::date:
        form.hasTime = false;
        break;
    case tagwright::TagType::time:
    case tagwright::TagType::digitsTime:
        form.hasDate = false;
        break;
    case tagwright::TagType::partialTime:
        form.hasDate = false;
        form.takesZone = false;
        break;
    default:
        return std::nullopt;
    }
    if (isStoredDate(value, form)) return std::nullopt;
    return refusal(quotedValue(value) + (form.hasDate ? " is no date" : " is no time") +
                   (form.hasDate && form.hasTime ? " and time" : ""));
}

// A whole number as written, exactly: its sign apart from its size, so that every bound up to the 64-bit
// ones compares without rounding.
struct WholeNumber {
    bool negative{false};
    unsigned long long magnitude{0};

    bool operator<(const WholeNumber& other) const {
        // A negative number is below one that is not, and of two negatives the larger magnitude is
        // the smaller number. Zero must not be marked negative, or it would sort below plain zero.
        if (negative != other.negative) return negative;
        return negative ? magnitude > other.magnitude : magnitude < other.magnitude;
    }
    std::string text() const { return (negative ? "-" : "") + std::to_string(magnitude); }
};

// Gives the lowest and highest value of T, in that order. For int8_t the low magnitude is -(-128 +
// 1) + 1 = 128, so the pair reads -128 and 127.
template <class T> std::pair<WholeNumber, WholeNumber> boundsOf() {
    const auto low = std::numeric_limits<T>::min();
    const auto high = std::numeric_limits<T>::max();
    // The magnitude of the lowest signed value is one past the highest's, which negation cannot give.
    const unsigned long long lowMagnitude =
        low < 0 ? static_cast<unsigned long long>(-(low + 1)) + 1 : static_cast<unsigned long long>(low);
    return {{low < 0, lowMagnitude}, {false, static_cast<unsigned long long>(high)}};
}

// None for a type not listed, whose numbers then go without a range check.
std::optional<std::pair<WholeNumber, WholeNumber>> wholeBounds(tagwright::TagType type) {
    switch (type.value()) {
    case tagwright::TagType::int8u:
        return boundsOf<std::uint8_t>();
    case tagwright::TagType::int8s:
        return boundsOf<std::int8_t>();
    case tagwright::TagType::int16u:
        return boundsOf<std::uint16_t>();
    case tagwright::TagType::int16s:
        return boundsOf<std::int16_t>();
    case tagwright::TagType::int32u:
        return boundsOf<std::uint32_t>();
    case tagwright::TagType::int32s:
        return boundsOf<std::int32_t>();
    case tagwright::TagType::int64u:
        return boundsOf<std::uint64_t>();
    case tagwright::TagType::int64s:
    case tagwright::TagType::integer: // the engine keeps a whole number without bounds in 64 bits
        return boundsOf<std::int64_t>();
    default:
        return std::nullopt;
    }
}

// tooLarge means digits whose size passes 64 unsigned bits. It is kept apart from notWhole so that
// the message can name the real cause.
enum class WholeParse { whole, tooLarge, notWhole };

// One sign at most, then digits only.
WholeParse parsedWhole(std::string_view text, WholeNumber& number) {
    // The sign is taken by hand, as from_chars reads no plus, and no minus into an unsigned
    // number. The number must come in fresh, since negative is set only when the text has a sign.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Stops a second sign, as in "+-5", and a sign with no digits after it.
    if (text.empty() || text.front() < '0' || text.front() > '9') return WholeParse::notWhole;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.magnitude);
    if (error == std::errc::result_out_of_range) return WholeParse::tooLarge;
    if (error != std::errc() || end != text.data() + text.size()) return WholeParse::notWhole;
    // "-0" becomes plain 0; otherwise it would compare below 0 and fall outside the unsigned
    // types.
    if (number.magnitude == 0) number.negative = false;
    return WholeParse::whole;
}

std::optional<ValueFault> numberValueFault(const tagwright::TagItem& item, std::string_view value) {
    const tagwright::TagType type = item.type();
    const std::string_view key = item.name().keyText();
    const bool latitude = key == "GPSLatitude" || key == "GPSDestLatitude";
    const bool longitude = key == "GPSLongitude" || key == "GPSDestLongitude";
    // GPS coordinates are judged as angles before the type rules, since their text may hold up to
    // three parts, which the plain number check would refuse. The same keys in another stream
    // follow the rules of their type.
    if (item.streamText() == "GPS" && (latitude || longitude)) {
        const auto angle = parsedDegrees(value);
        if (!angle) return refusal(quotedValue(value) + " is no coordinate");
        if (latitude && *angle > 90)
            return refusal(numberText(*angle) + " is outside the latitudes, -90 to 90");
        if (longitude && *angle > 180)
            return refusal(numberText(*angle) + " is outside the longitudes, -180 to 180");
        return std::nullopt;
    }
    if (type.isInteger()) {
        WholeNumber whole;
        switch (parsedWhole(value, whole)) {
        case WholeParse::whole:
            break;
        case WholeParse::tooLarge:
            return refusal(quotedValue(value) + " is too large a number");
        case WholeParse::notWhole:
            // parsedNumber only chooses the wording here: "1.5" is no whole number, "abc" is no
            // number.
            return refusal(quotedValue(value) +
                           (parsedNumber(value) ? " is no whole number" : " is no number"));
        }
        // Both ends are included: for an int8u, 255 passes and 256 is reported as outside 0 to
        // 255.
        if (const auto bounds = wholeBounds(type)) {
            const auto& [low, high] = *bounds;
            if (whole < low || high < whole)
                return refusal(whole.text() + " is outside " + low.text() + " to " + high.text());
        }
        // Comes after the range check, so a number outside the bounds is refused before its name
        // matters. An unnamed number within them can still be written, so this warns and does not
        // refuse.
        if (!item.choices().empty() && !item.index(value))
            return ValueFault{ValueFault::Severity::warning,
                              quotedValue(value) +
                                  " is none of the tag's named values; it is written as it is"};
        return std::nullopt;
    }
    // Decimals and fractions are taken alike. Only a lower limit is tested, and only when the type
    // gives one.
    const auto parsed = parsedRational(value);
    if (!parsed) return refusal(quotedValue(value) + " is no number");
    if (type.minimumNumberValue() && *parsed < *type.minimumNumberValue())
        return refusal(numberText(*parsed) + " is below " + numberText(*type.minimumNumberValue()));
    return std::nullopt;
}

std::optional<ValueFault> textValueFault(const tagwright::TagItem& item, std::string_view value) {
    // Needs its own test, because a NUL is valid UTF-8 and would pass the next check.
    if (value.find('\0') != std::string_view::npos)
        return refusal("the text holds a NUL character, at which the tag's text would end");
    if (!isValidUTF8(value)) return refusal("the text is not valid UTF-8");
    if (item.streamText().starts_with("XMP")) {
        for (const char c : value) {
            // Where char is signed, the cast keeps the bytes of multi-byte characters, 0x80 and
            // up, from turning negative and counting as below 0x20. Tab, line feed and carriage
            // return stay allowed.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f)
                return refusal("the text holds a control character, which XMP cannot store");
        }
    }
    if (item.streamText() == "IPTC") {
        const auto found = iptcFieldLengths().find(item.name().keyText());
        // Counts bytes, not characters: 64 bytes of Keywords pass and 65 fail, and an "é" in UTF-8
        // uses two.
        if (found != iptcFieldLengths().end() && value.size() > found->second)
            return refusal("the text is " + std::to_string(value.size()) +
                           " bytes long, and the tag holds at most " + std::to_string(found->second));
    }
    return std::nullopt;
}

} // namespace

bool isValidUTF8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // The high bits of the first byte give the length, and its low bits start the code point.
        // A continuation byte, or 0xf8 and above, cannot start a character.
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            point = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            point = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        // A character cut off at the end of the text fails here, before its absent bytes would be
        // read.
        if (at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0) != 0x80) return false;
            // Each further byte adds six bits: e2 82 ac gives 2, then 0x82, then 0x20ac, the euro
            // sign.
            point = (point << 6) | (next & 0x3f);
        }
        // Indexed by length, so the first two entries are fillers. The smallest point each length
        // may carry rules out overlong forms, such as c0 80 for zero; the test below also refuses
        // surrogates and anything past 0x10ffff.
        static constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        at += length;
    }
    return true;
}

// An empty result means no fault was found. An empty value passes as plain text, but is refused as
// a number or a date.
std::optional<ValueFault> valueFault(const tagwright::TagItem& item, std::string_view value) {
    const tagwright::TagType type = item.type();
    switch (type.value()) {
    case tagwright::TagType::base64Image:
    case tagwright::TagType::binary:
        // These two types get no check at all, so the empty result says nothing about their
        // content.
        return std::nullopt;
    case tagwright::TagType::dateTime:
    case tagwright::TagType::date:
    case tagwright::TagType::time:
    case tagwright::TagType::partialTime:
    case tagwright::TagType::digitsTime:
        return dateValueFault(item, value);
    case tagwright::TagType::boolean:
        // Spellings are compared exactly, letter case included. A tag that gives none accepts
        // every text.
        if (const auto spellings = item.booleanSpellings();
            spellings && value != spellings->first && value != spellings->second)
            return refusal(quotedValue(value) + " is neither " + quotedValue(spellings->first) + " nor " +
                           quotedValue(spellings->second));
        return std::nullopt;
    case tagwright::TagType::integer:
    case tagwright::TagType::int8u:
    case tagwright::TagType::int8s:
    case tagwright::TagType::int16u:
    case tagwright::TagType::int16s:
    case tagwright::TagType::int32u:
    case tagwright::TagType::int32s:
    case tagwright::TagType::int64u:
    case tagwright::TagType::int64s:
    case tagwright::TagType::real:
    case tagwright::TagType::urational:
    case tagwright::TagType::speed:
        return numberValueFault(item, value);
    case tagwright::TagType::string:
    case tagwright::TagType::countryCode:
        return textValueFault(item, value);
    }
    return std::nullopt;
}

} // namespace ledgerine
