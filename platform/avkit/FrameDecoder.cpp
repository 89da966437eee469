/*
 * Decodes a movie one step at a time on a serial queue and posts each result to the handler on the
 * main run loop. decodeNext and seek queue steps that share ownership of the Worker, so a step
 * still waiting or running can outlive the FrameDecoder. The first step to get past the checks
 * opens the movie, and the first image error ends decoding for good.
 */
#include "FrameDecoder_p.h"

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <graphics/ImageError.h>
#include <graphics/VideoDecoder.h>

#include <atomic>
#include <mutex>

namespace avkit {

struct FrameDecoder::Worker {
    std::string path;
    Handler handler;
    std::atomic<bool> stopped{false};
    // Steps below this round are skipped: after a seek with round 3, a waiting step of round 2
    // returns without a result, while one of round 3 runs.
    std::atomic<std::uint64_t> round{0};
    // Touched by the steps only, one at a time.
    std::unique_ptr<graphics::VideoDecoder> decoder;
    bool failed{false};
    bool decodedAny{false};

    void step(std::uint64_t stepRound, std::optional<double> seekSeconds);
};

namespace {

std::mutex willStepMutex;
std::function<void()> willStep;

std::string movieFailureReason(graphics::ImageError::Code code) {
    using Code = graphics::ImageError::Code;
    switch (code) {
    case Code::unsupportedFormat:
        return "The movie's format is not supported.";
    case Code::truncatedData:
        return "The movie's data is incomplete.";
    case Code::tooLarge:
        return "The movie's frames are too large.";
    case Code::fileReadFailed:
        return "The movie file could not be read.";
    case Code::corruptData:
    case Code::fileWriteFailed:
    case Code::encodeFailed:
        break;
    }
    return "The movie's data is damaged.";
}

} // namespace

void FrameDecoder::setWillStep(std::function<void()> hook) {
    std::lock_guard lock(willStepMutex);
    willStep = std::move(hook);
}

void FrameDecoder::Worker::step(std::uint64_t stepRound, std::optional<double> seekSeconds) {
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called outside it, so one that blocks or calls
        // setWillStep does not hold the mutex.
        std::lock_guard lock(willStepMutex);
        hook = willStep;
    }
    if (hook) hook();
    if (stopped || failed || stepRound < round.load()) return;
    FrameDecoderResult result;
    result.round = stepRound;
    try {
        if (!decoder) {
            graphics::VideoDecoder::Options options;
            options.maxPixelSize = kMaxPixelSize;
            // Enough to keep a 1080p stream ahead of its clock on a busy machine; one a processor held
            // more frames for no gain.
            options.threads = 4;
            // The decoder keeps this address; stopped is declared before decoder in Worker, so it
            // is destroyed after it.
            options.interrupt = &stopped;
            decoder = std::make_unique<graphics::VideoDecoder>(path, options);
            result.description = MovieDescription{decoder->duration(),
                                                  decoder->frameRate(),
                                                  {double(decoder->width()), double(decoder->height())}};
        }
        if (seekSeconds) decoder->seek(*seekSeconds);
        // No frame and no error means the stream ended, which is accepted once a frame has been
        // decoded or when this step was a seek.
        if (auto frame = decoder->nextFrame()) {
            result.frame = DecodedFrame{graphics::Image(std::move(frame->bitmap)), frame->time};
            decodedAny = true;
        } else if (!decodedAny && !seekSeconds) {
            // Its stream ended before a single frame decoded: every one of them is damaged.
            throw graphics::ImageError(graphics::ImageError::Code::corruptData,
                                       path + ": no frame could be decoded");
        }
    } catch (const graphics::ImageError& error) {
        if (stopped) return;
        // Later steps return early on this flag, so an error is reported at most once.
        failed = true;
        decoder.reset();
        result.frame.reset();
        result.error = error.what();
        result.reason = movieFailureReason(error.code());
        result.hasVideo = graphics::movieHasVideo(path);
        // A cover that fails to decode is left out, and the first error is still delivered.
        try {
            if (result.hasVideo)
                result.cover = graphics::Image(graphics::decodeVideoCover(path, kMaxPixelSize));
        } catch (const graphics::ImageError&) {
        }
    }
    // A result already posted still reaches the handler after the FrameDecoder is gone, so the
    // handler must not count on it being alive.
    foundation::RunLoop::main().async([handler = handler, result = std::move(result)] { handler(result); });
}

FrameDecoder::FrameDecoder(std::string path, Handler handler)
    : m_worker(std::make_shared<Worker>()),
      m_queue(foundation::DispatchQueue::makeSerial("avkit.frames",
                                                    foundation::QualityOfService::userInteractive)) {
    m_worker->path = std::move(path);
    m_worker->handler = std::move(handler);
}

FrameDecoder::~FrameDecoder() {
    // Nothing waits here: steps still queued see the flag and return, and the last of them
    // releases the Worker.
    m_worker->stopped = true;
}

void FrameDecoder::decodeNext(std::uint64_t round) {
    queue(round, std::nullopt);
}

void FrameDecoder::seek(std::uint64_t round, double seconds) {
    // Stored before queueing, so that older steps still ahead in the queue are skipped and the
    // seek runs sooner.
    m_worker->round = round;
    queue(round, seconds);
}

void FrameDecoder::queue(std::uint64_t round, std::optional<double> seekSeconds) {
    m_queue->async([worker = m_worker, round, seekSeconds] { worker->step(round, seekSeconds); });
}

} // namespace avkit
