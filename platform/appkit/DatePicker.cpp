/*
 * Shows a date as editable text or as a calendar or clock, and turns clicks and keys into a new
 * date. Each edit splits m_date into a wall clock of the current zone, changes that and converts
 * it back. The result goes through userSetDate, which stores it within the limits, then updates
 * the binding and sends the action. In the text styles, m_selected is an index into the list that
 * elements() builds afresh from the formatted text, and m_typed holds the digits entered so far in
 * that element; select() changes the first and clears the second.
 */
#include <appkit/DatePicker.h>

#include <appkit/Application.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/Window.h>

#include <foundation/DateFormatter.h>
#include <foundation/TimeZone.h>

#include <graphics/AttributedString.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace appkit {

namespace {

namespace chrono = std::chrono;
using Unit = DatePicker::Unit;

// The date's wall clock in the current zone: the day count and the seconds into the day.
std::pair<std::int64_t, double> localDay(foundation::Date date) {
    double local = date.timeIntervalSince1970() + foundation::TimeZone::current().secondsFromGMT(date);
    // Flooring puts times before 1970 in the right day: -3600 is day -1 with 82800 seconds, where
    // truncation would give day 0 and a negative time.
    double days = std::floor(local / 86400);
    return {static_cast<std::int64_t>(days), local - days * 86400};
}

// A date as the picker shows and edits it: a wall clock of the current zone.
struct WallClock {
    int year{1970};
    unsigned month{1};
    unsigned day{1};
    int hour{0};
    int minute{0};
    double second{0};
};

// The month has to be 1 to 12. The year matters for February alone: 29 in 2024, 28 in 2023.
unsigned daysInMonth(int year, unsigned month) {
    return static_cast<unsigned>(
        chrono::year_month_day_last{chrono::year{year} / chrono::month{month} / chrono::last}.day());
}

// Splits a date into fields that dateOf can put together again; the fraction of a second survives
// in the second field.
WallClock wallClock(foundation::Date date) {
    const auto [days, seconds] = localDay(date);
    const chrono::year_month_day day{chrono::sys_days{chrono::days{days}}};
    WallClock clock;
    clock.year = static_cast<int>(day.year());
    clock.month = static_cast<unsigned>(day.month());
    clock.day = static_cast<unsigned>(day.day());
    const int whole = static_cast<int>(std::floor(seconds));
    clock.hour = whole / 3600;
    clock.minute = whole % 3600 / 60;
    // Taken from the unrounded seconds to keep the fraction: 49530.5 gives 13 hours, 45 minutes
    // and 30.5 seconds.
    clock.second = seconds - clock.hour * 3600 - clock.minute * 60;
    return clock;
}

// The inverse of wallClock. The clock is passed by value, so the day can be corrected here without
// touching the caller's copy.
foundation::Date dateOf(WallClock clock) {
    // Without this, a day past the month's end would run over into the next month when converted
    // to a day count: 30 February 2023 would become 2 March.
    clock.day = std::clamp(clock.day, 1u, daysInMonth(clock.year, clock.month));
    const chrono::sys_days day{chrono::year{clock.year} / chrono::month{clock.month} /
                               chrono::day{clock.day}};
    const double local = static_cast<double>(day.time_since_epoch().count()) * 86400 + clock.hour * 3600.0 +
                         clock.minute * 60.0 + clock.second;
    // The zone's offset at the instant itself, which the first guess may miss across a change of offset.
    const auto zone = foundation::TimeZone::current();
    double instant = local - zone.secondsFromGMT(foundation::Date::fromTimeIntervalSince1970(local));
    // Say the offset is -5 hours before 07:00 UTC and -4 after it. The wall clock 03:30, looked up
    // as if it were UTC, gives -5 and so 08:30 UTC; the offset there is -4, which gives the right
    // 07:30 UTC.
    instant = local - zone.secondsFromGMT(foundation::Date::fromTimeIntervalSince1970(instant));
    return foundation::Date::fromTimeIntervalSince1970(instant);
}

// The day gives way when the new month is shorter, so 31 January 2024 plus one month is 29
// February.
WallClock addingMonths(WallClock clock, int months) {
    // Counts months from zero so that the year carries by division: December 2024 is 24299, and
    // one more is 24300, which is 2025 with remainder 0, January.
    const long index = clock.year * 12L + static_cast<long>(clock.month) - 1 + months;
    clock.year = static_cast<int>(std::clamp(index / 12, 1L, 9999L));
    clock.month = static_cast<unsigned>(index % 12 + 1);
    clock.day = std::min(clock.day, daysInMonth(clock.year, clock.month));
    return clock;
}

// Goes through a day count, which carries over months and years: 1 January less 7 days is 25
// December. The time of day is left as it was.
WallClock addingDays(WallClock clock, int days) {
    chrono::sys_days day{chrono::year{clock.year} / chrono::month{clock.month} / chrono::day{clock.day}};
    const chrono::year_month_day moved{day + chrono::days{days}};
    clock.year = static_cast<int>(moved.year());
    clock.month = static_cast<unsigned>(moved.month());
    clock.day = static_cast<unsigned>(moved.day());
    return clock;
}

// The unit as a whole number on the scale that rangeOf and withValue use. Hours are 0 to 23
// whatever the text shows, and the day period is 0 before noon and 1 from noon on.
long valueOf(const WallClock& clock, Unit unit) {
    switch (unit) {
    case Unit::year:
        return clock.year;
    case Unit::month:
        return clock.month;
    case Unit::day:
        return clock.day;
    case Unit::hour:
        return clock.hour;
    case Unit::minute:
        return clock.minute;
    case Unit::second:
        return static_cast<long>(clock.second);
    case Unit::dayPeriod:
        return clock.hour >= 12 ? 1 : 0;
    case Unit::era:
    case Unit::other:
        break;
    }
    return 0;
}

// The values a unit steps through on that wall clock, the last included.
std::pair<long, long> rangeOf(const WallClock& clock, Unit unit) {
    switch (unit) {
    case Unit::year:
        return {1, 9999};
    case Unit::month:
        return {1, 12};
    case Unit::day:
        // Depends on the clock's own month, so stepping up from 29 in February 2024 comes round to
        // 1.
        return {1, daysInMonth(clock.year, clock.month)};
    case Unit::hour:
        return {0, 23};
    case Unit::minute:
    case Unit::second:
        return {0, 59};
    case Unit::dayPeriod:
        return {0, 1};
    case Unit::era:
    case Unit::other:
        break;
    }
    return {0, 0};
}

// Changes one field and leaves the rest, except that the day may have to shrink to fit. The value
// is expected to lie within the unit's range already.
WallClock withValue(WallClock clock, Unit unit, long value) {
    switch (unit) {
    case Unit::year:
        clock.year = static_cast<int>(value);
        break;
    case Unit::month:
        clock.month = static_cast<unsigned>(value);
        break;
    case Unit::day:
        clock.day = static_cast<unsigned>(value);
        break;
    case Unit::hour:
        clock.hour = static_cast<int>(value);
        break;
    case Unit::minute:
        clock.minute = static_cast<int>(value);
        break;
    case Unit::second:
        // A second set this way is whole; the old fraction goes with it.
        clock.second = static_cast<double>(value);
        break;
    case Unit::dayPeriod:
        // Moves the hour by half a day and keeps its place on the dial: 15 with value 0 becomes 3,
        // and 0 with value 1 becomes 12.
        clock.hour = clock.hour % 12 + (value ? 12 : 0);
        break;
    case Unit::era:
    case Unit::other:
        break;
    }
    // A new month or year can be too short for the old day: 31 January set to February 2023
    // becomes the 28th.
    clock.day = std::min(clock.day, daysInMonth(clock.year, clock.month));
    return clock;
}

// What this turns down is left out of elements(), so it cannot be selected, stepped or typed into.
bool isEditable(Unit unit) {
    return unit != Unit::other && unit != Unit::era;
}

std::string formatted(foundation::Date date, const std::string& pattern) {
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateFormat(pattern);
    return formatter->string(date);
}

// The month page of the date, with its day picked.
StylePainter::CalendarPage calendarPage(foundation::Date date) {
    const chrono::year_month_day today{chrono::sys_days{chrono::days{localDay(date).first}}};
    // Built from today's own year and month, so the page follows the date and keeps no month of
    // its own.
    const chrono::sys_days first{today.year() / today.month() / 1};
    StylePainter::CalendarPage page;
    page.length =
        static_cast<int>(static_cast<unsigned>((today.year() / today.month() / chrono::last).day()));
    // The encoding counts from Sunday as 0 to Saturday as 6.
    page.firstWeekday = static_cast<int>(chrono::weekday{first}.c_encoding());
    page.pickedDay = static_cast<int>(static_cast<unsigned>(today.day()));
    page.title = formatted(date, "LLLL yyyy");
    return page;
}

// The clock's face, as the painter draws it.
graphics::Rect clockFace(const graphics::Rect& bounds) {
    const auto area = bounds.insetBy(6, 6);
    // The floor at 0 keeps a very small picker from getting a face of negative size.
    const double side = std::max(0.0, std::min(area.width(), area.height()) - 8);
    return graphics::Rect::atOrigin({side, side}).centered(area);
}

} // namespace

