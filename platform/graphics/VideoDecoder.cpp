/*
 * Decodes a movie through FFmpeg, reached by a table of its functions, into upright RGBA bitmaps
 * with their times. One State holds the file, the demuxer, the decoder and the scaler: open() sets
 * them up, decode() passes packets in and takes frames out, and picture() scales, converts and
 * turns a frame. seek() and keyFrameFrom() first drop what is buffered through restart(), then
 * decode forward from a key frame. beginCall() must come before work on the file, since reads and
 * decoding stop at the deadline it sets. The functions at the end reuse these parts to look for
 * video, read a cover or make a thumbnail.
 */
#include "graphics/VideoDecoder.h"

#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"
#include "graphics/VideoBuffer_p.h"
#include "graphics/VideoLibrary_p.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace graphics {

namespace {

using Clock = std::chrono::steady_clock;

// Not a number compares false with everything, so a test such as duration < 1 does not hold for an
// unknown value; decodeVideoFrameThumbnail relies on it.
constexpr double kUnknownValue = std::numeric_limits<double>::quiet_NaN();
constexpr int kReadBufferSize = 64 * 1024;
// The containers of the movies the viewer reads (QuickTime and MPEG-4, AVI, Matroska, MPEG transport
// streams). Keeping to them keeps out the formats that name other files or addresses (playlists,
// concatenation lists), which a planted movie would otherwise make the program open.
constexpr const char* kContainers = "mov,avi,matroska,mpegts";
// Decoding errors in a row after the end of the input past which a stream is taken as ended.
constexpr int kMaxErrorsAtEnd = 64;
// Frames looked at after a forward seek for one at its time, as some containers land before it.
constexpr int kMaxFramesToKeyFrame = 600;

// FFmpeg's own codes are tested first; system errors arrive as a negated errno, so -2 is looked up
// as errno 2. Anything else is shown as its number.
std::string videoErrorText(int error) {
    if (error == AVERROR_INVALIDDATA) return "invalid data";
    if (error == AVERROR_EOF) return "the movie ends early";
    if (error == AVERROR_STREAM_NOT_FOUND) return "no video in the movie";
    if (error == AVERROR_DECODER_NOT_FOUND) return "no decoder for its video";
    if (error == AVERROR_PATCHWELCOME) return "a feature its decoder lacks";
    if (error < 0 && error > -4096) return std::strerror(-error);
    return "error " + std::to_string(error);
}

// The EXIF orientation that shows a frame as the display matrix says; the matrix's quarter turns and
// mirrors are read as the ffmpeg command reads them, and other angles are left alone.
int orientationOf(const int32_t* matrix, const VideoLibrary& av) {
    // The angle is brought into 0 to 359, so -90 becomes 270. A matrix with 0, 1 in its first row
    // and -1, 0 in its second gives 90 here, and as matrix[3] is negative the result is 6. A
    // mirror shares its angle with a plain turn, so the signs of the matrix tell them apart. A
    // singular matrix gives not a number, matches no case and leaves the frame as it is.
    double theta = -std::round(av.display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1) return matrix[3] > 0 ? 5 : 6;
    if (std::fabs(theta - 180) < 1) {
        bool mirrored = matrix[0] < 0, flipped = matrix[4] < 0;
        return mirrored && flipped ? 3 : mirrored ? 2 : flipped ? 4 : 1;
    }
    if (std::fabs(theta - 270) < 1) return matrix[3] < 0 ? 7 : 8;
    if (std::fabs(theta) < 1) return matrix[4] < 0 ? 4 : 1;
    return 1;
}

// With a base of 1/90000, 180000 ticks are 2 seconds.
double ticksToSeconds(int64_t value, AVRational base) {
    return base.den == 0 ? kUnknownValue : double(value) * base.num / base.den;
}

// May still be AV_NOPTS_VALUE when the frame has neither stamp, so callers test for it before
// comparing.
int64_t stampOf(const AVFrame* frame) {
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

// Null stands for FFmpeg's allocator. It is read when a ConversionBuffer allocates, so a change
// does not touch a buffer that already exists.
const VideoBufferAllocator* videoBufferAllocator = nullptr;

// The buffer frames are converted into, kept from one frame to the next while their size stays.
class ConversionBuffer {
public:
    explicit ConversionBuffer(const VideoLibrary& av) : m_av(&av) {}
    ConversionBuffer(const ConversionBuffer&) = delete;
    ConversionBuffer& operator=(const ConversionBuffer&) = delete;
    ~ConversionBuffer() { release(); }

    // Reused when the size is exactly the same; otherwise the old buffer goes first and the
    // contents are not carried over. Null when the allocation fails, which leaves the object empty
    // and ready for another try.
    std::uint8_t* ofSize(std::size_t size) {
        if (m_data && m_size == size) return m_data;
        release();
        // Remembered with the buffer, so that it is released by the allocator it came from even if
        // the global one has been changed since.
        m_allocator = videoBufferAllocator;
        m_data = static_cast<std::uint8_t*>(m_allocator ? m_allocator->allocate(size) : m_av->malloc(size));
        m_size = m_data ? size : 0;
        return m_data;
    }

private:
    void release() {
        if (!m_data) return;
        if (m_allocator)
            m_allocator->release(m_data, m_size);
        else
            m_av->free(m_data);
        m_data = nullptr;
        m_size = 0;
    }

    const VideoLibrary* m_av;
    const VideoBufferAllocator* m_allocator{nullptr};
    std::uint8_t* m_data{nullptr};
    std::size_t m_size{0};
};

// A decoded frame owned until it is handed on.
class OwnedFrame {
public:
    // Takes over the frame: it is freed on every way out of a scope, exceptions included, unless
    // release() has given it away.
    explicit OwnedFrame(const VideoLibrary& av, AVFrame* frame) : m_av(&av), m_frame(frame) {}
    OwnedFrame(OwnedFrame&& other) noexcept
        : m_av(other.m_av), m_frame(std::exchange(other.m_frame, nullptr)) {}
    // The old frame goes to the other object, whose destructor frees it.
    OwnedFrame& operator=(OwnedFrame&& other) noexcept {
        std::swap(m_frame, other.m_frame);
        return *this;
    }
    ~OwnedFrame() {
        if (m_frame) m_av->frame_free(&m_frame);
    }
    AVFrame* get() const { return m_frame; }
    AVFrame* release() { return std::exchange(m_frame, nullptr); }

private:
    const VideoLibrary* m_av;
    AVFrame* m_frame;
};

} // namespace

// A width of 100 needs 400 bytes a row, rounded up to a stride of 448; with a height of 10 the
// size is 4480 + 64 = 4544 bytes. Sides below 1 count as 1.
VideoBufferLayout videoBufferLayout(int width, int height) {
    const std::size_t row = static_cast<std::size_t>(std::max(width, 1)) * 4;
    const std::size_t stride =
        (row + kVideoBufferAlignment - 1) / kVideoBufferAlignment * kVideoBufferAlignment;
    return {static_cast<int>(stride),
            stride * static_cast<std::size_t>(std::max(height, 1)) + kVideoBufferAlignment};
}

void setVideoBufferAllocator(const VideoBufferAllocator* allocator) {
    videoBufferAllocator = allocator;
}

// Owns what a movie needs from the file descriptor up. FFmpeg holds its address for the read, seek
// and interrupt callbacks, so it must stay in one place while the container is open.
struct VideoDecoder::State {
    const VideoLibrary* av{nullptr};
    Options options;
    std::string path;
    int fd{-1};
    int64_t fileSize{0};
    // Until beginCall() sets it this is the clock's epoch, which counts as passed: a read before
    // that would be refused as cancelled.
    Clock::time_point deadline;

