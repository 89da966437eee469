#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace graphics {

namespace {

// What the library may allocate at once when the caller sets no budget: far above any strip or tile of a
// real photo, far below what a forged count or size would ask for.
constexpr tmsize_t kDefaultLibraryLimit = 256 * 1024 * 1024;
// What the library's RGBA reader allocates for its tables at most: a palette's or a grey scale's colours
// for each byte value, YCbCr's conversion, the 64 KiB maps of 16-bit samples and of unassociated alpha.
constexpr std::uint64_t kRGBAReaderTables = 192 * 1024;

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

// Ends the reader once it has begun.
struct ImageEnder {
    TIFFRGBAImage* image{nullptr};
    ~ImageEnder() {
        if (image) TIFFRGBAImageEnd(image);
    }
};

// The layouts whose samples are read here as the file stores them, a strip or a row of tiles at a time:
// grey or RGB, an alpha or not, integers of 8, 16 or 32 bits or floats of 16 or 32, interleaved or in
// planes, with any compression the library decodes but the old JPEG's. Floats are taken as 0 to 1. The
// rest (palettes, CMYK, YCbCr, fewer than 8 bits, LogLuv) goes through the library's RGBA reader, which
// takes no floats.
struct DirectLayout {
    std::uint16_t samples{1};
    std::uint16_t colours{1};
    std::uint16_t bits{8};
    bool floating{false};
    bool planar{false};
    bool alpha{false};
    bool premultiplied{false};
    bool minIsWhite{false};

    int sampleBytes() const { return bits / 8; }
};

std::optional<DirectLayout> directLayoutOf(TIFF* tiff) {
    DirectLayout layout;
    std::uint16_t photometric = 0, compression = COMPRESSION_NONE, format = SAMPLEFORMAT_UINT,
                  planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (compression == COMPRESSION_OJPEG) return std::nullopt;
    if (photometric == PHOTOMETRIC_RGB)
        layout.colours = 3;
    else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        layout.colours = 1;
    else
        return std::nullopt;
    layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    layout.floating = format == SAMPLEFORMAT_IEEEFP;
    if (layout.floating
            ? layout.bits != 16 && layout.bits != 32
            : format != SAMPLEFORMAT_UINT || (layout.bits != 8 && layout.bits != 16 && layout.bits != 32))
        return std::nullopt;
    if (layout.samples < layout.colours || layout.samples > 16) return std::nullopt;
    layout.planar = planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    // The first extra sample is the alpha when the file says it is one.
    std::uint16_t extras = 0;
    std::uint16_t* kinds = nullptr;
    if (layout.samples > layout.colours && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) &&
        extras > 0 && kinds) {
        layout.alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
        layout.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return layout;
}

float halfToFloat(std::uint16_t half) {
    const int exponent = (half >> 10) & 0x1f, mantissa = half & 0x3ff;
    float value = exponent == 0    ? std::ldexp(float(mantissa), -24)
                  : exponent == 31 ? (mantissa ? 0.0f : 1e9f)
                                   : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return half & 0x8000 ? -value : value;
}

// One sample as eight bits.
std::uint8_t sampleByte(const std::uint8_t* at, const DirectLayout& layout) {
    if (layout.floating) {
        float value;
        if (layout.bits == 16) {
            std::uint16_t half;
            std::memcpy(&half, at, 2);
            value = halfToFloat(half);
        } else {
            std::memcpy(&value, at, 4);
        }
        if (!(value > 0)) return 0;
        return value >= 1 ? 255 : static_cast<std::uint8_t>(value * 255 + 0.5f);
    }
    if (layout.bits == 8) return at[0];
    if (layout.bits == 16) {
        std::uint16_t value;
        std::memcpy(&value, at, 2);
        return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
    }
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return static_cast<std::uint8_t>(value >> 24);
}

// Reads the samples of a direct layout a band at a time (a strip, or a row of tiles), each plane of it
// in turn, and hands the reducer its rows as straight RGBA.
void readDirect(TIFF* tiff, const DirectLayout& layout, std::uint32_t width, std::uint32_t height,
                std::uint32_t bandRows, std::uint32_t tileWidth, RowReducer& reducer) {
    const std::size_t planes = layout.planar ? layout.samples : 1;
    const std::size_t perPlane = layout.planar ? 1 : layout.samples;
    const std::size_t step = perPlane * layout.sampleBytes();
    const std::size_t bandWidth =
        tileWidth ? (std::size_t(width) + tileWidth - 1) / tileWidth * tileWidth : width;
    const std::size_t planeRow = bandWidth * step, planeBytes = planeRow * bandRows;
    std::vector<std::uint8_t> band(planeBytes * planes);
    std::vector<std::uint8_t> tile(tileWidth ? static_cast<std::size_t>(TIFFTileSize64(tiff)) : 0);
    const std::size_t tileRow = tileWidth ? std::size_t(tileWidth) * step : 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    const int alphaSample = layout.alpha ? layout.colours : -1;
    for (std::uint32_t first = 0; first < height; first += bandRows) {
        const std::uint32_t rows = std::min(bandRows, height - first);
        for (std::size_t plane = 0; plane < planes; ++plane) {
            std::uint8_t* into = band.data() + plane * planeBytes;
            if (!tileWidth) {
                const tmsize_t wanted = static_cast<tmsize_t>(planeRow * rows);
                const uint32_t strip = TIFFComputeStrip(tiff, first, static_cast<std::uint16_t>(plane));
                if (TIFFReadEncodedStrip(tiff, strip, into, wanted) < wanted)
                    throw ImageError(ImageError::Code::corruptData,
                                     "TIFF: unreadable strip " + std::to_string(strip));
                continue;
            }
            for (std::uint32_t x = 0; x < width; x += tileWidth) {
                const uint32_t index = TIFFComputeTile(tiff, x, first, 0, static_cast<std::uint16_t>(plane));
                if (TIFFReadEncodedTile(tiff, index, tile.data(), static_cast<tmsize_t>(tile.size())) <
                    static_cast<tmsize_t>(tileRow * rows))
                    throw ImageError(ImageError::Code::corruptData,
                                     "TIFF: unreadable tile " + std::to_string(index));
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memcpy(into + r * planeRow + std::size_t(x) * step, tile.data() + r * tileRow,
                                tileRow);
            }
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            auto sample = [&](std::size_t x, int index) {
                const std::size_t plane = layout.planar ? std::size_t(index) : 0;
                const std::size_t within = layout.planar ? 0 : std::size_t(index);
                return sampleByte(band.data() + plane * planeBytes + r * planeRow + x * step +
                                      within * layout.sampleBytes(),
                                  layout);
            };
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t* pixel = row.data() + x * 4;
                const std::uint8_t a = alphaSample >= 0 ? sample(x, alphaSample) : 255;
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t value = sample(x, layout.colours == 3 ? c : 0);
                    if (layout.minIsWhite) value = static_cast<std::uint8_t>(255 - value);
                    pixel[c] = layout.premultiplied ? unpremultiplied(value, a) : value;
                }
                pixel[3] = a;
            }
            reducer.addRow(row.data());
        }
    }
}

} // namespace

