#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace graphics {

namespace {

// The library reads a picture from memory: the file as far as its RIFF header says it runs, so that
// whatever follows it (a tail of megabytes of nothing) is never read.
constexpr std::uint64_t kMaxWebPBytes = 256u << 20;

struct AnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

ImageError::Code codeOf(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return ImageError::Code::truncatedData;
    case VP8_STATUS_OUT_OF_MEMORY:
        return ImageError::Code::tooLarge;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return ImageError::Code::unsupportedFormat;
    default:
        return ImageError::Code::corruptData;
    }
}

// The colour profile of the file's ICCP chunk; empty without one.
std::span<const std::uint8_t> webpProfileOf(const std::vector<std::uint8_t>& data) {
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::size_t size = littleEndian32(data.data() + at + 4);
        if (size > data.size() - at - 8) break;
        if (std::memcmp(data.data() + at, "ICCP", 4) == 0) return {data.data() + at + 8, size};
        at += 8 + size + (size & 1);
    }
    return {};
}

// The first frame of an animation, drawn on its canvas as a player shows it.
Bitmap firstFrame(const std::vector<std::uint8_t>& data, int width, int height,
                  const DecodeOptions& options) {
    const int factor = reductionFactor(width, height, options.maxPixelSize);
    // The canvas, the frame before it, and the file.
    checkDecodeBudget("WebP", width, height, width, height, std::uint64_t(width) * height * 8 + data.size(),
                      factor, options);
    WebPAnimDecoderOptions animationOptions;
    if (!WebPAnimDecoderOptionsInit(&animationOptions))
        throw ImageError(ImageError::Code::unsupportedFormat, "WebP: library version");
    animationOptions.color_mode = MODE_RGBA;
    animationOptions.use_threads = 0;
    WebPData bytes{data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, AnimationDeleter> decoder(WebPAnimDecoderNew(&bytes, &animationOptions));
    if (!decoder) throw ImageError(ImageError::Code::corruptData, "WebP: unreadable animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != width ||
        int(info.canvas_height) != height)
        throw ImageError(ImageError::Code::corruptData, "WebP: the animation's canvas is not the file's");
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        throw ImageError(ImageError::Code::corruptData, "WebP: the first frame cannot be decoded");
    RowReducer reducer(width, height, factor);
    for (int y = 0; y < height; ++y)
        reducer.addRow(canvas + static_cast<std::size_t>(y) * width * 4);
    return std::move(reducer).finish();
}

} // namespace

Bitmap decodeWebP(const ImageSource& source, const DecodeOptions& options) {
    std::uint8_t head[12];
    if (source.read(0, head, sizeof head) != sizeof head)
        throw ImageError(ImageError::Code::truncatedData, "WebP");
    const std::uint64_t declared = 8 + std::uint64_t(littleEndian32(head + 4));
    if (declared > kMaxWebPBytes)
        throw ImageError(ImageError::Code::tooLarge, "WebP: " + std::to_string(declared) + " bytes");
    const std::vector<std::uint8_t> data = source.readAll(declared);
    WebPBitstreamFeatures features;
    if (VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features); status != VP8_STATUS_OK)
        throw ImageError(codeOf(status), "WebP: unreadable header");
    const int width = features.width, height = features.height;
    if (features.has_animation) {
        Bitmap frame = firstFrame(data, width, height, options);
        convertToSRGB(frame, webpProfileOf(data));
        return frame;
    }

    // Shrunk as it decodes, by the library's own scaler, to the smallest size that still covers the one
    // asked.
    const int factor = reductionFactor(width, height, options.maxPixelSize);
    const int outputWidth = (width + factor - 1) / factor, outputHeight = (height + factor - 1) / factor;
    // A lossless picture is decoded whole before it is scaled; a lossy one a few rows at a time.
    const bool lossless = features.format == 2;
    checkDecodeBudget("WebP", width, height, width, height,
                      data.size() +
                          (lossless ? std::uint64_t(width) * height * 4 : std::uint64_t(width) * 64),
                      factor, options);
    Bitmap bitmap(outputWidth, outputHeight);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw ImageError(ImageError::Code::unsupportedFormat, "WebP: library version");
    config.options.use_threads = 1;
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = outputWidth;
        config.options.scaled_height = outputHeight;
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap.pixels.data();
    config.output.u.RGBA.stride = outputWidth * 4;
    config.output.u.RGBA.size = bitmap.pixels.size();
    VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) throw ImageError(codeOf(status), "WebP: the picture cannot be decoded");
    convertToSRGB(bitmap, webpProfileOf(data));
    return bitmap;
}

} // namespace graphics