    AVIOContext* io{nullptr};
    AVFormatContext* format{nullptr};
    AVCodecContext* codec{nullptr};
    AVPacket* packet{nullptr};
    // The decoder was full and did not take `packet`; it is sent again before another one is read.
    bool packetWaiting{false};
    // The decoder has been told that no more packets come, and from then on it is only drained.
    // restart() clears this.
    bool inputEnded{false};
    SwsContext* scaler{nullptr};
    // The scaler's colours were set for these.
    SwsContext* tunedScaler{nullptr};
    int tunedColorspace{-1};
    int tunedRange{-1};
    // Decoded after a seek, to be given before anything else.
    std::deque<AVFrame*> ready;
    std::unique_ptr<ConversionBuffer> converted;

    int stream{-1};
    AVRational timeBase{0, 1};
    // The stream's first stamp in its own ticks. Times given out and asked for are relative to it,
    // so a stream that starts at a large stamp still begins at 0.
    int64_t start{0};
    AVRational aspect{1, 1};
    double duration{kUnknownValue};
    double frameRate{kUnknownValue};
    // The time of the last picture given, from which timeOf() guesses the next one for a frame
    // without a stamp.
    double lastTime{0};
    int orientation{1};
    int width{0};
    int height{0};

    // Each part is tested first, as opening may have thrown at any step. The io context goes after
    // the format context that reads through it, and its buffer is taken from io->buffer because
    // the library may have replaced the one it was given.
    ~State() {
        converted.reset();
        for (auto* frame : ready)
            av->frame_free(&frame);
        if (scaler) av->sws_free_context(scaler);
        if (packet) av->packet_free(&packet);
        if (codec) av->codec_free_context(&codec);
        if (format) av->format_close_input(&format);
        if (io) {
            av->free(io->buffer);
            av->io_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    bool cancelled() const {
        return (options.interrupt && options.interrupt->load()) || Clock::now() > deadline;
    }
    // The limit holds for one public call, not for the decoder's life. A negative limit counts as
    // 0.
    void beginCall() {
        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::max(0.0, options.timeLimit)));
    }
    [[noreturn]] void fail(ImageError::Code code, const std::string& detail) const {
        throw ImageError(code, path + ": " + detail);
    }
    // An interrupt is looked at first and reported as fileReadFailed, a passed deadline as
    // corruptData. decodeVideoThumbnail depends on the difference: it gives up on the first and
    // tries the cover after the second.
    void failIfCancelled() const {
        if (options.interrupt && options.interrupt->load())
            fail(ImageError::Code::fileReadFailed, "interrupted");
        if (Clock::now() > deadline) fail(ImageError::Code::corruptData, "decoding took too long");
    }