// The image is read a band at a time, a band being one strip or one row of tiles, and each band's rows are
// shrunk as they come: only one band and the result are ever held. Common layouts are read as stored,
// the others by the library's RGBA reader.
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

    const bool tiled = TIFFIsTiled(tiff);
    std::uint32_t bandRows = 0, tileWidth = 0;
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandRows);
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
    }
    bandRows = std::clamp<std::uint32_t>(bandRows, 1, height);
    const std::uint64_t encoded =
        static_cast<std::uint64_t>(tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    const auto direct = directLayoutOf(tiff);
    std::vector<std::uint8_t> profile;
    std::uint32_t profileBytes = 0;
    void* profileData = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileBytes, &profileData) && profileData &&
        profileBytes <= kMaxColourProfileBytes) {
        const auto* bytes = static_cast<const std::uint8_t*>(profileData);
        profile.assign(bytes, bytes + profileBytes);
    }
    auto finished = [&](RowReducer& reducer) {
        Bitmap bitmap = std::move(reducer).finish();
        convertToSRGB(bitmap, profile);
        return bitmap;
    };

    char message[1024] = "";
    TIFFRGBAImage image{};
    ImageEnder ender;
    std::uint64_t planes = 1, working = 0;
    if (direct) {
        planes = direct->planar ? direct->samples : 1;
        if (tiled && (tileWidth == 0 || tileWidth > (1u << 16)))
            throw ImageError(ImageError::Code::corruptData,
                             "TIFF: tiles " + std::to_string(tileWidth) + " wide");
        // A band of samples across whole tiles, the tile being read, and one row of the result.
        const std::uint64_t bandWidth =
            tiled ? (std::uint64_t(width) + tileWidth - 1) / tileWidth * tileWidth : width;
        working = bandWidth * bandRows * direct->samples * direct->sampleBytes() + encoded +
                  std::uint64_t(width) * 4;
    } else {
        std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        planes = planar == PLANARCONFIG_SEPARATE ? std::max<std::uint16_t>(samples, 1) : 1;
        // The band, each plane's strip or tile, a row, and the reader's own tables (a palette's or a
        // grey scale's colours, YCbCr's conversion).
        working = static_cast<std::uint64_t>(width) * bandRows * 4 + encoded * planes +
                  static_cast<std::uint64_t>(width) * 4 + kRGBAReaderTables;
    }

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
    if (!direct) {
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message))
            throw ImageError(ImageError::Code::corruptData, std::string("TIFF: ") + message);
        ender.image = &image;
        // Pictures stay in stored orientation; callers turn them by the EXIF orientation when they show
        // them. The library flips rows and columns to meet the requested orientation, so asking for the
        // file's own hands the rows over as stored, top to bottom.
        image.req_orientation = image.orientation;
    }
    RowReducer reducer(static_cast<int>(width), static_cast<int>(height), factor);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    const std::uint32_t bands = (height + bandRows - 1) / bandRows;
    if (direct) {
        readDirect(tiff, *direct, width, height, bandRows, tiled ? tileWidth : 0, reducer);
        return finished(reducer);
    }
    std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * bandRows);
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
    return finished(reducer);
}

} // namespace graphics
