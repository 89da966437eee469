#include <appkit/DatePicker.h>

#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <foundation/DateFormatter.h>
#include <foundation/TimeZone.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace appkit {

namespace {

// The date's wall clock in the current zone: the day count and the seconds into the day.
std::pair<std::int64_t, double> localDay(foundation::Date date) {
    double local = date.timeIntervalSince1970() + foundation::TimeZone::current().secondsFromGMT(date);
    double days = std::floor(local / 86400);
    return {static_cast<std::int64_t>(days), local - days * 86400};
}

std::string formatted(foundation::Date date, const std::string& pattern) {
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateFormat(pattern);
    return formatter->string(date);
}

// The month page of the date, with its day picked.
StylePainter::CalendarPage calendarPage(foundation::Date date) {
    namespace chrono = std::chrono;
    const chrono::year_month_day today{chrono::sys_days{chrono::days{localDay(date).first}}};
    const chrono::sys_days first{today.year() / today.month() / 1};
    StylePainter::CalendarPage page;
    page.length =
        static_cast<int>(static_cast<unsigned>((today.year() / today.month() / chrono::last).day()));
    page.firstWeekday = static_cast<int>(chrono::weekday{first}.c_encoding());
    page.pickedDay = static_cast<int>(static_cast<unsigned>(today.day()));
    page.title = formatted(date, "LLLL yyyy");
    return page;
}

} // namespace

void DatePicker::registerProperties(PropertyTable& table) {
    table.add("datePickerElements", &DatePicker::setDatePickerElements);
    table.add("datePickerStyle", &DatePicker::setDatePickerStyle);
    table.add("datePickerMode", &DatePicker::setDatePickerMode);
    table.add("timeInterval", &DatePicker::setTimeInterval);
}

void DatePicker::setDateValue(foundation::Date date) {
    m_date = std::clamp(date, m_minDate, m_maxDate);
    setNeedsDisplay();
    didChangeValue(objectValueKeyPath);
}

void DatePicker::setObjectValue(std::any value) {
    if (auto date = std::any_cast<foundation::Date>(&value)) setDateValue(*date);
}

void DatePicker::userSetDate(foundation::Date date) {
    if (!isEnabled()) return;
    setDateValue(date);
    pushValueToBinding(valueBinding);
    sendActionForClick();
}

void DatePicker::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    const bool date = (m_elements & datePickerElement::yearMonth) != 0;
    const bool time = (m_elements & datePickerElement::hourMinute) != 0;
    if (m_style == DatePickerStyle::clockAndCalendar) {
        if (date) {
            StylePainter::paintCalendar(context, b, calendarPage(m_date), enabled);
        } else if (time) {
            double minutes = localDay(m_date).second / 60;
            StylePainter::paintClock(context, b, std::fmod(minutes / 720, 1.0), std::fmod(minutes / 60, 1.0),
                                     enabled);
        }
        return;
    }
    // The text style: the date in the locale's short form and the time with seconds, as the elements
    // say, and the stepper at the trailing edge.
    auto area =
        StylePainter::paintDateField(context, b, m_style == DatePickerStyle::textFieldAndStepper, enabled);
    if (!date && !time) return;
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateStyle(date ? foundation::DateFormatter::Style::shortStyle
                                 : foundation::DateFormatter::Style::none);
    formatter->setTimeStyle(time ? foundation::DateFormatter::Style::medium
                                 : foundation::DateFormatter::Style::none);
    StylePainter::paintCentredLine(context, formatter->string(m_date), area, font(),
                                   StylePainter::textColor(enabled));
}

} // namespace appkit
