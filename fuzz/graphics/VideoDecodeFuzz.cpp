// Any bytes go to the video decoder as a movie file: its thumbnail, its frames in order and a seek. Each
// must give frames within the asked size at times from zero on, or throw ImageError, and end.
// scripts/fuzz starts the corpus with small movies of each container, made by the ffmpeg command.
#include <graphics/ImageError.h>
#include <graphics/VideoDecoder.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(const graphics::Bitmap& bitmap, int maxPixelSize) {
    if (bitmap.width <= 0 || bitmap.height <= 0) __builtin_trap();
    if (bitmap.width > maxPixelSize || bitmap.height > maxPixelSize) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoder reads files only: the bytes become one in memory.
    int fd = ::memfd_create("movie", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (std::size_t written = 0; written < size;) {
        ssize_t count = ::write(fd, data + written, size - written);
        if (count <= 0) {
            ::close(fd);
            return 0;
        }
        written += std::size_t(count);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    constexpr int kSide = 64;
    try {
        check(graphics::decodeVideoThumbnail(path, kSide), kSide);
    } catch (const graphics::ImageError&) {
    }
    try {
        graphics::VideoDecoder::Options options;
        options.maxPixelSize = kSide;
        graphics::VideoDecoder decoder(path, options);
        for (int i = 0; i < 8; ++i) {
            auto frame = decoder.nextFrame();
            if (!frame) break;
            check(frame->bitmap, kSide);
            if (!std::isfinite(frame->time) || frame->time < 0) __builtin_trap();
        }
        decoder.seek(0.5);
        if (auto frame = decoder.nextFrame()) check(frame->bitmap, kSide);
    } catch (const graphics::ImageError&) {
    }
    ::close(fd);
    return 0;
}
