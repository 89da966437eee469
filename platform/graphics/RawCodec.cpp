/*
 * Turns camera raw files into bitmaps with an orientation, preferring the cheapest source that is
 * good enough. decodeRawFile calls developRawFile, which tries the embedded preview first and
 * develops the sensor samples only when that is missing, broken or too small. If development
 * fails, a small preview already decoded is used, and after that decodeRawFileStandIn. The
 * orientation travels with the pixels: it is taken from the file for previews and is 1 for
 * developed images, which are already upright.
 */
#include "graphics/RawCodec.h"

#include "graphics/ExifReader.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

namespace graphics {

namespace {

// LibRaw's C interface: its functions alone, no C++ class, which lets the library load at first use.
struct ProcessedDeleter {
    // The image is allocated by LibRaw and must be released by its own function, not by delete or
    // free.
    void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;
struct RawCloser {
    void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};

// Takes the place of LibRaw's default handler, which prints to stderr. Failures reach this code
// through return values.
void ignoreDataError(void*, const char*, int) {}

[[noreturn]] void fail(ImageError::Code code, const std::string& path, int error) {
    throw ImageError(code, path + ": " + libraw_strerror(error));
}

// Accepts one or three colours of 8 or 16 bits and gives opaque RGBA; other layouts are refused
// before a pixel is read.
Bitmap bitmapOf(const libraw_processed_image_t& image, const std::string& path) {
    if (image.colors != 3 && image.colors != 1) throw ImageError(ImageError::Code::unsupportedFormat, path);
    if (image.bits != 8 && image.bits != 16) throw ImageError(ImageError::Code::unsupportedFormat, path);
    std::size_t sampleBytes = image.bits / 8;
    // Widened to size_t before multiplying. The loop trusts width and height, so data_size has to
    // cover them first.
    std::size_t expected = std::size_t(image.width) * image.height * image.colors * sampleBytes;
    if (image.data_size < expected) throw ImageError(ImageError::Code::truncatedData, path);
    Bitmap bitmap(image.width, image.height);
    for (std::size_t i = 0, count = std::size_t(image.width) * image.height; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A grey image has one sample per pixel, repeated for red, green and blue. With three
            // colours, green of pixel 5 is sample 5 * 3 + 1 = 16.
            std::size_t sample = i * image.colors + (image.colors == 3 ? std::size_t(c) : 0);
            // 16-bit samples are big-endian in libraw's memory images; the high byte is enough here.
            bitmap.pixels[i * 4 + std::size_t(c)] = image.data[sample * sampleBytes];
        }
        bitmap.pixels[i * 4 + 3] = 255;
    }
    return bitmap;
}

} // namespace

// Judges by the extension alone, in any letter case, without opening the file.
bool isRawFileName(const std::string& path) {
    static constexpr std::array<std::string_view, 26> extensions = {
        "dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "sr2", "srf", "orf", "rw2", "rwl", "raf",
        "pef", "srw", "raw", "3fr", "x3f", "dcr", "k25", "kdc", "mrw", "mef", "mos", "erf", "iiq"};
    // Looking for a slash as well keeps a dot in a folder name from counting: in "trip.dng/notes"
    // the last match is the slash, so the answer is false.
    auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// LibRaw's flip 3 is a half turn, 5 a quarter turn counter-clockwise and 6 a quarter turn
// clockwise; Exif numbers these 3, 8 and 6. Other values count as upright.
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

namespace {

// Develops the raw samples unless the embedded preview is large enough; a smaller preview that decodes is
// kept in `preview` for when the samples cannot be developed.
RawImage developRawFile(const std::string& path, int maxPixelSize, std::optional<RawImage>& preview) {
    std::unique_ptr<libraw_data_t, RawCloser> raw(libraw_init(LIBRAW_OPTIONS_NONE));
    if (!raw) throw ImageError(ImageError::Code::unsupportedFormat, path);
    libraw_set_dataerror_handler(raw.get(), ignoreDataError, nullptr);
    if (int error = libraw_open_file(raw.get(), path.c_str()); error != LIBRAW_SUCCESS)
        fail(error == LIBRAW_IO_ERROR ? ImageError::Code::fileReadFailed
                                      : ImageError::Code::unsupportedFormat,
             path, error);
    const auto& sizes = raw->sizes;
    if (std::int64_t(sizes.raw_width) * sizes.raw_height > Bitmap::kMaxPixelCount)
        throw ImageError(ImageError::Code::tooLarge, path);
    // Meant for the embedded preview, whose pixels are not turned by LibRaw.
    int orientation = exifOrientationOfRawFlip(sizes.flip);

    // A file without a usable preview is no error; control falls through to developing the
    // samples.
    if (libraw_unpack_thumb(raw.get()) == LIBRAW_SUCCESS) {
        int error = 0;
        Processed thumb(libraw_dcraw_make_mem_thumb(raw.get(), &error));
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
                // Good enough means any size when no limit is given, the size asked for, or half
                // the sensor's longer side. For 2000 pixels from a 6000 x 4000 sensor, a preview
                // 1620 wide fails both size tests and the samples are developed.
                if (maxPixelSize <= 0 || std::max(bitmap.width, bitmap.height) >= maxPixelSize ||
                    std::max(bitmap.width, bitmap.height) >= std::max<int>(sizes.width, sizes.height) / 2)
                    return {std::move(bitmap), orientation};
                // Stored through the reference, so it survives an exception thrown further down
                // and decodeRawFile can still return it.
                preview = RawImage{std::move(bitmap), orientation};
            } catch (const ImageError&) {
                // A broken embedded preview: develop the raw data instead.
            }
        }
    }

    // Half size merges each 2 x 2 block of the sensor into one pixel, which is much faster. It is
    // chosen only if the result still reaches the limit: 6000 / 2 = 3000 is enough for 2000, but
    // not for 4000.
    bool half = maxPixelSize > 0 && std::max<int>(sizes.width, sizes.height) / 2 >= maxPixelSize;
    raw->params.half_size = half ? 1 : 0;
    raw->params.use_camera_wb = 1;
    // Eight bits, so bitmapOf finds one byte per sample in the developed image.
    raw->params.output_bps = 8;
    // Bilinear: a preview needs speed more than the last bit of detail.
    raw->params.user_qual = 0;
    // The order is fixed by LibRaw: unpack the samples, process them, then make the image in
    // memory. The parameters above must be set before processing.
    if (int error = libraw_unpack(raw.get()); error != LIBRAW_SUCCESS)
        fail(ImageError::Code::corruptData, path, error);
    if (int error = libraw_dcraw_process(raw.get()); error != LIBRAW_SUCCESS)
        fail(ImageError::Code::corruptData, path, error);
    int error = 0;
    Processed image(libraw_dcraw_make_mem_image(raw.get(), &error));
    if (!image) fail(ImageError::Code::corruptData, path, error);
    // Orientation 1, because processing has already turned the pixels; passing on the file's value
    // would turn them twice.
    return {bitmapOf(*image, path).fitted(maxPixelSize), 1};
}

} // namespace

RawImage decodeRawFile(const std::string& path, int maxPixelSize) {
    std::optional<RawImage> preview;
    try {
        return developRawFile(path, maxPixelSize, preview);
    } catch (const ImageError& error) {
        if (error.code() == ImageError::Code::fileReadFailed) throw;
        // The samples cannot be developed (or libraw does not know the file): the largest preview it
        // embeds stands in, however small.
        if (preview) return std::move(*preview);
        const ImageError cause = error;
        DecodeOptions options;
        options.maxPixelSize = maxPixelSize;
        options.maxMemoryBytes = kDecodeMemoryBudget;
        options.maxDecodedPixels = kPreviewDecodePixelBudget;
        try {
            Bitmap bitmap = decodeRawFileStandIn(path, options);
            int orientation = 1;
            // Exif that cannot be read costs only the rotation; the picture is still returned, as
            // upright.
            try {
                orientation = readExifOfFile(path).orientation;
            } catch (const ImageError&) {
            }
            return {std::move(bitmap), orientation};
        } catch (const ImageError&) {
            throw cause;
        }
    }
}

} // namespace graphics