    // FFmpeg's read callback. A read broken off by a signal is tried again, and the end of the
    // file must be AVERROR_EOF, since 0 bytes is not how FFmpeg is told of it.
    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* state = static_cast<State*>(opaque);
        if (state->cancelled()) return AVERROR_EXIT;
        for (;;) {
            ssize_t count = ::read(state->fd, buffer, static_cast<size_t>(size));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return AVERROR(errno);
            return count == 0 ? AVERROR_EOF : static_cast<int>(count);
        }
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* state = static_cast<State*>(opaque);
        // FFmpeg asks for the size through the same callback; nothing is moved then. AVSEEK_FORCE
        // is masked off below because lseek does not know that flag.
        if (whence & AVSEEK_SIZE) return state->fileSize;
        off_t position = ::lseek(state->fd, offset, whence & ~AVSEEK_FORCE);
        return position < 0 ? AVERROR(errno) : position;
    }
    static int interrupted(void* opaque) { return static_cast<State*>(opaque)->cancelled() ? 1 : 0; }
    // Nothing the movie names is opened beside it.
    static int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
        return AVERROR(EPERM);
    }

    // Containers list a cover picture as a video stream too; its disposition tells it apart.
    static bool isShownVideo(const AVStream* stream) {
        return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
               !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
    }
    void failIfTooLarge(const AVCodecParameters* parameters) const {
        // Multiplied in 64 bits, as two large sides such as 65536 x 65536 overflow an int.
        if (int64_t(parameters->width) * parameters->height > VideoDecoder::kMaxFramePixels)
            fail(ImageError::Code::tooLarge, std::to_string(parameters->width) + " x " +
                                                 std::to_string(parameters->height) +
                                                 " pixels, more than a movie frame may have");
    }
    void openContainer();
    void openStreamsOnly(const std::string& file);
    void open();
    OwnedFrame newFrame() const {
        OwnedFrame frame(*av, av->frame_alloc());
        if (!frame.get()) fail(ImageError::Code::tooLarge, "out of memory");
        return frame;
    }
    // The inverse of timeOf(): at a base of 1/90000, 2 seconds are start + 180000. Negative times
    // become the start, and the cap keeps the conversion to int64_t in range for huge or infinite
    // ones. timeBase.num must not be 0, which open() has checked.
    int64_t ticksAt(double seconds) const {
        double ticks = std::max(0.0, seconds) * timeBase.den / timeBase.num;
        return start + int64_t(std::min(ticks, 4e18));
    }
    bool decode(AVFrame* frame);
    double timeOf(const AVFrame* frame);
    VideoFrame picture(const AVFrame* frame);
    void restart();
};