void DatePicker::registerProperties(PropertyTable& table) {
    table.add("datePickerElements", &DatePicker::setDatePickerElements);
    table.add("datePickerStyle", &DatePicker::setDatePickerStyle);
    table.add("datePickerMode", &DatePicker::setDatePickerMode);
    table.add("timeInterval", &DatePicker::setTimeInterval);
}

void DatePicker::setDateValue(foundation::Date date) {
    // The one place here that limits the date, so typed, stepped and clicked dates are held within
    // the bounds too. The minimum must not be later than the maximum, as std::clamp requires.
    m_date = std::clamp(date, m_minDate, m_maxDate);
    setNeedsDisplay();
    didChangeValue(objectValueKeyPath);
}

// The member is assigned before elements() is asked, so the list already reflects the new setting.
// The call needs this-> because the parameter has the same name as the method.
void DatePicker::setDatePickerElements(DatePickerElements elements) {
    if (elements == m_elements) return;
    m_elements = elements;
    // Other elements: what was picked among the old ones means nothing now.
    if (m_selected)
        select(hasFocus() && !this->elements().empty() ? std::optional<std::size_t>(0) : std::nullopt);
    setNeedsDisplay();
}

void DatePicker::setDatePickerStyle(DatePickerStyle style) {
    m_style = style;
    // The graphical style has no text elements, so an index or half-typed number from the text
    // style must not outlive the change.
    m_selected.reset();
    m_typed.clear();
    setNeedsDisplay();
}

