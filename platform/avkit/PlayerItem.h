#pragma once

#include <avkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace avkit {

class FrameDecoder;
struct FrameDecoderResult;

// One file for a player to play. The item keeps its place in time, which moves on the main run loop's
// clock while its player plays it (the virtual clock in tests), and it posts its end when that place
// reaches its duration. The duration is read from a QuickTime or MPEG-4 file's movie header, or from the
// movie itself once it is opened; a file that says none plays until it is stopped, or until the host (or
// a test) says that it ended.
//
// The picture follows the place: once a view asks for frames, a worker decodes the frames from the place
// on, a few ahead of it at most, and each becomes the current frame when the place reaches its time. Frames
// whose time has passed before they could be shown are dropped; a seek, a backward rate or a place far past
// what is decoded starts again from the frame of the new place. Sound is not played. When the item goes away
// its decoding stops and the movie is closed.
class PlayerItem : public foundation::Object {
    VL_OBJECT(PlayerItem, foundation::Object)
public:
    // Posted with the item as object when it has played to its end.
    static inline const foundation::NotificationName didPlayToEndTimeNotification{
        "AVPlayerItemDidPlayToEndTimeNotification"};
    // Posted with the item as object when its current frame changes; main thread.
    static inline const foundation::NotificationName videoFrameDidChangeNotification{
        "PlayerItemVideoFrameDidChangeNotification"};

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

    // Starts decoding frames, if it has not started: what shows the item's picture asks for it. Main
    // thread.
    void requestVideoFrames();
    // Playing, the place waits for the first frame after the movie is opened or sought.
    bool isWaitingForFrames() const { return m_waiting; }
    // The frame of the current place; null before the first one is decoded, or when the movie has no
    // picture that can be decoded.
    const graphics::Image* currentVideoFrame() const { return m_shown ? &m_shown->image : nullptr; }
    // Why the movie shows no picture, in words ("The movie's data is damaged."), once its frames have
    // failed to decode; none while they decode, or before they are asked for.
    const std::optional<std::string>& videoFailure() const { return m_failure; }
    // With a failure: the cover picture the movie's container holds, when it has one.
    const std::optional<graphics::Image>& coverImage() const { return m_cover; }
    // The pixels a frame has, turned as shown; zero until the movie is opened.
    graphics::Size presentationSize() const { return m_presentationSize; }
    // Frames that came due while playing but were never shown in their time, for those who measure.
    int droppedVideoFrameCount() const { return m_droppedFrames; }

    // The movie header's duration of a QuickTime or MPEG-4 file's bytes, in seconds; NaN without one.
    static double movieDuration(const std::string& path);

    ~PlayerItem() override;

protected:
    explicit PlayerItem(foundation::URL url);
    void deinit() override;

private:
    struct Frame {
        graphics::Image image;
        double time{0};
    };
    void anchor();
    void scheduleEnd();
    void cancelEnd();

    // Whether the place waits for the first frame of a new round while playing.
    enum class RoundStart { waiting, running };
    void seekFrames(double seconds, RoundStart start);
    void presentFrames();
    void receiveFrames(const FrameDecoderResult& result);
    void cancelFrameTimer();
    double frameSlot() const;
    double backwardLimit() const;
    void updateWaiting();

    foundation::URL m_url;
    double m_duration;
    double m_position{0};
    double m_anchorClock{0};
    double m_rate{0};
    bool m_waiting{false};
    foundation::RunLoop::TimerID m_endTimer{0};
    std::function<void()> m_endHandler;

    std::unique_ptr<FrameDecoder> m_decoder;
    // Decoded, not yet due, in time order.
    std::deque<Frame> m_ahead;
    std::optional<Frame> m_shown;
    // Frames asked for in this round and not answered yet.
    int m_asked{0};
    std::uint64_t m_round{0};
    // Where this round started: a seek's time.
    double m_roundStart{0};
    bool m_framesEnded{false};
    bool m_framesFailed{false};
    std::optional<std::string> m_failure;
    std::optional<graphics::Image> m_cover;
    // The first frame of a round shows when it comes, whatever its time.
    bool m_showNextFrame{true};
    bool m_roundWaits{true};
    double m_frameRate{0};
    graphics::Size m_presentationSize;
    int m_droppedFrames{0};
    foundation::RunLoop::TimerID m_frameTimer{0};
};

} // namespace avkit