void VideoDecoder::State::openContainer() {
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the check below then
    // refuses whatever is not a regular file. It is made on the descriptor, so it concerns the
    // very file that is read.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail(ImageError::Code::fileReadFailed, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(ImageError::Code::fileReadFailed, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) fail(ImageError::Code::fileReadFailed, "not a regular file");
    fileSize = info.st_size;

    // Must come from FFmpeg's allocator, since the library may free or replace it. Until the io
    // context exists nothing else owns it, hence the free by hand if that allocation fails.
    auto* buffer = static_cast<unsigned char*>(av->malloc(kReadBufferSize));
    if (!buffer) fail(ImageError::Code::tooLarge, "out of memory");
    io = av->io_alloc_context(buffer, kReadBufferSize, 0, this, &State::read, nullptr, &State::seek);
    if (!io) {
        av->free(buffer);
        fail(ImageError::Code::tooLarge, "out of memory");
    }
    format = av->format_alloc_context();
    if (!format) fail(ImageError::Code::tooLarge, "out of memory");
    format->pb = io;
    format->interrupt_callback = {&State::interrupted, this};
    format->io_open = &State::refuseOpen;
    // A copy made by FFmpeg's allocator, because the format context frees its options itself.
    format->format_whitelist = av->strdup(kContainers);
    // On failure the library frees the context and empties the pointer.
    if (int error = av->format_open_input(&format, nullptr, nullptr, nullptr); error < 0) {
        // A cancelled read comes back as an ordinary error, so this goes first; otherwise an
        // interrupt would be reported as an unsupported format.
        failIfCancelled();
        fail(ImageError::Code::unsupportedFormat, videoErrorText(error));
    }
}