void DatePicker::setObjectValue(std::any value) {
    // A value that holds something other than a date, or nothing, leaves the current date alone.
    if (auto date = std::any_cast<foundation::Date>(&value)) setDateValue(*date);
}

// The way in for changes by the person. The value is stored first, so the binding and the action
// that follow see the new date, already limited.
void DatePicker::userSetDate(foundation::Date date) {
    if (!isEnabled()) return;
    setDateValue(date);
    pushValueToBinding(valueBinding);
    sendActionForClick();
}

bool DatePicker::showsDate() const {
    return (m_elements & datePickerElement::yearMonth) != 0;
}

bool DatePicker::showsTime() const {
    return (m_elements & datePickerElement::hourMinute) != 0;
}

bool DatePicker::hasFocus() const {
    auto shown = window();
    return shown && shown->firstResponder().get() == static_cast<const Responder*>(this);
}

// Drawing, measuring and separator checks all take their text from this one setup, so the
// positions in elements() match the line on screen.
Ref<foundation::DateFormatter> DatePicker::textFormatter() const {
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateStyle(showsDate() ? foundation::DateFormatter::Style::shortStyle
                                        : foundation::DateFormatter::Style::none);
    formatter->setTimeStyle(showsTime() ? foundation::DateFormatter::Style::medium
                                        : foundation::DateFormatter::Style::none);
    return formatter;
}

