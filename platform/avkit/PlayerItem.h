#pragma once

#include <avkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/URL.h>

#include <string>

namespace avkit {

// One file for a player to play. Nothing is decoded: the item keeps its place in time, and reaching the
// end is something the host (or a test) says happened.
class PlayerItem : public foundation::Object {
    VL_OBJECT(PlayerItem, foundation::Object)
public:
    // Posted with the item as object when it has played to its end.
    static inline const foundation::NotificationName didPlayToEndTimeNotification{
        "AVPlayerItemDidPlayToEndTimeNotification"};

    const foundation::URL& url() const { return m_url; }
    // Seconds from the start.
    double currentTime() const { return m_currentTime; }
    void seek(double seconds);
    // Moves to the end and posts didPlayToEndTimeNotification.
    void playToEnd();

protected:
    explicit PlayerItem(foundation::URL url) : m_url(std::move(url)) {}

private:
    foundation::URL m_url;
    double m_currentTime{0};
};

} // namespace avkit