void VideoDecoder::State::open() {
    openContainer();
    // Probing decodes a frame of each stream: a movie is refused on the size its container declares for
    // its video, and a frame that declares itself larger than the budget is never decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (isShownVideo(format->streams[i])) {
            failIfTooLarge(format->streams[i]->codecpar);
            break;
        }
    // FFmpeg takes an array with one dictionary for each stream here.
    std::vector<AVDictionary*> probeOptions(format->nb_streams, nullptr);
    const std::string maxPixels = std::to_string(VideoDecoder::kMaxFramePixels);
    for (auto& each : probeOptions)
        av->dict_set(&each, "max_pixels", maxPixels.c_str(), 0);
    int probed = av->format_find_stream_info(format, probeOptions.empty() ? nullptr : probeOptions.data());
    // Freed before the result is looked at, since a failure throws and would leak them.
    for (auto& each : probeOptions)
        av->dict_free(&each);
    if (probed < 0) {
        failIfCancelled();
        fail(ImageError::Code::corruptData, videoErrorText(probed));
    }
    // The first video stream, as the movie lists them, and not the library's pick of the largest one;
    // a cover picture is no video, and counts only in a movie that has nothing else.
    int first = -1;
    for (unsigned i = 0; i < format->nb_streams && first < 0; ++i)
        if (isShownVideo(format->streams[i])) first = int(i);
    const AVCodec* decoder = nullptr;
    // A stream number of 0 or more binds the choice to that stream; -1 leaves it to the library,
    // which is how a cover gets chosen when there is nothing else. The call also finds the
    // decoder.
    stream = av->find_best_stream(format, AVMEDIA_TYPE_VIDEO, first, -1, &decoder, 0);
    if (stream < 0) fail(ImageError::Code::unsupportedFormat, videoErrorText(stream));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;

    const AVStream* video = format->streams[stream];
    const AVCodecParameters* parameters = video->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0)
        fail(ImageError::Code::corruptData, "no picture size");
    // Checked again for the stream chosen, whose size probing may have filled in or changed.
    failIfTooLarge(parameters);
    timeBase = video->time_base;
    // Both parts are divisors later, in ticksAt() and ticksToSeconds().
    if (timeBase.num <= 0 || timeBase.den <= 0) fail(ImageError::Code::corruptData, "no time base");
    start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    // The stream's own length comes first, then the container's, which is in microseconds: 2500000
    // is 2.5 seconds. With neither it stays unknown.
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        duration = ticksToSeconds(video->duration, timeBase);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration = double(format->duration) / AV_TIME_BASE;
    // The average rate if there is one, else the library's estimate; 30000/1001 gives about 29.97.
    AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                     : video->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameRate = double(rate.num) / rate.den;
    AVRational sampleAspect =
        video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio : parameters->sample_aspect_ratio;
    // Pixels wider or taller than sixteen to one are no aspect a camera gives: drawn square instead.
    if (sampleAspect.num > 0 && sampleAspect.den > 0 && sampleAspect.num <= 16 * int64_t(sampleAspect.den) &&
        sampleAspect.den <= 16 * int64_t(sampleAspect.num))
        aspect = sampleAspect;
    size_t matrixSize = 0;
    if (const auto* matrix = reinterpret_cast<const int32_t*>(
            av->stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize));
        matrix && matrixSize >= 9 * sizeof(int32_t))
        orientation = orientationOf(matrix, *av);

    codec = av->codec_alloc_context3(decoder);
    if (!codec) fail(ImageError::Code::tooLarge, "out of memory");
    if (int error = av->codec_parameters_to_context(codec, parameters); error < 0)
        fail(ImageError::Code::corruptData, videoErrorText(error));
    codec->thread_count = std::max(0, options.threads);
    // Holds for the frames themselves, which may declare another size than the container did.
    codec->max_pixels = VideoDecoder::kMaxFramePixels;
    codec->pkt_timebase = timeBase;
    if (int error = av->codec_open2(codec, decoder, nullptr); error < 0)
        fail(ImageError::Code::unsupportedFormat, videoErrorText(error));
    packet = av->packet_alloc();
    if (!packet) fail(ImageError::Code::tooLarge, "out of memory");

    // The size frames will come at, for those who lay out before the first one.
    int shownWidth = int(std::lround(double(parameters->width) * aspect.num / aspect.den));
    // 1440 x 1080 with 4:3 pixels is shown at 1920 x 1080; a limit of 960 scales it by 0.5 to 960
    // x 540, and an orientation of 6 makes that 540 x 960. Small frames are not enlarged.
    // picture() repeats this sum for each frame's own size, so change both together.
    int limit = options.maxPixelSize > 0 ? std::min(options.maxPixelSize, kMaxFrameSide) : kMaxFrameSide;
    double scale = std::min(1.0, double(limit) / std::max(shownWidth, parameters->height));
    width = std::max(1, int(std::lround(shownWidth * scale)));
    height = std::max(1, int(std::lround(parameters->height * scale)));
    if (orientation >= 5) std::swap(width, height);
}

// The next decoded frame into `frame`; false at the end of the stream. Packets that do not decode are
// skipped.
bool VideoDecoder::State::decode(AVFrame* frame) {
    // Counts within one call, and a good frame returns, so these are errors in a row.
    int errorsAtEnd = 0;
    for (;;) {
        failIfCancelled();
        // Frames are taken out before a packet goes in, as one packet may give several frames or
        // none, and a full decoder accepts nothing until it is emptied.
        int received = av->codec_receive_frame(codec, frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) return false;
        // Before the end of the input an error is passed over and the next packet is tried. After
        // it there is no packet left to move things on, so the 65th error ends the stream.
        if (received != AVERROR(EAGAIN) && inputEnded && ++errorsAtEnd > kMaxErrorsAtEnd) return false;
        if (inputEnded) continue;
        if (!packetWaiting) {
            int read = av->read_frame(format, packet);
            if (read < 0) {
                failIfCancelled();
                // A read error is the end of what can be read: the decoder gives what it still holds.
                inputEnded = true;
                // A null packet starts the draining: frames held back for reordering come out,
                // then AVERROR_EOF.
                av->codec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index != stream) {
                av->packet_unref(packet);
                continue;
            }
        }
        int sent = av->codec_send_packet(codec, packet);
        // EAGAIN means the packet was not taken, so it is kept for the next round. After any other
        // result it is let go, which is how a packet that does not decode gets skipped.
        packetWaiting = sent == AVERROR(EAGAIN);
        if (!packetWaiting) av->packet_unref(packet);
    }
}

