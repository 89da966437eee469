/*
 * Passes rate, seek and time requests on to the current item and keeps the rate itself, so that it
 * survives a change of item. Control goes down through setRate to the item; the item's end comes
 * back up through the handler that follow installs, which sets the rate to 0. Without an item the
 * time is 0 and a seek does nothing.
 */
#include <avkit/Player.h>

#include <avkit/PlayerItem.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <cmath>

namespace avkit {

Player::Player(const foundation::URL& url) : m_item(foundation::make<PlayerItem>(url)) {}

Player::Player(const Ref<PlayerItem>& item) : m_item(item) {}

std::optional<foundation::URL> Player::currentItemURL() const {
    if (!m_item) return std::nullopt;
    return m_item->url();
}

void Player::replaceCurrentItem(const Ref<PlayerItem>& item) {
    // The old item is stopped and loses its handler first, so that its end cannot pause the player
    // once another item plays.
    if (m_item) {
        m_item->setPlaybackRate(0);
        m_item->setEndHandler({});
    }
    m_item = item;
    follow(item);
    if (!item)
        setRate(0);
    else
        item->setPlaybackRate(m_rate);
}

void Player::didInit() {
    foundation::Object::didInit();
    follow(m_item);
}

// At the end of its item the player pauses, before anyone hears of the end, so that a listener that
// seeks and plays again starts a new round.
void Player::follow(const Ref<PlayerItem>& item) {
    if (!item) return;
    Weak<Player> weak = selfRef<Player>();
    item->setEndHandler([weak] {
        if (auto player = weak.lock()) player->setRate(0);
    });
}

void Player::setRate(double rate) {
    if (!std::isfinite(rate)) return;
    // The item goes first, then m_rate, then the post, so that a listener finds both already
    // changed.
    if (m_item) m_item->setPlaybackRate(rate);
    if (rate == m_rate) return;
    m_rate = rate;
    foundation::NotificationCenter::defaultCenter().post(rateDidChangeNotification, selfRef());
}

TimeControlStatus Player::timeControlStatus() const {
    if (m_rate == 0) return TimeControlStatus::paused;
    return m_item && !m_item->isWaitingForFrames() ? TimeControlStatus::playing
                                                   : TimeControlStatus::waitingToPlayAtSpecifiedRate;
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
