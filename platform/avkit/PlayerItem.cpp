#include <avkit/PlayerItem.h>

#include <foundation/NotificationCenter.h>

#include <cmath>

namespace avkit {

void PlayerItem::seek(double seconds) {
    if (std::isfinite(seconds)) m_currentTime = seconds < 0 ? 0 : seconds;
}

void PlayerItem::playToEnd() {
    foundation::NotificationCenter::defaultCenter().post(didPlayToEndTimeNotification, selfRef());
}

} // namespace avkit
