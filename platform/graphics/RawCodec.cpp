#include "graphics/RawCodec.h"

#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string_view>

namespace graphics {

namespace {

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

void ignoreDataError(void*, const char*, int) {}

[[noreturn]] void fail(ImageError::Code code, const std::string& path, int error) {
    throw ImageError(code, path + ": " + libraw_strerror(error));
}

Bitmap bitmapOf(const libraw_processed_image_t& image, const std::string& path) {
    if (image.colors != 3 && image.colors != 1) throw ImageError(ImageError::Code::unsupportedFormat, path);
    if (image.bits != 8 && image.bits != 16) throw ImageError(ImageError::Code::unsupportedFormat, path);
    std::size_t sampleBytes = image.bits / 8;
    std::size_t expected = std::size_t(image.width) * image.height * image.colors * sampleBytes;
    if (image.data_size < expected) throw ImageError(ImageError::Code::truncatedData, path);
    Bitmap bitmap(image.width, image.height);
    for (std::size_t i = 0, count = std::size_t(image.width) * image.height; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            std::size_t sample = i * image.colors + (image.colors == 3 ? std::size_t(c) : 0);
            // 16-bit samples are big-endian in libraw's memory images; the high byte is enough here.
            bitmap.pixels[i * 4 + std::size_t(c)] = image.data[sample * sampleBytes];
        }
        bitmap.pixels[i * 4 + 3] = 255;
    }
    return bitmap;
}

} // namespace

bool isRawFileName(const std::string& path) {
    static constexpr std::array<std::string_view, 15> extensions = {"dng", "cr2", "cr3", "crw", "nef",
                                                                    "nrw", "arw", "orf", "rw2", "raf",
                                                                    "pef", "srw", "raw", "3fr", "x3f"};
    auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

int exifOrientationOfRawFlip(int flip) {
    switch (flip) {
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        return 1;
    }
}

RawImage decodeRawFile(const std::string& path, int maxPixelSize) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(ignoreDataError, nullptr);
    if (int error = raw->open_file(path.c_str()); error != LIBRAW_SUCCESS)
        fail(error == LIBRAW_IO_ERROR ? ImageError::Code::fileReadFailed
                                      : ImageError::Code::unsupportedFormat,
             path, error);
    const auto& sizes = raw->imgdata.sizes;
    if (std::int64_t(sizes.raw_width) * sizes.raw_height > Bitmap::kMaxPixelCount)
        throw ImageError(ImageError::Code::tooLarge, path);
    int orientation = exifOrientationOfRawFlip(sizes.flip);

    if (raw->unpack_thumb() == LIBRAW_SUCCESS) {
        int error = 0;
        Processed thumb(raw->dcraw_make_mem_thumb(&error));
        if (thumb) {
            try {
                Bitmap bitmap;
                if (thumb->type == LIBRAW_IMAGE_JPEG) {
                    DecodeOptions options;
                    options.maxPixelSize = maxPixelSize;
                    bitmap =
                        decodeJPEG(std::span<const std::uint8_t>(thumb->data, thumb->data_size), options);
                } else {
                    bitmap = bitmapOf(*thumb, path).fitted(maxPixelSize);
                }
                if (maxPixelSize <= 0 || std::max(bitmap.width, bitmap.height) >= maxPixelSize ||
                    std::max(bitmap.width, bitmap.height) >= std::max<int>(sizes.width, sizes.height) / 2)
                    return {std::move(bitmap), orientation};
            } catch (const ImageError&) {
                // A broken embedded preview: develop the raw data instead.
            }
        }
    }

    bool half = maxPixelSize > 0 && std::max<int>(sizes.width, sizes.height) / 2 >= maxPixelSize;
    raw->imgdata.params.half_size = half ? 1 : 0;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    // Bilinear: a preview needs speed more than the last bit of detail.
    raw->imgdata.params.user_qual = 0;
    if (int error = raw->unpack(); error != LIBRAW_SUCCESS) fail(ImageError::Code::corruptData, path, error);
    if (int error = raw->dcraw_process(); error != LIBRAW_SUCCESS)
        fail(ImageError::Code::corruptData, path, error);
    int error = 0;
    Processed image(raw->dcraw_make_mem_image(&error));
    if (!image) fail(ImageError::Code::corruptData, path, error);
    return {bitmapOf(*image, path).fitted(maxPixelSize), 1};
}

} // namespace graphics
