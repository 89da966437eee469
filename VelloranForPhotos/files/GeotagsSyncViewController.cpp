/*
 * Shows the local zone's offset from GMT in three integer fields and joins them back into one
 * string on request. The fields are the only store: the string is built from whatever they hold at
 * the time of the call.
 */
#include <VelloranForPhotos/files/GeotagsSyncViewController.h>

#include <appkit/OutletTable.h>
#include <appkit/TextField.h>

#include <foundation/TimeZone.h>

#include <cstdio>

namespace velloran {

void GeotagsSyncViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = GeotagsSyncViewController;
    table.add("hhTextField", &Self::m_hhTextField);
    table.add("mmTextField", &Self::m_mmTextField);
    table.add("ssTextField", &Self::m_ssTextField);
}

void GeotagsSyncViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    resetToLocalTimeOffset();
}

void GeotagsSyncViewController::resetToLocalTimeOffset() {
    // Truncating division and a remainder with the sign of the offset: west of GMT every non-zero
    // field is negative.
    const long offset = foundation::TimeZone::current().secondsFromGMT();
    // An offset of 20700 seconds fills in 5, 45 and 0.
    m_hhTextField->setIntegerValue(offset % 86400 / 3600);
    m_mmTextField->setIntegerValue(offset % 3600 / 60);
    m_ssTextField->setIntegerValue(offset % 60);
}

std::string GeotagsSyncViewController::hhmmssValue() const {
    char text[80];
    // The width of 2 counts a minus sign, so -3 gets no leading zero. Three 64-bit values with
    // their colons need at most 63 bytes, which fits the buffer.
    std::snprintf(text, sizeof text, "%02li:%02li:%02li", static_cast<long>(m_hhTextField->integerValue()),
                  static_cast<long>(m_mmTextField->integerValue()),
                  static_cast<long>(m_ssTextField->integerValue()));
    return text;
}

} // namespace velloran
