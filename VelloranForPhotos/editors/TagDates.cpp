#include <VelloranForPhotos/editors/TagDates.h>

#include <ledgerine/editions/DateValues.h>
#include <ledgerine/values/TypedValue.h>

#include <foundation/TimeZone.h>

namespace velloran {

foundation::Date editableDate(const ledgerine::ZonedDate& date) {
    if (date.zoneOffsetSeconds) return date.date;
    // Out of the calendar's range the components give no date; the instant is then the best there is.
    return ledgerine::DateValues(date.date, foundation::TimeZone::gmt()).date().value_or(date.date);
}

} // namespace velloran
