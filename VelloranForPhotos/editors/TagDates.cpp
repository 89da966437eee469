#include <VelloranForPhotos/editors/TagDates.h>

#include <ledgerine/editions/DateValues.h>
#include <ledgerine/values/TypedValue.h>

#include <foundation/TimeZone.h>

namespace velloran {

foundation::Date editableDate(const ledgerine::ZonedDate& date) {
    // The wall clock in the value's own offset, shown as the same wall clock in the user's zone: a photo
    // taken at 00:30+02:00 shows 00:30 wherever it is opened.
    const foundation::Date wallClock = date.zoneOffsetSeconds
                                           ? foundation::Date::fromTimeIntervalSince1970(
                                                 date.date.timeIntervalSince1970() + *date.zoneOffsetSeconds)
                                           : date.date;
    // Out of the calendar's range the components give no date; the instant is then the best there is.
    return ledgerine::DateValues(wallClock, foundation::TimeZone::gmt()).date().value_or(date.date);
}

} // namespace velloran
