#pragma once

#include <appkit/Control.h>

#include <foundation/Date.h>
#include <foundation/DateFormatter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace appkit {

// The elements a picker shows, with the platform's bits: 224 is year-month-day, 14 hour-minute-second,
// 238 both.
using DatePickerElements = std::uint32_t;
namespace datePickerElement {
inline constexpr DatePickerElements hourMinute = 0x000c;
inline constexpr DatePickerElements hourMinuteSecond = 0x000e;
inline constexpr DatePickerElements timeZone = 0x0010;
inline constexpr DatePickerElements yearMonth = 0x00c0;
inline constexpr DatePickerElements yearMonthDay = 0x00e0;
inline constexpr DatePickerElements era = 0x0100;
} // namespace datePickerElement

enum class DatePickerStyle : int { textFieldAndStepper = 0, clockAndCalendar = 1, textField = 2 };
enum class DatePickerMode : int { single = 0, range = 1 };

// A date value within optional bounds; a change by the user sends the action.
//
// The text styles show the date in the locale's short form and the time with seconds, as the elements
// say, and a person edits it element by element, as on the platform: a click picks the element under
// the mouse (Tab, Shift-Tab and the left and right arrows move between them, a typed separator to the
// next), typed digits set it at once, the up and down arrows and the stepper step it within its range
// without carrying into the next one, and "a" or "p" sets the day period. Every change is the user's, so
// a date that is typed counts without Return. The graphical style picks a day on its calendar page (its
// arrows turn the month; the arrow keys move the day, Page Up and Page Down the month) or sets the clock's
// hands where they are clicked: the hour hand near the centre, the minute hand further out.
// Dates are shown and edited as wall clocks of the current time zone.
class DatePicker : public Control {
    VL_OBJECT(DatePicker, Control)
public:
    using Unit = foundation::DateFormatter::Field::Unit;
    // One element of the text that a text-style picker shows, and where it stands in the view.
    struct Element {
        Unit unit{Unit::other};
        std::string text;
        // Where it starts in shownText(), in bytes.
        std::size_t location{0};
        graphics::Rect rect;
    };

    static void registerProperties(PropertyTable& table);

    foundation::Date dateValue() const { return m_date; }
    void setDateValue(foundation::Date date);
    DatePickerElements datePickerElements() const { return m_elements; }
    void setDatePickerElements(DatePickerElements elements);
    DatePickerStyle datePickerStyle() const { return m_style; }
    void setDatePickerStyle(DatePickerStyle style);
    DatePickerMode datePickerMode() const { return m_mode; }
    void setDatePickerMode(DatePickerMode mode) { m_mode = mode; }
    foundation::Date minDate() const { return m_minDate; }
    void setMinDate(foundation::Date date) { m_minDate = date; }
    foundation::Date maxDate() const { return m_maxDate; }
    void setMaxDate(foundation::Date date) { m_maxDate = date; }
    double timeInterval() const { return m_timeInterval; }
    void setTimeInterval(double interval) { m_timeInterval = interval; }

    std::any objectValue() const override { return m_date; }
    void setObjectValue(std::any value) override;

    // The user's change: the date (kept within the bounds), then the action.
    void userSetDate(foundation::Date date);

    // The text a text-style picker shows, and its editable elements in reading order; empty for the
    // graphical style and when no element is shown.
    std::string shownText() const;
    std::vector<Element> elements() const;
    // The index among elements() of the one that typing changes; none while the picker has no focus.
    std::optional<std::size_t> selectedElement() const { return m_selected; }

    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    DatePicker() = default;
    explicit DatePicker(const graphics::Rect& frame) : Control(frame) {}

private:
    bool isGraphical() const { return m_style == DatePickerStyle::clockAndCalendar; }
    bool showsDate() const;
    bool showsTime() const;
    bool hasFocus() const;
    Ref<foundation::DateFormatter> textFormatter() const;
    void select(std::optional<std::size_t> element);
    void setByUser(foundation::Date date);
    void stepSelected(int delta);
    void typeCharacter(char character);
    void mouseDownInCalendar(graphics::Point point);
    void mouseDownInClock(graphics::Point point);
    void keyDownInCalendar(const Event& event);

    foundation::Date m_date{foundation::Date::now()};
    DatePickerElements m_elements{datePickerElement::yearMonthDay | datePickerElement::hourMinuteSecond};
    DatePickerStyle m_style{DatePickerStyle::textFieldAndStepper};
    DatePickerMode m_mode{DatePickerMode::single};
    foundation::Date m_minDate{foundation::Date::distantPast()};
    foundation::Date m_maxDate{foundation::Date::distantFuture()};
    double m_timeInterval{0};
    std::optional<std::size_t> m_selected;
    // The digits typed into the selected element since it was picked.
    std::string m_typed;
};

} // namespace appkit
