#include <avkit/PlayerItem.h>

#include "FrameDecoder_p.h"

#include <foundation/Log.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

namespace avkit {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
// Frames decoded ahead of the one shown, counting those asked for and not yet come.
constexpr int kFramesAhead = 3;
// A place this far past the frames decoded is sought rather than decoded up to.
constexpr double kCatchUpSeconds = 1;
// Times this close count as the same.
constexpr double kTimeTolerance = 1e-6;

std::uint64_t bigEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

double PlayerItem::movieDuration(const std::string& path) {
    // Boxes are walked by their sizes without reading the media: the movie header sits in the top-level
    // movie box, usually at the start or at the end of the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) return kUnknown;
    file.seekg(0, std::ios::end);
    std::uint64_t size = static_cast<std::uint64_t>(file.tellg());
    auto readAt = [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (offset > size || count > size - offset) return false;
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return bool(file);
    };
    auto findBox = [&](std::uint64_t start, std::uint64_t end, const char* type, std::uint64_t& body,
                       std::uint64_t& bodyEnd) {
        std::uint64_t offset = start;
        for (int boxes = 0; offset + 8 <= end && boxes < 10000; ++boxes) {
            std::uint8_t head[16];
            if (!readAt(offset, head, 8)) return false;
            std::uint64_t length = bigEndian(head, 4);
            std::uint64_t headerLength = 8;
            if (length == 1) {
                if (!readAt(offset + 8, head + 8, 8)) return false;
                length = bigEndian(head + 8, 8);
                headerLength = 16;
            } else if (length == 0) {
                length = end - offset;
            }
            if (length < headerLength || length > end - offset) return false;
            if (std::equal(head + 4, head + 8, type)) {
                body = offset + headerLength;
                bodyEnd = offset + length;
                return true;
            }
            offset += length;
        }
        return false;
    };
    std::uint64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    if (!findBox(0, size, "moov", moov, moovEnd) || !findBox(moov, moovEnd, "mvhd", mvhd, mvhdEnd))
        return kUnknown;
    std::uint8_t header[32];
    if (!readAt(mvhd, header, 1)) return kUnknown;
    bool wide = header[0] == 1;
    std::size_t length = wide ? 32 : 20;
    if (mvhdEnd - mvhd < length || !readAt(mvhd, header, length)) return kUnknown;
    std::uint64_t timescale = wide ? bigEndian(header + 20, 4) : bigEndian(header + 12, 4);
    std::uint64_t duration = wide ? bigEndian(header + 24, 8) : bigEndian(header + 16, 4);
    if (timescale == 0) return kUnknown;
    return double(duration) / double(timescale);
}

PlayerItem::PlayerItem(foundation::URL url)
    : m_url(std::move(url)), m_duration(movieDuration(m_url.path())) {}

PlayerItem::~PlayerItem() = default;

void PlayerItem::deinit() {
    cancelEnd();
    cancelFrameTimer();
    m_decoder.reset();
    foundation::Object::deinit();
}

double PlayerItem::currentTime() const {
    double time = m_position;
    if (m_rate != 0 && !m_waiting) time += (foundation::RunLoop::main().now() - m_anchorClock) * m_rate;
    if (std::isfinite(m_duration)) time = std::min(time, m_duration);
    return std::max(0.0, time);
}

void PlayerItem::anchor() {
    m_position = currentTime();
    m_anchorClock = foundation::RunLoop::main().now();
}

void PlayerItem::seek(double seconds) {
    if (!std::isfinite(seconds)) return;
    anchor();
    m_position = seconds < 0 ? 0 : std::isfinite(m_duration) ? std::min(seconds, m_duration) : seconds;
    scheduleEnd();
    if (m_decoder) seekFrames(m_position, RoundStart::waiting);
    updateWaiting();
}

void PlayerItem::setPlaybackRate(double rate) {
    if (!std::isfinite(rate) || rate == m_rate) return;
    anchor();
    m_rate = rate;
    scheduleEnd();
    presentFrames();
    updateWaiting();
}

void PlayerItem::cancelEnd() {
    if (m_endTimer) foundation::RunLoop::main().cancelTimer(m_endTimer);
    m_endTimer = 0;
}

void PlayerItem::scheduleEnd() {
    cancelEnd();
    if (m_rate <= 0 || m_waiting || !std::isfinite(m_duration)) return;
    double remaining = (m_duration - m_position) / m_rate;
    Weak<PlayerItem> weak = selfRef<PlayerItem>();
    m_endTimer = foundation::RunLoop::main().asyncAfter(std::max(0.0, remaining), [weak] {
        auto item = weak.lock();
        if (!item) return;
        item->m_endTimer = 0;
        item->playToEnd();
    });
}

void PlayerItem::playToEnd() {
    cancelEnd();
    if (std::isfinite(m_duration)) m_position = m_duration;
    m_anchorClock = foundation::RunLoop::main().now();
    m_rate = 0;
    presentFrames();
    if (auto handler = m_endHandler) handler();
    foundation::NotificationCenter::defaultCenter().post(didPlayToEndTimeNotification, selfRef());
}

// MARK: Frames

void PlayerItem::requestVideoFrames() {
    if (m_decoder || m_framesFailed) return;
    Weak<PlayerItem> weak = selfRef<PlayerItem>();
    m_decoder = std::make_unique<FrameDecoder>(m_url.path(), [weak](const FrameDecoderResult& result) {
        if (auto item = weak.lock()) item->receiveFrames(result);
    });
    double place = currentTime();
    if (place > 0)
        seekFrames(place, RoundStart::waiting);
    else
        presentFrames();
    updateWaiting();
}

// A playing item whose picture is shown waits for the first frame of its place, as the platform's
// player waits to play until it can: a movie that is opened or sought while it plays starts from its
// frame instead of running ahead of it.
void PlayerItem::updateWaiting() {
    bool waiting =
        m_rate != 0 && m_decoder && m_showNextFrame && m_roundWaits && !m_framesEnded && !m_framesFailed;
    if (waiting == m_waiting) return;
    anchor();
    m_waiting = waiting;
    scheduleEnd();
}

double PlayerItem::frameSlot() const {
    return m_frameRate > 0 && std::isfinite(m_frameRate) ? 1 / m_frameRate : 1.0 / 30;
}

void PlayerItem::cancelFrameTimer() {
    if (m_frameTimer) foundation::RunLoop::main().cancelTimer(m_frameTimer);
    m_frameTimer = 0;
}

void PlayerItem::seekFrames(double seconds, RoundStart start) {
    ++m_round;
    m_roundWaits = start == RoundStart::waiting;
    m_roundStart = seconds;
    m_ahead.clear();
    m_framesEnded = false;
    m_showNextFrame = true;
    m_asked = 1;
    cancelFrameTimer();
    m_decoder->seek(m_round, seconds);
    updateWaiting();
}

void PlayerItem::receiveFrames(const FrameDecoderResult& result) {
    if (result.description) {
        m_presentationSize = result.description->presentationSize;
        m_frameRate = result.description->frameRate;
        // A movie whose header gave no length plays to the end its stream states.
        if (!std::isfinite(m_duration) && std::isfinite(result.description->duration) &&
            result.description->duration > 0) {
            anchor();
            m_duration = result.description->duration;
            scheduleEnd();
        }
    }
    if (result.error) {
        m_framesFailed = true;
        m_decoder.reset();
        m_ahead.clear();
        cancelFrameTimer();
        // A sound has no picture to miss; it shows as ever.
        if (result.hasVideo) m_failure = result.reason;
        m_cover = result.cover;
        updateWaiting();
        foundation::Log::warning("A movie shows no picture: " + *result.error);
        // What shows the item now says why it has no picture.
        foundation::NotificationCenter::defaultCenter().post(videoFrameDidChangeNotification, selfRef());
        return;
    }
    if (result.round != m_round) return;
    m_asked = std::max(0, m_asked - 1);
    if (result.frame)
        m_ahead.push_back({result.frame->image, result.frame->time});
    else
        m_framesEnded = true;
    presentFrames();
    updateWaiting();
}

// Played backwards, the place must not go before this without the frame of the place being sought: the
// shown frame's time, or where the round started when its first frame is later (the movie's start).
double PlayerItem::backwardLimit() const {
    return m_shown ? std::min(m_shown->time, m_roundStart) : 0;
}

void PlayerItem::presentFrames() {
    cancelFrameTimer();
    if (!m_decoder) return;
    const double now = currentTime();
    const bool seeking = m_showNextFrame && m_round > 0;
    if (!seeking) {
        // Played backwards past the shown frame, or on far past what is decoded: the frame of the place
        // is sought instead of waited for.
        bool before = m_rate < 0 && m_shown && now + kTimeTolerance < backwardLimit();
        double decoded = !m_ahead.empty() ? m_ahead.back().time : m_shown ? m_shown->time : 0;
        bool farAhead =
            !m_framesEnded && now > decoded + kCatchUpSeconds && now > m_roundStart + kCatchUpSeconds;
        if (before || farAhead) {
            // The place goes on meanwhile: frames that cannot keep up are skipped, not waited for. Those
            // that came due since the shown one, but for the one of the place that the seek shows, were
            // never shown in their time.
            if (farAhead && m_rate > 0) {
                const double from = m_shown ? m_shown->time : m_roundStart;
                m_droppedFrames +=
                    std::max(0, int(std::floor((now - from) / frameSlot() + kTimeTolerance)) - 1);
            }
            seekFrames(now, RoundStart::running);
            return;
        }
    }

    bool changed = false;
    while (!m_ahead.empty()) {
        if (!m_showNextFrame && m_ahead.front().time > now + kTimeTolerance) break;
        const bool nextAlsoDue = m_ahead.size() > 1 && m_ahead[1].time <= now + kTimeTolerance;
        if (nextAlsoDue && !m_showNextFrame) {
            if (m_rate != 0) ++m_droppedFrames;
            m_ahead.pop_front();
            continue;
        }
        // Shown, but after its time was over: as good as dropped for whoever watched.
        double over = m_ahead.size() > 1 ? m_ahead[1].time : m_ahead.front().time + frameSlot();
        if (m_rate != 0 && !m_showNextFrame && now >= over - kTimeTolerance) ++m_droppedFrames;
        m_shown = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_showNextFrame = false;
        changed = true;
    }

    while (!m_framesEnded && m_asked + int(m_ahead.size()) < kFramesAhead) {
        m_decoder->decodeNext(m_round);
        ++m_asked;
    }

    // The next change: the next frame's time played forwards, the shown one's played backwards.
    double delay = -1;
    if (m_rate > 0 && !m_ahead.empty())
        delay = std::max(0.0, (m_ahead.front().time - now) / m_rate);
    else if (m_rate < 0 && !m_showNextFrame && backwardLimit() > 0)
        delay = std::max(0.0, now - backwardLimit()) / -m_rate + kTimeTolerance;
    if (delay >= 0) {
        Weak<PlayerItem> weak = selfRef<PlayerItem>();
        m_frameTimer = foundation::RunLoop::main().asyncAfter(delay, [weak] {
            auto item = weak.lock();
            if (!item) return;
            item->m_frameTimer = 0;
            item->presentFrames();
        });
    }
    updateWaiting();
    if (changed)
        foundation::NotificationCenter::defaultCenter().post(videoFrameDidChangeNotification, selfRef());
}

} // namespace avkit