// A frame without a stamp follows the last one by one frame's length, 1.00 to 1.04 at 25 frames a
// second, or repeats its time when the rate is unknown. It changes lastTime, so it is to be called
// once a frame, in the order they are given out.
double VideoDecoder::State::timeOf(const AVFrame* frame) {
    int64_t stamp =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    double time = stamp != AV_NOPTS_VALUE ? ticksToSeconds(stamp - start, timeBase)
                                          : lastTime + (std::isfinite(frameRate) ? 1 / frameRate : 0);
    if (!std::isfinite(time) || time < 0) time = 0;
    lastTime = time;
    return time;
}

VideoFrame VideoDecoder::State::picture(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0)
        fail(ImageError::Code::corruptData, "a frame without pixels");
    // Taken from the frame and not from the stream, since the size may change within a movie; a
    // bitmap may then differ from width() and height().
    int shownWidth = std::max(1, int(std::lround(double(frame->width) * aspect.num / aspect.den)));
    int limit = options.maxPixelSize > 0 ? std::min(options.maxPixelSize, kMaxFrameSide) : kMaxFrameSide;
    double scale = std::min(1.0, double(limit) / std::max(shownWidth, frame->height));
    int outputWidth = std::max(1, int(std::lround(shownWidth * scale)));
    int outputHeight = std::max(1, int(std::lround(frame->height * scale)));
    Bitmap bitmap(outputWidth, outputHeight);

    auto sourceFormat = static_cast<AVPixelFormat>(frame->format);
    // Gives back the same context while the sizes and the format stay, else frees it and makes
    // another, so the result must replace the old pointer at once.
    scaler =
        av->sws_get_cached_context(scaler, frame->width, frame->height, sourceFormat, outputWidth,
                                   outputHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        fail(ImageError::Code::unsupportedFormat, "frames of a pixel format that cannot be converted");
    // The stream's own colours; untagged ones are read as the ffmpeg command reads them (BT.601).
    int colorspace = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709
                     : frame->colorspace == AVCOL_SPC_BT2020_NCL || frame->colorspace == AVCOL_SPC_BT2020_CL
                         ? SWS_CS_BT2020
                     : frame->colorspace == AVCOL_SPC_SMPTE240M ? SWS_CS_SMPTE240M
                                                                : SWS_CS_DEFAULT;
    int range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (scaler != tunedScaler || colorspace != tunedColorspace || range != tunedRange) {
        // Fails for sources that are not YUV, which need no tuning.
        av->sws_set_colorspace_details(scaler, av->sws_get_coefficients(colorspace), range,
                                       av->sws_get_coefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        tunedScaler = scaler;
        tunedColorspace = colorspace;
        tunedRange = range;
    }
    // Into a buffer laid out as the scaler asks, never straight into the bitmap, whose rows are packed
    // and whose end is the last pixel's: the scaler writes past a row's last pixel to its alignment.
    const VideoBufferLayout layout = videoBufferLayout(outputWidth, outputHeight);
    if (!converted) converted = std::make_unique<ConversionBuffer>(*av);
    std::uint8_t* buffer = converted->ofSize(layout.size);
    if (!buffer) fail(ImageError::Code::tooLarge, "out of memory");
    // RGBA is a single plane, so the other three stay empty.
    uint8_t* destination[4] = {buffer, nullptr, nullptr, nullptr};
    int stride[4] = {layout.stride, 0, 0, 0};
    if (av->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, destination, stride) <= 0)
        fail(ImageError::Code::corruptData, "a frame that cannot be converted");
    // Row by row, since the buffer's rows are padded and the bitmap's are not: at a width of 100,
    // 400 of every 448 bytes are copied.
    for (int y = 0; y < outputHeight; ++y)
        std::memcpy(bitmap.pixel(0, y), buffer + static_cast<std::size_t>(y) * layout.stride,
                    static_cast<std::size_t>(outputWidth) * 4);
    // Turned last, as the aspect and the scale above apply to the frame as it is stored.
    return {std::move(bitmap).oriented(orientation), timeOf(frame)};
}

