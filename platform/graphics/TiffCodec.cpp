#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace graphics {

namespace {

struct Source {
    std::span<const std::uint8_t> data;
    toff_t offset{0};
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<Source*>(handle);
    if (size <= 0 || source->offset >= source->data.size()) return 0;
    std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(size), source->data.size() - source->offset);
    std::memcpy(buffer, source->data.data() + source->offset, count);
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    toff_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->data.size() : 0;
    source->offset = base + offset;
    return source->offset;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return static_cast<Source*>(handle)->data.size();
}

int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

void silenceLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

} // namespace

Bitmap decodeTIFF(std::span<const std::uint8_t> data) {
    silenceLibrary();
    Source source{data, 0};
    TIFF* tiff = TIFFClientOpen("memory", "rm", &source, readProc, writeProc, seekProc, closeProc, sizeProc,
                                mapProc, unmapProc);
    if (!tiff) throw ImageError(ImageError::Code::corruptData, "TIFF: unreadable header");
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > Bitmap::kMaxPixelCount) {
        TIFFClose(tiff);
        throw ImageError(ImageError::Code::tooLarge,
                         "TIFF: " + std::to_string(width) + " x " + std::to_string(height));
    }
    // Pictures stay in stored orientation; callers turn them by the EXIF orientation when they show
    // them. libtiff flips rows and columns to meet the requested orientation, so asking for the
    // file's own orientation hands the rows over as stored.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    int ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), orientation, 0);
    TIFFClose(tiff);
    if (!ok) throw ImageError(ImageError::Code::corruptData, "TIFF: unreadable image data");
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint32_t value = raster[i];
        std::uint8_t a = static_cast<std::uint8_t>(TIFFGetA(value));
        auto unpremultiply = [a](std::uint32_t c) {
            return a == 0 ? std::uint8_t(0)
                          : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        };
        bitmap.pixels[i * 4] = unpremultiply(TIFFGetR(value));
        bitmap.pixels[i * 4 + 1] = unpremultiply(TIFFGetG(value));
        bitmap.pixels[i * 4 + 2] = unpremultiply(TIFFGetB(value));
        bitmap.pixels[i * 4 + 3] = a;
    }
    return bitmap;
}

} // namespace graphics
