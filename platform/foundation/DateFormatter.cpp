/*
 * Formats and parses dates through an ICU format object that is built on first use. The setters
 * store a value and drop the engine; string and date then call engine(), which builds it anew from
 * the locale, styles and pattern and applies the time zone and leniency last. Dates cross into ICU
 * as milliseconds since 1970. When no format can be built, string gives empty text and date gives
 * none.
 */
#include <foundation/DateFormatter.h>

#include <foundation/IcuSupport.h>

#include <unicode/datefmt.h>
#include <unicode/fpositer.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>

namespace foundation {

using icu_support::toUnicode;
using icu_support::toUTF8;

// An engine whose format is null records that the current settings yield no format, so building is
// not tried again until a setter drops it.
struct DateFormatter::Engine {
    std::unique_ptr<icu::DateFormat> format;
};

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::none:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// Tags store dates before the 1582 reform in the Gregorian calendar too (as every date computation of the
// system does), so a formatter shows and reads them there instead of shifting them into the Julian one.
void useProlepticGregorianCalendar(icu::DateFormat& format) {
    const icu::Calendar* calendar = format.getCalendar();
    if (!calendar) return;
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    // A calendar that does not derive from ICU's Gregorian one has no reform date to move; the
    // format then keeps the calendar it came with.
    auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(copy.get());
    if (!gregorian) return;
    UErrorCode status = U_ZERO_ERROR;
    // With the change date at the earliest time ICU knows, 4 October 1582 is followed by the 5th
    // and not by the 15th.
    gregorian->setGregorianChange(U_DATE_MIN, status);
    // The format takes ownership here, so the copy is released only on success; otherwise the
    // unique_ptr frees it.
    if (U_SUCCESS(status)) format.adoptCalendar(copy.release());
}

std::unique_ptr<icu::DateFormat> build(const std::string& localeIdentifier, DateFormatter::Style dateStyle,
                                       DateFormatter::Style timeStyle, const std::string& pattern) {
    icu::Locale locale(localeIdentifier.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    if (!pattern.empty())
        format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
    else if (dateStyle != DateFormatter::Style::none || timeStyle != DateFormatter::Style::none)
        format.reset(
            icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // The null check covers what status cannot tell: no pattern with both styles none, and a
    // failed createDateTimeInstance, which takes no status.
    if (U_FAILURE(status) || !format) return nullptr;
    useProlepticGregorianCalendar(*format);
    return format;
}

} // namespace

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;

void DateFormatter::invalidate() {
    m_engine.reset();
}

void DateFormatter::setDateStyle(Style style) {
    m_dateStyle = style;
    invalidate();
}

void DateFormatter::setTimeStyle(Style style) {
    m_timeStyle = style;
    invalidate();
}

void DateFormatter::setDateFormat(std::string pattern) {
    m_dateFormat = std::move(pattern);
    invalidate();
}

void DateFormatter::setLocale(Locale locale) {
    m_locale = std::move(locale);
    invalidate();
}

void DateFormatter::setTimeZone(TimeZone zone) {
    m_timeZone = std::move(zone);
    invalidate();
}

void DateFormatter::setLenient(bool lenient) {
    m_lenient = lenient;
    invalidate();
}

DateFormatter::Engine* DateFormatter::engine() const {
    if (m_engine) return m_engine->format ? m_engine.get() : nullptr;
    m_engine = std::make_unique<Engine>();
    // Shared by all formatters. The time zone and leniency are not in the key, so they must be set
    // on the format after make returns.
    static icu_support::FormatCache<icu::DateFormat> formats;
    // Line breaks keep neighbouring parts from running together: short date, no time and pattern
    // "yyyy" under en_US give "en_US\n1\n0\nyyyy".
    const std::string key = m_locale.identifier + '\n' + std::to_string(static_cast<int>(m_dateStyle)) +
                            '\n' + std::to_string(static_cast<int>(m_timeStyle)) + '\n' + m_dateFormat;
    m_engine->format =
        formats.make(key, [&] { return build(m_locale.identifier, m_dateStyle, m_timeStyle, m_dateFormat); });
    if (!m_engine->format) return nullptr;
    m_engine->format->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(m_timeZone.identifier())));
    m_engine->format->setLenient(m_lenient);
    return m_engine.get();
}

std::string DateFormatter::string(Date date) const {
    auto* current = engine();
    if (!current) return {};
    icu::UnicodeString text;
    // ICU counts milliseconds from 1970: the reference date, 0 here, goes in as 978307200000.
    current->format->format(date.timeIntervalSince1970() * 1000.0, text);
    return toUTF8(text);
}

namespace {

DateFormatter::Field::Unit unitOfField(int32_t field) {
    using Unit = DateFormatter::Field::Unit;
    switch (field) {
    case UDAT_ERA_FIELD:
        return Unit::era;
    case UDAT_YEAR_FIELD:
    case UDAT_EXTENDED_YEAR_FIELD:
        return Unit::year;
    case UDAT_MONTH_FIELD:
    case UDAT_STANDALONE_MONTH_FIELD:
        return Unit::month;
    case UDAT_DATE_FIELD:
        return Unit::day;
    case UDAT_HOUR_OF_DAY1_FIELD:
    case UDAT_HOUR_OF_DAY0_FIELD:
    case UDAT_HOUR1_FIELD:
    case UDAT_HOUR0_FIELD:
        return Unit::hour;
    case UDAT_MINUTE_FIELD:
        return Unit::minute;
    case UDAT_SECOND_FIELD:
        return Unit::second;
    case UDAT_AM_PM_FIELD:
        return Unit::dayPeriod;
    default:
        return Unit::other;
    }
}

} // namespace

std::string DateFormatter::string(Date date, std::vector<Field>& fields) const {
    fields.clear();
    auto* current = engine();
    if (!current) return {};
    icu::UnicodeString text;
    icu::FieldPositionIterator positions;
    UErrorCode status = U_ZERO_ERROR;
    current->format->format(date.timeIntervalSince1970() * 1000.0, text, &positions, status);
    // The text matters more than its fields: on failure it is formatted again without positions,
    // and fields stays empty.
    if (U_FAILURE(status)) return string(date);
    std::string utf8 = toUTF8(text);
    // ICU counts positions in UTF-16 units, while Field counts UTF-8 bytes. After a leading "é", a
    // field at unit 1 starts at byte 2.
    const icu_support::OffsetMap offsets(utf8, text);
    for (icu::FieldPosition position; positions.next(position);) {
        const std::size_t begin = offsets.byteOffset(position.getBeginIndex());
        const std::size_t end = offsets.byteOffset(position.getEndIndex());
        if (end > begin) fields.push_back({unitOfField(position.getField()), begin, end - begin});
    }
    // Callers are promised the fields in text order, which ICU's iterator does not guarantee.
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.location < b.location; });
    return utf8;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    auto* current = engine();
    if (!current || text.empty()) return std::nullopt;
    icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    UDate parsed = current->format->parse(input, position);
    // The whole text must be used up, even when lenient: with "yyyy-MM-dd", "2024-01-02x" stops at
    // 10 of 11 units and gives none.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date::fromTimeIntervalSince1970(parsed / 1000.0);
}

} // namespace foundation
