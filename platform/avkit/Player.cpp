#include <avkit/Player.h>

#include <avkit/PlayerItem.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <cmath>

namespace avkit {

Player::Player(const foundation::URL& url) : m_item(foundation::make<PlayerItem>(url)) {}

std::optional<foundation::URL> Player::currentItemURL() const {
    if (!m_item) return std::nullopt;
    return m_item->url();
}

void Player::replaceCurrentItem(const Ref<PlayerItem>& item) {
    m_item = item;
    if (!item) setRate(0);
}

void Player::setRate(double rate) {
    if (!std::isfinite(rate) || rate == m_rate) return;
    m_rate = rate;
    foundation::NotificationCenter::defaultCenter().post(rateDidChangeNotification, selfRef());
}

TimeControlStatus Player::timeControlStatus() const {
    if (m_rate == 0) return TimeControlStatus::paused;
    return m_item ? TimeControlStatus::playing : TimeControlStatus::waitingToPlayAtSpecifiedRate;
}

double Player::currentTime() const {
    return m_item ? m_item->currentTime() : 0;
}

void Player::seek(double seconds) {
    if (m_item) m_item->seek(seconds);
}

void Player::setVolume(double volume) {
    if (std::isfinite(volume)) m_volume = std::clamp(volume, 0.0, 1.0);
}

} // namespace avkit
