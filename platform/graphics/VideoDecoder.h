#pragma once

#include "graphics/Bitmap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace graphics {

// One picture of a movie and the time it is shown at.
struct VideoFrame {
    Bitmap bitmap;
    // Seconds from the start of the movie.
    double time{0};
};

// The pictures of one movie's first video stream, decoded through FFmpeg's libraries (loaded on the first
// movie). Frames come in time order, scaled to the asked size and turned as the stream's display matrix
// says, so that they show as they should. The movie is outside input: opening and decoding throw
// ImageError; damaged packets are skipped, so that a damaged movie gives what can be decoded of it; every
// call ends within its time limit, or when interrupted, with an error. One thread at a time may use a
// decoder; interrupting is safe from any thread.
class VideoDecoder {
public:
    struct Options {
        // When positive, the larger side of every frame is at most this many pixels.
        int maxPixelSize{0};
        // Decoding threads; 0 lets the decoder choose by the processors.
        int threads{1};
        // The most wall time one call may take, in seconds.
        double timeLimit{20};
        // When set and true, every call in progress and every later one fails at once.
        const std::atomic<bool>* interrupt{nullptr};
    };

    // Frames larger than this on a side are scaled down, whatever the options ask.
    static constexpr int kMaxFrameSide = 4096;
    // A movie whose frames hold more pixels than this (a DCI 8K frame) is refused before any is decoded:
    // far below what an image may hold, since a movie frame is only ever shown as a preview.
    static constexpr int64_t kMaxFramePixels = 8192 * 4320;

    // Only a regular file is opened; anything else (a FIFO, a device, a folder) is refused without
    // blocking. Reads that file alone: nothing it names (another file, an address) is followed.
    explicit VideoDecoder(const std::string& path, Options options);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Seconds; NaN when the movie does not say.
    double duration() const;
    // Frames a second as the stream states it; NaN when it does not.
    double frameRate() const;
    // The size frames come at, turned as shown.
    int width() const;
    int height() const;
    // The display matrix as the EXIF orientation (1...8) that turns stored frames as shown.
    int orientation() const;

    // The next frame in time order; none at the end of the stream.
    std::optional<VideoFrame> nextFrame();
    // Moves so that nextFrame() gives the frame shown at `seconds` (the first frame before the first
    // one's time), and the ones after it.
    void seek(double seconds);
    // Moves to the first key frame at or after `seconds` and gives it; none when there is no such frame
    // (the movie is shorter, or what follows cannot be read), and then the decoder should be opened anew.
    std::optional<VideoFrame> keyFrameFrom(double seconds);

private:
    friend Bitmap decodeVideoCover(const std::string& path, int maxPixelSize);
    // Whether the file is a movie whose container lists a video stream (a cover picture is none): false for a
    // sound, or for a file no container reads.
    bool movieHasVideo(const std::string& path);
    friend bool movieHasVideo(const std::string& path);
    struct State;
    std::unique_ptr<State> m_state;
};

// The cover picture a movie's container holds (a QuickTime or MPEG-4 file's cover art, a Matroska file's
// attached picture), at most maxPixelSize on its larger side. Throws ImageError when it has none that
// can be decoded.
Bitmap decodeVideoCover(const std::string& path, int maxPixelSize);
// Whether the file is a movie whose container lists a video stream (a cover picture is none): false for a
// sound, or for a file no container reads.
bool movieHasVideo(const std::string& path);

// A movie's picture for its thumbnail: the first key frame at or after one second, or the first frame of
// a movie that has none there (a shorter one, or one whose later part is damaged), at most maxPixelSize
// on its larger side and turned as shown; its cover when none of its video can be decoded. Throws
// ImageError when the file has neither.
Bitmap decodeVideoThumbnail(const std::string& path, int maxPixelSize);

} // namespace graphics