// Forgets what belongs to the old position, which must happen around a seek: waiting frames, an
// unsent packet and the end of the input. The flush also lets a drained decoder take packets
// again.
void VideoDecoder::State::restart() {
    for (auto* frame : ready)
        av->frame_free(&frame);
    ready.clear();
    if (packetWaiting) av->packet_unref(packet);
    packetWaiting = false;
    inputEnded = false;
    av->codec_flush_buffers(codec);
}

VideoDecoder::VideoDecoder(const std::string& path, Options options) : m_state(std::make_unique<State>()) {
    std::string error;
    m_state->av = VideoLibrary::shared(error);
    if (!m_state->av) throw ImageError(ImageError::Code::unsupportedFormat, path + ": " + error);
    m_state->options = options;
    m_state->path = path;
    // Before open(), which already reads under the deadline. If opening throws, the state frees
    // what it had got so far.
    m_state->beginCall();
    m_state->open();
}

// Defined here because State is complete only in this file, and the unique_ptr needs that to
// delete it.
VideoDecoder::~VideoDecoder() = default;

double VideoDecoder::duration() const {
    return m_state->duration;
}

double VideoDecoder::frameRate() const {
    return m_state->frameRate;
}

int VideoDecoder::width() const {
    return m_state->width;
}

int VideoDecoder::height() const {
    return m_state->height;
}

// Already applied to the bitmaps and to width() and height(), so a caller must not turn them
// again.
int VideoDecoder::orientation() const {
    return m_state->orientation;
}

std::optional<VideoFrame> VideoDecoder::nextFrame() {
    auto& state = *m_state;
    state.beginCall();
    if (!state.ready.empty()) {
        // Owned before it leaves the queue, so it is freed even when picture() throws.
        OwnedFrame frame(*state.av, state.ready.front());
        state.ready.pop_front();
        return state.picture(frame.get());
    }
    auto frame = state.newFrame();
    if (!state.decode(frame.get())) return std::nullopt;
    return state.picture(frame.get());
}

// Leaves the frame shown at that time at the head of `ready`, so the next nextFrame() gives it. A
// time that is not finite counts as 0.
void VideoDecoder::seek(double seconds) {
    auto& state = *m_state;
    const auto& av = *state.av;
    state.beginCall();
    int64_t target = state.ticksAt(std::isfinite(seconds) ? seconds : 0);
    state.restart();
    // With the target as upper bound the container lands on a key frame at or before it, from
    // which decoding can reach the target. If it finds none, the start of the stream is tried.
    if (av.format_seek_file(state.format, state.stream, std::numeric_limits<int64_t>::min(), target, target,
                            0) < 0 &&
        av.format_seek_file(state.format, state.stream, std::numeric_limits<int64_t>::min(), state.start,
                            state.start, 0) < 0) {
        state.failIfCancelled();
        state.fail(ImageError::Code::corruptData, "the movie cannot be searched");
    }
    state.lastTime = 0;
    // Frames from the key frame on are decoded, and each is dropped once the next one starts no later
    // than the time asked for; they are never converted.
    std::optional<OwnedFrame> kept;
    for (;;) {
        auto frame = state.newFrame();
        if (!state.decode(frame.get())) break;
        int64_t stamp = stampOf(frame.get());
        // With frames at 0.96, 1.00 and 1.04 and a target of 1.00, the one at 1.04 ends the
        // search: 1.00 is queued first and 1.04 behind it, since it is decoded already and would
        // otherwise be lost. A frame without a stamp cannot end the search.
        if (kept && stamp != AV_NOPTS_VALUE && stamp > target) {
            state.ready.push_back(kept->release());
            state.ready.push_back(frame.release());
            return;
        }
        kept.emplace(std::move(frame));
    }
    // The stream ended before a later frame came, so a time past the end gives the last frame.
    if (kept) state.ready.push_back(kept->release());
}