std::string DatePicker::shownText() const {
    if (isGraphical() || (!showsDate() && !showsTime())) return {};
    return textFormatter()->string(m_date);
}

// Builds the clickable and editable parts of the text, in text order. It is empty for the
// graphical style and when neither date nor time is shown, so callers test for that before using
// an index.
std::vector<DatePicker::Element> DatePicker::elements() const {
    std::vector<Element> shown;
    if (isGraphical() || (!showsDate() && !showsTime())) return shown;
    std::vector<foundation::DateFormatter::Field> fields;
    const std::string text = textFormatter()->string(m_date, fields);
    const auto area =
        StylePainter::dateFieldTextArea(bounds(), m_style == DatePickerStyle::textFieldAndStepper);
    graphics::TextAttributes attributes;
    attributes.font = font();
    // The line is drawn from the area's leading edge, so an element starts where the text before it ends.
    auto widthOf = [&](std::size_t length) {
        return graphics::AttributedString(std::string_view(text).substr(0, length), attributes).size().width;
    };
    for (const auto& field : fields) {
        if (!isEditable(field.unit)) continue;
        // Both edges are measured as widths of the text from its start. In "1/15/24" the day
        // begins where "1/" ends and stops where "1/15" does.
        const double from = widthOf(field.location);
        const double to = widthOf(field.location + field.length);
        shown.push_back({field.unit,
                         text.substr(field.location, field.length),
                         field.location,
                         {area.x() + from, area.y(), std::max(0.0, to - from), area.height()}});
    }
    return shown;
}

bool DatePicker::acceptsFirstResponder() const {
    if (!isEnabled()) return false;
    // A clock alone takes no keyboard focus, since there are no keys for it; a calendar does, for
    // its arrow and page keys.
    return isGraphical() ? showsDate() : showsDate() || showsTime();
}

bool DatePicker::becomeFirstResponder() {
    // Focus that comes by the keyboard starts on the element the person reaches first: the last one for
    // Shift-Tab. A click then picks its own.
    const auto count = isGraphical() ? 0 : elements().size();
    // A selection that is already there, or a style without elements, needs nothing more, and the
    // focus is accepted all the same.
    if (m_selected || count == 0) return true;
    const auto window = this->window();
    const bool back = window && window->keyViewSelectionDirection() == SelectionDirection::selectingPrevious;
    select(back ? count - 1 : 0);
    return true;
}

bool DatePicker::resignFirstResponder() {
    select(std::nullopt);
    return true;
}

// Passing no element clears the selection. The typed digits are dropped even when the same element
// is chosen again, so the next digit starts a new number.
void DatePicker::select(std::optional<std::size_t> element) {
    m_selected = element;
    m_typed.clear();
    setNeedsDisplay();
}

// Used for stepping, typing and the clock. The calendar calls userSetDate directly and so keeps
// the time of day, fraction included.
void DatePicker::setByUser(foundation::Date date) {
    // What the person set is what they saw: no fraction of a second that the field does not show.
    auto clock = wallClock(date);
    clock.second = std::floor(clock.second);
    userSetDate(dateOf(clock));
}

