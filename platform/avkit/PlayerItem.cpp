#include <avkit/PlayerItem.h>

#include <foundation/NotificationCenter.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

namespace avkit {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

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

void PlayerItem::deinit() {
    cancelEnd();
    foundation::Object::deinit();
}

double PlayerItem::currentTime() const {
    double time = m_position;
    if (m_rate != 0) time += (foundation::RunLoop::main().now() - m_anchorClock) * m_rate;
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
}

void PlayerItem::setPlaybackRate(double rate) {
    if (!std::isfinite(rate) || rate == m_rate) return;
    anchor();
    m_rate = rate;
    scheduleEnd();
}

void PlayerItem::cancelEnd() {
    if (m_endTimer) foundation::RunLoop::main().cancelTimer(m_endTimer);
    m_endTimer = 0;
}

void PlayerItem::scheduleEnd() {
    cancelEnd();
    if (m_rate <= 0 || !std::isfinite(m_duration)) return;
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
    if (auto handler = m_endHandler) handler();
    foundation::NotificationCenter::defaultCenter().post(didPlayToEndTimeNotification, selfRef());
}

} // namespace avkit
