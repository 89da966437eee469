#pragma once

#include <appkit/Control.h>

#include <foundation/Date.h>

#include <cstdint>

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
class DatePicker : public Control {
    VL_OBJECT(DatePicker, Control)
public:
    static void registerProperties(PropertyTable& table);

    foundation::Date dateValue() const { return m_date; }
    void setDateValue(foundation::Date date);
    DatePickerElements datePickerElements() const { return m_elements; }
    void setDatePickerElements(DatePickerElements elements) { m_elements = elements; }
    DatePickerStyle datePickerStyle() const { return m_style; }
    void setDatePickerStyle(DatePickerStyle style) { m_style = style; }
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

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    DatePicker() = default;
    explicit DatePicker(const graphics::Rect& frame) : Control(frame) {}

private:
    foundation::Date m_date{foundation::Date::now()};
    DatePickerElements m_elements{datePickerElement::yearMonthDay | datePickerElement::hourMinuteSecond};
    DatePickerStyle m_style{DatePickerStyle::textFieldAndStepper};
    DatePickerMode m_mode{DatePickerMode::single};
    foundation::Date m_minDate{foundation::Date::distantPast()};
    foundation::Date m_maxDate{foundation::Date::distantFuture()};
    double m_timeInterval{0};
};

} // namespace appkit
