#include <appkit/DatePicker.h>

#include <appkit/PropertyTable.h>

#include <algorithm>

namespace appkit {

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

} // namespace appkit
