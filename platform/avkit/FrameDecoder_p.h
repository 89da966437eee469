#pragma once

// Private to the player item: its frames, decoded on a worker. Not a public header.

#include <foundation/Forward.h>

#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace foundation {
class DispatchQueue;
}

namespace avkit {

struct DecodedFrame {
    graphics::Image image;
    double time{0};
};

struct MovieDescription {
    // Seconds; NaN when the movie does not say.
    double duration{0};
    double frameRate{0};
    // Pixels, turned as shown.
    graphics::Size presentationSize;
};

struct FrameDecoderResult {
    std::uint64_t round{0};
    // None at the end of the stream.
    std::optional<DecodedFrame> frame;
    // With the result of the step that opened the movie.
    std::optional<MovieDescription> description;
    // The movie cannot be decoded (any more); no further result comes. The error in full, for the log, and
    // in words for the person who looks at the player.
    std::optional<std::string> error;
    std::string reason;
    // With an error: the cover picture the movie's container holds, when it has one, and whether the file
    // has any video at all (a sound has none, and no picture to miss).
    std::optional<graphics::Image> cover;
    bool hasVideo{true};
};

// Decodes one movie's frames on a serial worker of its own, one step at a time as its item asks, and
// hands each result to the main queue. Every step carries the round it was asked in: a seek starts a new
// round, and steps of earlier rounds that have not run yet are skipped, so that the item only ever
// waits for the frames of its latest time. The movie is opened by the first step. Going away stops the
// step that runs (the decoder is interrupted) and skips the queued ones; the movie is closed when the
// last step is done with it.
class FrameDecoder {
public:
    using Handler = std::function<void(const FrameDecoderResult& result)>;

    // Frames larger than this on a side are decoded smaller: a player shows a movie in a window, and the
    // frames held ahead stay within a few tens of megabytes.
    static constexpr int kMaxPixelSize = 1920;

    // The handler runs on the main thread.
    FrameDecoder(std::string path, Handler handler);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // The next frame after the last one given.
    void decodeNext(std::uint64_t round);
    // The frame shown at `seconds`, starting `round`; the next frames follow it.
    void seek(std::uint64_t round, double seconds);

    // Tests: runs on the worker before each step of every decoder, so that a test can hold the decoding
    // back while the clock runs on, as a decoder that cannot keep up. None (an empty function) by default.
    static void setWillStep(std::function<void()> hook);

private:
    struct Worker;
    void queue(std::uint64_t round, std::optional<double> seekSeconds);

    std::shared_ptr<Worker> m_worker;
    foundation::Ref<foundation::DispatchQueue> m_queue;
};

} // namespace avkit