void DatePicker::stepSelected(int delta) {
    const auto shown = elements();
    // The index may be older than this list, so it is checked against the present size before use.
    if (!m_selected || *m_selected >= shown.size()) return;
    const Unit unit = shown[*m_selected].unit;
    const auto clock = wallClock(m_date);
    const auto [low, high] = rangeOf(clock, unit);
    const long value = valueOf(clock, unit);
    const long span = high - low + 1;
    // As the platform's pickers do, an element comes round within its range and leaves the others alone.
    const long next = unit == Unit::year ? std::clamp(value + delta, low, high)
                                         : low + ((value - low + delta) % span + span) % span;
    m_typed.clear();
    setByUser(dateOf(withValue(clock, unit, next)));
}

// Tries the character as a letter for the day period, then as a digit, then as a separator, and
// beeps if none of them fits. Each accepted digit sets the date at once, without waiting for the
// number to be complete.
void DatePicker::typeCharacter(char character) {
    const auto shown = elements();
    if (!m_selected || *m_selected >= shown.size()) return;
    const std::size_t index = *m_selected;
    const auto& element = shown[index];
    const auto clock = wallClock(m_date);
    // The text shows a twelve-hour clock exactly when it has a day period to go with it, and this
    // decides how typed hours are read.
    const bool twelveHours = std::any_of(shown.begin(), shown.end(),
                                         [](const Element& each) { return each.unit == Unit::dayPeriod; });
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    if (element.unit == Unit::dayPeriod && (lower == 'a' || lower == 'p')) {
        setByUser(dateOf(withValue(clock, Unit::dayPeriod, lower == 'p' ? 1 : 0)));
        return;
    }
    if (std::isdigit(static_cast<unsigned char>(character)) && element.unit != Unit::dayPeriod) {
        const std::size_t maxDigits = element.unit == Unit::year ? 4 : 2;
        long maxValue = 59;
        if (element.unit == Unit::year) maxValue = 9999;
        if (element.unit == Unit::month) maxValue = 12;
        if (element.unit == Unit::day) maxValue = 31;
        if (element.unit == Unit::hour) maxValue = twelveHours ? 12 : 23;
        // Digits add up in the element until they could not make one of its values; the next digit then
        // starts it again.
        std::string typed = m_typed + character;
        // In the month, 1 then 2 makes 12, but 1 then 3 would make 13, so the 3 starts a new
        // number. The length test does the same after leading zeros, such as a third digit after
        // 05.
        if (typed.size() > maxDigits || std::stol(typed) > maxValue) typed = std::string(1, character);
        m_typed = typed;
        const long number = std::stol(typed);
        std::optional<long> value;
        switch (element.unit) {
        case Unit::year:
            // A year shown in two digits takes two typed digits in its own century.
            if (element.text.size() == 2 && typed.size() <= 2)
                value = clock.year / 100 * 100 + number;
            else if (number >= 1)
                value = number;
            break;
        case Unit::month:
        case Unit::day:
            // A lone 0 sets nothing but stays in m_typed, so 0 followed by 5 is read as 5.
            if (number >= 1) value = number;
            break;
        case Unit::hour:
            if (!twelveHours)
                value = number;
            else if (number >= 1)
                value = number % 12 + (clock.hour >= 12 ? 12 : 0);
            break;
        case Unit::minute:
        case Unit::second:
            value = number;
            break;
        case Unit::dayPeriod:
        case Unit::era:
        case Unit::other:
            break;
        }
        if (value) setByUser(dateOf(withValue(clock, element.unit, *value)));
        return;
    }
    // A separator, as the text shows it after the element, goes on to the next one.
    if (index + 1 < shown.size() && character != ' ') {
        const std::string text = shownText();
        const std::size_t end = element.location + element.text.size();
        const std::size_t next = shown[index + 1].location;
        // The stretch between two elements is the separator. In "12/31/24" the month ends at 2 and
        // the day starts at 3, so typing "/" in the month selects the day.
        if (next > end && end <= text.size() &&
            text.substr(end, next - end).find(character) != std::string::npos) {
            select(index + 1);
            return;
        }
    }
    beep();
}

