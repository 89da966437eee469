#pragma once

#include <appkit/DatePicker.h>

namespace velloran {

// The date picker interface files name. It adds nothing to the platform's.
class VlDatePicker : public appkit::DatePicker {
    VL_OBJECT(VlDatePicker, appkit::DatePicker)
protected:
    VlDatePicker() = default;
    explicit VlDatePicker(const graphics::Rect& frame) : appkit::DatePicker(frame) {}
};

} // namespace velloran
