/*
 * Reads dates in many stored spellings and prints them in one fixed format. Reading splits the
 * text into calendar fields, checks them, and turns them into seconds since 1970 with the zone
 * kept beside them. Printing goes the other way, from the instant plus its zone back to wall-clock
 * fields, which fill the format's tokens. A missing zone counts as zero both ways, so a date
 * without one prints the same clock time it was read with.
 */
#include <ledgerine/values/DateTimeValueConverter.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace ledgerine {

namespace {

// The day a time without a date is put on.
constexpr int kTimeOnlyYear = 2001;

// The defaults fill what the text leaves out: "2024:05" becomes 1 May 2024 at midnight, and
// "10:30" falls on 1 January 2001. An empty zone means the text named none, which is kept distinct
// from UTC.
struct Fields {
    int year{kTimeOnlyYear};
    int month{1};
    int day{1};
    int hour{0};
    int minute{0};
    double second{0};
    std::optional<int> zone;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    // Gives '\0' past the end, so callers can look ahead without a bounds check. For the same
    // reason take must not be asked for '\0', which would match there.
    char peek(std::size_t ahead = 0) const {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0';
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++m_at;
        return true;
    }
    // All or nothing: without count digits in a row the position stays put.
    std::optional<int> digits(std::size_t count) {
        if (m_at + count > m_text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = m_text[m_at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_at += count;
        return value;
    }
    std::size_t countDigits() const {
        std::size_t n = 0;
        while (m_at + n < m_text.size() && m_text[m_at + n] >= '0' && m_text[m_at + n] <= '9')
            ++n;
        return n;
    }
    void skipSpaces() {
        while (peek() == ' ')
            ++m_at;
    }

private:
    std::string_view m_text;
    std::size_t m_at{0};
};

// Trailing NULs go with the white space, since a scan succeeds only when it reaches the very end
// of the text.
std::string_view trimmedDateText(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// Reads the rest of the text as a zone: nothing, Z, or a signed offset whose colon and minutes are
// optional. "+05:30" gives 19800, "-0330" gives -12600 and "+01" gives 3600. False when anything
// is left over or the hours exceed 14.
bool scanZone(Scanner& scanner, Fields& fields) {
    scanner.skipSpaces();
    if (scanner.atEnd()) return true;
    if (scanner.take('Z') || scanner.take('z')) {
        fields.zone = 0;
        return scanner.atEnd();
    }
    int sign = scanner.take('+') ? 1 : (scanner.take('-') ? -1 : 0);
    if (sign == 0) return false;
    auto hours = scanner.digits(2);
    if (!hours) return false;
    int minutes = 0;
    if (!scanner.atEnd()) {
        scanner.take(':');
        auto parsed = scanner.digits(2);
        if (!parsed) return false;
        minutes = *parsed;
    }
    if (*hours > 14 || minutes > 59) return false;
    fields.zone = sign * (*hours * 3600 + minutes * 60);
    return scanner.atEnd();
}

bool scanTime(Scanner& scanner, Fields& fields) {
    auto hour = scanner.digits(2);
    if (!hour || !scanner.take(':')) return false;
    auto minute = scanner.digits(2);
    if (!minute) return false;
    fields.hour = *hour;
    fields.minute = *minute;
    if (scanner.take(':')) {
        auto second = scanner.digits(2);
        if (!second) return false;
        fields.second = *second;
        if (scanner.take('.')) {
            double scale = 0.1;
            auto count = scanner.countDigits();
            if (count == 0) return false;
            // Each digit weighs a tenth of the one before: ".25" adds 0.2 and 0.05. countDigits
            // has counted the digits, so the optional is never empty here.
            for (std::size_t i = 0; i < count; ++i, scale /= 10)
                fields.second += scale * *scanner.digits(1);
        }
    }
    return scanZone(scanner, fields);
}

std::optional<Fields> scan(std::string_view text) {
    text = trimmedDateText(text);
    Scanner scanner(text);
    Fields fields;
    // Exactly four digits in front mean a year. Any other count is tried as a time alone, so
    // "20240501" fails for want of a colon.
    if (scanner.countDigits() == 4) {
        fields.year = *scanner.digits(4);
        char separator = scanner.peek();
        if (separator == ':' || separator == '-') {
            scanner.take(separator);
            auto month = scanner.digits(2);
            if (!month) return std::nullopt;
            fields.month = *month;
            // The second separator must equal the first. On a mismatch, as in "2024:05-01",
            // nothing more is taken and the end check below refuses the text.
            if (scanner.take(separator)) {
                auto day = scanner.digits(2);
                if (!day) return std::nullopt;
                fields.day = *day;
                if (scanner.take(' ') || scanner.take('T')) {
                    scanner.skipSpaces();
                    if (!scanTime(scanner, fields)) return std::nullopt;
                } else if (!scanZone(scanner, fields)) {
                    return std::nullopt;
                }
            }
        }
        if (!scanner.atEnd()) return std::nullopt;
    } else if (!scanTime(scanner, fields)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // The scan has checked digits, not ranges. ok() refuses days such as 30 February, while
    // seconds below 61 pass, so a leap second is accepted.
    year_month_day ymd{year(fields.year), month(static_cast<unsigned>(fields.month)),
                       day(static_cast<unsigned>(fields.day))};
    // The engine writes zeros for unset dates ("0000:00:00 00:00:00"): not a date.
    if (fields.year < 1 || !ymd.ok() || fields.hour > 23 || fields.minute > 59 || fields.second >= 61)
        return std::nullopt;
    return fields;
}

ZonedDate makeDate(const Fields& fields) {
    using namespace std::chrono;
    year_month_day ymd{year(fields.year), month(static_cast<unsigned>(fields.month)),
                       day(static_cast<unsigned>(fields.day))};
    // Second 60 simply runs into the next minute. 1970-01-02 01:00 at +01:00 gives 86400 + 3600 -
    // 3600 = 86400.
    double days = sys_days(ymd).time_since_epoch().count();
    double seconds =
        days * 86400 + fields.hour * 3600 + fields.minute * 60 + fields.second - fields.zone.value_or(0);
    return {foundation::Date::fromTimeIntervalSince1970(seconds), fields.zone};
}

Fields wallClockFields(const ZonedDate& date) {
    using namespace std::chrono;
    // Rounds down rather than toward zero, so dates before 1970 land on the right day: -1 gives
    // day -1 and second 86399, which is 1969-12-31 23:59:59. Fractions of a second are dropped
    // here and never print.
    double local = std::floor(date.date.timeIntervalSince1970()) + date.zoneOffsetSeconds.value_or(0);
    auto days = static_cast<long long>(std::floor(local / 86400));
    auto secondsOfDay = static_cast<long long>(local - static_cast<double>(days) * 86400);
    year_month_day ymd{sys_days(std::chrono::days(days))};
    Fields fields;
    fields.year = static_cast<int>(ymd.year());
    fields.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    fields.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    fields.hour = static_cast<int>(secondsOfDay / 3600);
    fields.minute = static_cast<int>(secondsOfDay % 3600 / 60);
    fields.second = static_cast<double>(secondsOfDay % 60);
    fields.zone = date.zoneOffsetSeconds;
    return fields;
}

void appendNumber(std::string& out, int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

void appendZone(std::string& out, int offset, bool colon) {
    out += offset < 0 ? '-' : '+';
    // The sign is already out, so the divisions work on a positive offset: -12600 prints as -03:30
    // or -0330.
    offset = std::abs(offset);
    appendNumber(out, offset / 3600, 2);
    if (colon) out += ':';
    appendNumber(out, offset % 3600 / 60, 2);
}

} // namespace

DateTimeValueConverter::DateTimeValueConverter(std::string format) : m_format(std::move(format)) {}

std::optional<ZonedDate> DateTimeValueConverter::dateFromString(std::string_view value) const {
    auto fields = scan(value);
    if (!fields) return std::nullopt;
    return makeDate(*fields);
}

std::string DateTimeValueConverter::stringFromDate(const ZonedDate& date) const {
    auto fields = wallClockFields(date);
    std::string out;
    std::string_view format = m_format;
    // Tokens are tried at each position. ZZZZZ has to be tested before Z, or it would print five
    // zones.
    for (std::size_t i = 0; i < format.size();) {
        auto rest = format.substr(i);
        if (rest.starts_with("yyyy")) {
            appendNumber(out, fields.year, 4);
            i += 4;
        } else if (rest.starts_with("MM")) {
            appendNumber(out, fields.month, 2);
            i += 2;
        } else if (rest.starts_with("dd")) {
            appendNumber(out, fields.day, 2);
            i += 2;
        } else if (rest.starts_with("HH")) {
            appendNumber(out, fields.hour, 2);
            i += 2;
        } else if (rest.starts_with("mm")) {
            appendNumber(out, fields.minute, 2);
            i += 2;
        } else if (rest.starts_with("ss")) {
            appendNumber(out, static_cast<int>(fields.second), 2);
            i += 2;
        } else if (rest.starts_with("ZZZZZ")) {
            // A date without a zone prints none rather than inventing one.
            if (fields.zone) appendZone(out, *fields.zone, true);
            i += 5;
        } else if (rest.starts_with("Z")) {
            if (fields.zone) appendZone(out, *fields.zone, false);
            i += 1;
        } else if (rest.front() == '\'') {
            // Text in single quotes is copied without them, which lets a format print letters that
            // would otherwise read as a token. A missing closing quote takes the rest of the
            // format, and i then lies past the end, which stops the loop.
            auto end = format.find('\'', i + 1);
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            out += rest.front();
            ++i;
        }
    }
    return out;
}

std::optional<TypedValue>
DateTimeValueConverter::typedValueFromStringValue(std::optional<std::string_view> value) const {
    if (!value) return std::nullopt;
    auto date = dateFromString(*value);
    if (!date) return std::nullopt;
    return TypedValue(*date);
}

std::optional<std::string>
DateTimeValueConverter::stringValueFromTypedValue(const std::optional<TypedValue>& value) const {
    if (!value) return std::nullopt;
    if (auto* date = std::get_if<ZonedDate>(&*value)) return stringFromDate(*date);
    if (auto* text = std::get_if<std::string>(&*value)) {
        // A date held as text is read and printed anew, so it takes this converter's format. Text
        // that is no date gives none, like a value of another type.
        if (auto date = dateFromString(*text)) return stringFromDate(*date);
    }
    return std::nullopt;
}

} // namespace ledgerine