void DatePicker::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    // Elements, arrows and faces are laid out in the picker's own coordinates, so the window's
    // point is converted before any test.
    const auto point = convertPointFrom(event.locationInWindow, nullptr);
    if (isGraphical()) {
        if (showsDate())
            mouseDownInCalendar(point);
        else if (showsTime())
            mouseDownInClock(point);
        return;
    }
    const auto shown = elements();
    if (shown.empty()) return;
    if (m_style == DatePickerStyle::textFieldAndStepper) {
        const auto arrows = StylePainter::dateFieldStepperArea(bounds());
        if (arrows.contains(point)) {
            // The arrows need an element to act on, and the first one serves when none is
            // selected.
            if (!m_selected) select(0);
            // Which half is the upper one depends on the direction of the y axis.
            const bool upper = isFlipped() ? point.y < arrows.midY() : point.y >= arrows.midY();
            stepSelected(upper ? 1 : -1);
            return;
        }
    }
    // The element under the mouse, or the nearest one beside it.
    std::size_t nearest = 0;
    double best = INFINITY;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const auto& rect = shown[index].rect;
        // The distance is horizontal only and is 0 inside an element, so a click on a separator or
        // past the end of the text still finds one.
        const double distance = point.x < rect.minX()   ? rect.minX() - point.x
                                : point.x > rect.maxX() ? point.x - rect.maxX()
                                                        : 0;
        // With a strict comparison the earlier element wins when two are equally far away.
        if (distance < best) {
            best = distance;
            nearest = index;
        }
    }
    select(nearest);
}

void DatePicker::mouseDownInCalendar(graphics::Point point) {
    const auto clock = wallClock(m_date);
    // The geometry comes from the same bounds and page that draw() hands to the painter, so the
    // areas tested here belong to the month on show.
    const auto geometry = StylePainter::calendarGeometry(bounds(), calendarPage(m_date), isFlipped());
    if (geometry.previousMonth.contains(point)) return userSetDate(dateOf(addingMonths(clock, -1)));
    if (geometry.nextMonth.contains(point)) return userSetDate(dateOf(addingMonths(clock, 1)));
    for (std::size_t index = 0; index < geometry.days.size(); ++index)
        if (geometry.days[index].contains(point)) {
            auto picked = clock;
            // The areas are in day order from the first of the month, hence index 0 is day 1.
            picked.day = static_cast<unsigned>(index + 1);
            userSetDate(dateOf(picked));
            return;
        }
}

void DatePicker::mouseDownInClock(graphics::Point point) {
    const auto face = clockFace(bounds());
    const double dx = point.x - face.midX();
    // Makes up positive in either kind of view.
    const double dy = isFlipped() ? face.midY() - point.y : point.y - face.midY();
    const double distance = std::hypot(dx, dy);
    // The corners around the round face do not react.
    if (distance > face.width() / 2) return;
    const double pi = std::acos(-1.0);
    // With x as the first argument the angle starts at twelve and grows clockwise. Adding 1 before
    // the remainder moves the left half from negative to positive: a click at nine gives -0.25,
    // then 0.75.
    const double turn = std::fmod(std::atan2(dx, dy) / (2 * pi) + 1, 1.0);
    auto clock = wallClock(m_date);
    // The hour hand is the shorter one: a click near the centre sets it, further out the minute hand.
    if (distance < face.width() * 0.32)
        clock.hour = static_cast<int>(std::lround(turn * 12) % 12) + (clock.hour >= 12 ? 12 : 0);
    else
        clock.minute = static_cast<int>(std::lround(turn * 60) % 60);
    setByUser(dateOf(clock));
}

