#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace graphics {

namespace {

// What the library may allocate at once when the caller sets no budget: far above any strip or tile of a
// real photo, far below what a forged count or size would ask for.
constexpr tmsize_t kDefaultLibraryLimit = 256 * 1024 * 1024;

struct Source {
    const ImageSource* source{nullptr};
    toff_t offset{0};
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<Source*>(handle);
    if (size <= 0) return 0;
    std::size_t count = source->source->read(source->offset, buffer, static_cast<std::size_t>(size));
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    toff_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->source->size() : 0;
    source->offset = base + offset;
    return source->offset;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return static_cast<Source*>(handle)->source->size();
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

std::uint8_t unpremultiplied(std::uint32_t channel, std::uint8_t alpha) {
    return alpha == 0
               ? std::uint8_t(0)
               : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

struct Closer {
    TIFF* tiff;
    ~Closer() { TIFFClose(tiff); }
};

struct ImageEnder {
    TIFFRGBAImage* image;
    ~ImageEnder() { TIFFRGBAImageEnd(image); }
};

} // namespace

// The image is read a band at a time, a band being one strip or one row of tiles, and each band's rows are
// shrunk as they come: only one band and the result are ever held.
Bitmap decodeTIFF(const ImageSource& source, const DecodeOptions& options) {
    silenceLibrary();
    Source handle{&source, 0};
    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(openOptions, options.maxMemoryBytes > 0
                                                         ? static_cast<tmsize_t>(options.maxMemoryBytes)
                                                         : kDefaultLibraryLimit);
    TIFF* tiff = TIFFClientOpenExt("image", "rm", &handle, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!tiff) throw ImageError(ImageError::Code::corruptData, "TIFF: unreadable header");
    Closer closer{tiff};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > Bitmap::kMaxPixelCount)
        throw ImageError(ImageError::Code::tooLarge, "TIFF: " + size);
    if (options.maxDecodedPixels > 0 && static_cast<std::int64_t>(width) * height > options.maxDecodedPixels)
        throw ImageError(ImageError::Code::tooLarge,
                         "TIFF: " + size + " pixels, more than a preview decodes");

    char message[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message))
        throw ImageError(ImageError::Code::corruptData, std::string("TIFF: ") + message);
    ImageEnder ender{&image};
    // Pictures stay in stored orientation; callers turn them by the EXIF orientation when they show them.
    // The library flips rows and columns to meet the requested orientation, so asking for the file's own
    // hands the rows over as stored, top to bottom.
    image.req_orientation = image.orientation;

    const bool tiled = TIFFIsTiled(tiff);
    std::uint32_t bandRows = 0;
    if (tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandRows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
    bandRows = std::clamp<std::uint32_t>(bandRows, 1, height);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    std::uint64_t planes =
        planar == PLANARCONFIG_SEPARATE ? std::max<std::uint16_t>(image.samplesperpixel, 1) : 1;
    std::uint64_t encoded = static_cast<std::uint64_t>(tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    std::uint64_t working = static_cast<std::uint64_t>(width) * bandRows * 4 + encoded * planes +
                            static_cast<std::uint64_t>(width) * 4;

    int factor = reductionFactor(width, height, options.maxPixelSize);
    if (options.maxMemoryBytes > 0) {
        while (RowReducer::memoryNeeded(width, height, factor) + working > options.maxMemoryBytes &&
               factor < static_cast<int>(std::max(width, height)))
            factor *= 2;
        if (RowReducer::memoryNeeded(width, height, factor) + working > options.maxMemoryBytes)
            throw ImageError(ImageError::Code::tooLarge, "TIFF: " + size + " in " +
                                                             (tiled ? "tiles" : "strips") + " of " +
                                                             std::to_string(bandRows) + " rows");
    }
    RowReducer reducer(static_cast<int>(width), static_cast<int>(height), factor);
    std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * bandRows);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    const std::uint32_t bands = (height + bandRows - 1) / bandRows;
    for (std::uint32_t b = 0; b < bands; ++b) {
        const std::uint32_t first = b * bandRows;
        const std::uint32_t rows = std::min(bandRows, height - first);
        image.row_offset = static_cast<int>(first);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, band.data(), width, rows))
            throw ImageError(ImageError::Code::corruptData, "TIFF: unreadable image data");
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t* pixels = band.data() + static_cast<std::size_t>(r) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint32_t value = pixels[x];
                auto a = static_cast<std::uint8_t>(TIFFGetA(value));
                row[x * 4] = unpremultiplied(TIFFGetR(value), a);
                row[x * 4 + 1] = unpremultiplied(TIFFGetG(value), a);
                row[x * 4 + 2] = unpremultiplied(TIFFGetB(value), a);
                row[x * 4 + 3] = a;
            }
            reducer.addRow(row.data());
        }
    }
    return std::move(reducer).finish();
}

} // namespace graphics