// Unlike seek(), this takes a key frame at or after the time and nothing in between, which saves
// decoding up to an exact moment. None means there is no such frame within reach, but a cancelled
// call still throws.
std::optional<VideoFrame> VideoDecoder::keyFrameFrom(double seconds) {
    auto& state = *m_state;
    const auto& av = *state.av;
    state.beginCall();
    int64_t target = state.ticksAt(seconds);
    state.restart();
    // Here the target is the lower bound, so the container is asked to land on it or later.
    if (av.format_seek_file(state.format, state.stream, target, target, std::numeric_limits<int64_t>::max(),
                            0) < 0) {
        state.failIfCancelled();
        return std::nullopt;
    }
    auto frame = state.newFrame();
    for (int looked = 0; looked < kMaxFramesToKeyFrame; ++looked) {
        if (!state.decode(frame.get())) return std::nullopt;
        int64_t stamp = stampOf(frame.get());
        // A key frame without a stamp is accepted, as nothing shows it to be too early.
        if (frame.get()->key_frame && (stamp == AV_NOPTS_VALUE || stamp >= target))
            return state.picture(frame.get());
        av.frame_unref(frame.get());
    }
    return std::nullopt;
}

// The container opened and its streams listed, none of them decoded.
void VideoDecoder::State::openStreamsOnly(const std::string& file) {
    std::string error;
    av = VideoLibrary::shared(error);
    if (!av) throw ImageError(ImageError::Code::unsupportedFormat, file + ": " + error);
    // Set before beginCall(), which computes the deadline from it.
    options.timeLimit = 10;
    path = file;
    beginCall();
    openContainer();
}

// False also for a file that cannot be opened or read, or that takes too long. Covers do not count
// as video.
bool movieHasVideo(const std::string& path) {
    VideoDecoder::State state;
    try {
        state.openStreamsOnly(path);
    } catch (const ImageError&) {
        return false;
    }
    for (unsigned i = 0; i < state.format->nb_streams; ++i)
        if (VideoDecoder::State::isShownVideo(state.format->streams[i])) return true;
    return false;
}

Bitmap decodeVideoCover(const std::string& path, int maxPixelSize) {
    VideoDecoder::State state;
    state.openStreamsOnly(path);
    // The container reads a cover's bytes with its header; they are a picture file of their own.
    for (unsigned i = 0; i < state.format->nb_streams; ++i) {
        const AVStream* stream = state.format->streams[i];
        // A cover without bytes is passed over and the next stream is tried.
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0) continue;
        DecodeOptions options;
        options.maxPixelSize = maxPixelSize;
        options.maxMemoryBytes = kDecodeMemoryBudget;
        options.maxDecodedPixels = kPreviewDecodePixelBudget;
        // The span points into memory of the format context, which `state` keeps until the picture
        // is decoded.
        return decodeImage(std::span<const std::uint8_t>(stream->attached_pic.data,
                                                         static_cast<std::size_t>(stream->attached_pic.size)),
                           options);
    }
    throw ImageError(ImageError::Code::unsupportedFormat, path + ": no cover");
}

namespace {

Bitmap decodeVideoFrameThumbnail(const std::string& path, int maxPixelSize) {
    VideoDecoder::Options options;
    options.maxPixelSize = maxPixelSize;
    options.timeLimit = 10;
    {
        VideoDecoder decoder(path, options);
        // Written as a negation so that an unknown duration also takes this branch. A movie of
        // half a second gives its first frame; one of ten seconds gives a key frame from one
        // second on, or falls through to a new decoder when it has none there.
        if (!(decoder.duration() < 1)) {
            if (auto frame = decoder.keyFrameFrom(1)) return std::move(frame->bitmap);
        } else if (auto frame = decoder.nextFrame()) {
            return std::move(frame->bitmap);
        } else {
            throw ImageError(ImageError::Code::corruptData, path + ": no frame could be decoded");
        }
    }
    // Nothing at one second: the first frame, from a decoder that has read nothing yet.
    VideoDecoder decoder(path, options);
    if (auto frame = decoder.nextFrame()) return std::move(frame->bitmap);
    throw ImageError(ImageError::Code::corruptData, path + ": no frame could be decoded");
}

} // namespace

// Tries a frame of the movie first and its cover second.
Bitmap decodeVideoThumbnail(const std::string& path, int maxPixelSize) {
    try {
        return decodeVideoFrameThumbnail(path, maxPixelSize);
    } catch (const ImageError& error) {
        // Nothing to show of a file that cannot be read, or of a wait that was ended.
        if (error.code() == ImageError::Code::fileReadFailed) throw;
        try {
            return decodeVideoCover(path, maxPixelSize);
        } catch (const ImageError&) {
        }
        // The cover's error has ended with its own handler, so this throws the movie's error
        // again, which says more about the file.
        throw;
    }
}

} // namespace graphics