void DatePicker::keyDownInCalendar(const Event& event) {
    const auto clock = wallClock(m_date);
    switch (event.keyCode) {
    case keycode::leftArrow:
        return userSetDate(dateOf(addingDays(clock, -1)));
    case keycode::rightArrow:
        return userSetDate(dateOf(addingDays(clock, 1)));
    case keycode::upArrow:
        // A week is one row of the calendar, so up and down move straight to the same weekday.
        return userSetDate(dateOf(addingDays(clock, -7)));
    case keycode::downArrow:
        return userSetDate(dateOf(addingDays(clock, 7)));
    case keycode::pageUp:
        return userSetDate(dateOf(addingMonths(clock, -1)));
    case keycode::pageDown:
        return userSetDate(dateOf(addingMonths(clock, 1)));
    default:
        Control::keyDown(event);
    }
}

void DatePicker::keyDown(const Event& event) {
    const bool modified =
        event.has(modifier::command) || event.has(modifier::control) || event.has(modifier::option);
    // Shift is not among the modifiers turned away, because Shift-Tab is handled below.
    if (!isEnabled() || modified) return Control::keyDown(event);
    if (isGraphical()) {
        if (showsDate()) return keyDownInCalendar(event);
        return Control::keyDown(event);
    }
    const auto shown = elements();
    if (shown.empty()) return Control::keyDown(event);
    const std::size_t last = shown.size() - 1;
    // Without a selection the keys start from the first element, and an index past the end is
    // brought back to the last one.
    const std::size_t current = std::min(m_selected.value_or(0), last);
    switch (event.keyCode) {
    case keycode::leftArrow:
        return select(current > 0 ? current - 1 : 0);
    case keycode::rightArrow:
        return select(std::min(current + 1, last));
    case keycode::upArrow:
    case keycode::downArrow:
        // stepSelected does nothing without a selection, so one is made first.
        if (!m_selected) select(current);
        return stepSelected(event.keyCode == keycode::upArrow ? 1 : -1);
    case keycode::tab: {
        const bool back = event.has(modifier::shift);
        // Tab is kept only while there is an element left in its direction. Passed on from the
        // last one, it can move the focus out of the picker.
        if (m_selected && (back ? current > 0 : current < last))
            return select(back ? current - 1 : current + 1);
        // Past its last element Tab leaves the picker, as it leaves a field.
        return interpretKeyEvents({event});
    }
    case keycode::deleteBackward:
        // Forgets the digits only. The date stays as the last digit set it, and the next digit
        // starts a new number.
        m_typed.clear();
        return;
    default:
        break;
    }
    // Only a single printable byte is taken as typing. The cast matters because std::isprint is
    // undefined for negative values.
    if (event.characters.size() == 1 && std::isprint(static_cast<unsigned char>(event.characters[0]))) {
        if (!m_selected) select(current);
        return typeCharacter(event.characters[0]);
    }
    Control::keyDown(event);
}

// In the text styles the order is the field, then the highlight, then the text, so the highlight
// lies on the well and behind the characters.
void DatePicker::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    const bool date = showsDate();
    const bool time = showsTime();
    if (isGraphical()) {
        if (date) {
            StylePainter::paintCalendar(context, b, calendarPage(m_date), enabled);
        } else if (time) {
            // Both hands are passed as fractions of a turn from twelve: 930 minutes, or 15:30,
            // give about 0.29 for the hour hand and 0.5 for the minute hand.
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
    // The selection shows only while the picker has the focus, and its index is checked again
    // because the list has just been rebuilt.
    if (m_selected && hasFocus()) {
        const auto shown = elements();
        if (*m_selected < shown.size()) {
            context.setFillColor(graphics::Color::selectedTextBackgroundColor());
            // Widens the highlight by a point on each side of the text and takes 3 points off its
            // top and bottom.
            context.fill(shown[*m_selected].rect.insetBy(-1, 3));
        }
    }
    StylePainter::paintCentredLine(context, textFormatter()->string(m_date), area, font(),
                                   StylePainter::textColor(enabled));
}

} // namespace appkit
