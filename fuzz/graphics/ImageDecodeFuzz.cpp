// Any bytes go to the image decoders, which must return a bitmap or throw ImageError. The first byte picks
// the options, so the reduced-scale and shrinking paths and the memory budget are reached too.
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    graphics::DecodeOptions options;
    options.maxPixelSize = (data[0] & 1) ? 64 : 0;
    options.maxMemoryBytes = (data[0] & 2) ? 4 * 1024 * 1024 : 0;
    try {
        auto bitmap = graphics::decodeImage(std::span<const std::uint8_t>(data + 1, size - 1), options);
        if (bitmap.width <= 0 || bitmap.height <= 0) __builtin_trap();
    } catch (const graphics::ImageError&) {
    }
    return 0;
}
