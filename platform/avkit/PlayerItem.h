#pragma once

#include <avkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <functional>
#include <string>

namespace avkit {

// One file for a player to play. Nothing is decoded: the item keeps its place in time, which moves on
// the main run loop's clock while its player plays it (the virtual clock in tests), and it posts its
// end when that place reaches its duration. The duration is read from a QuickTime or MPEG-4 file's
// movie header; other files have none and play until they are stopped, or until the host (or a test)
// says that they ended.
class PlayerItem : public foundation::Object {
    VL_OBJECT(PlayerItem, foundation::Object)
public:
    // Posted with the item as object when it has played to its end.
    static inline const foundation::NotificationName didPlayToEndTimeNotification{
        "AVPlayerItemDidPlayToEndTimeNotification"};

    const foundation::URL& url() const { return m_url; }
    // Seconds; NaN when the file does not say.
    double duration() const { return m_duration; }
    // Seconds from the start.
    double currentTime() const;
    void seek(double seconds);
    // Moves to the end and posts didPlayToEndTimeNotification.
    void playToEnd();

    // The player's rate reaches the item through here; main thread.
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }
    // Run at the end, before the end is posted; the item's player pauses there.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    // The movie header's duration of a QuickTime or MPEG-4 file's bytes, in seconds; NaN without one.
    static double movieDuration(const std::string& path);

protected:
    explicit PlayerItem(foundation::URL url);
    void deinit() override;

private:
    void anchor();
    void scheduleEnd();
    void cancelEnd();

    foundation::URL m_url;
    double m_duration;
    double m_position{0};
    double m_anchorClock{0};
    double m_rate{0};
    foundation::RunLoop::TimerID m_endTimer{0};
    std::function<void()> m_endHandler;
};

} // namespace avkit
