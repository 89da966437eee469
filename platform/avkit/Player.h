#pragma once

#include <avkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/URL.h>

#include <optional>

namespace avkit {

// With the platform's numbers.
enum class TimeControlStatus : int { paused = 0, waitingToPlayAtSpecifiedRate = 1, playing = 2 };

// Plays one item at a rate: its place moves on the main run loop's clock, and at the item's end the
// player pauses, as the platform's does. It decodes nothing.
class Player : public foundation::Object {
    VL_OBJECT(Player, foundation::Object)
public:
    // Posted with the player as object whenever the rate changes.
    static inline const foundation::NotificationName rateDidChangeNotification{
        "AVPlayerRateDidChangeNotification"};

    Ref<PlayerItem> currentItem() const { return m_item; }
    std::optional<foundation::URL> currentItemURL() const;
    void replaceCurrentItem(const Ref<PlayerItem>& item);

    // 0 is paused, 1 is normal speed.
    double rate() const { return m_rate; }
    void setRate(double rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    TimeControlStatus timeControlStatus() const;

    double currentTime() const;
    void seek(double seconds);

    double volume() const { return m_volume; }
    void setVolume(double volume);
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }

protected:
    Player() = default;
    explicit Player(const foundation::URL& url);
    explicit Player(const Ref<PlayerItem>& item);
    void didInit() override;

private:
    void follow(const Ref<PlayerItem>& item);

    Ref<PlayerItem> m_item;
    double m_rate{0};
    double m_volume{1};
    bool m_muted{false};
};

} // namespace avkit
