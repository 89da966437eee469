#pragma once

#include "graphics/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace graphics {

// Decoding reads outside input: every failure (unknown format, corrupt or truncated data, absurd
// dimensions) throws ImageError; nothing is printed.
//
// These functions are the one image source every view that shows a picture decodes through: the format
// comes from the bytes, never from the file's name, and each has a library made for it (libjpeg-turbo,
// libpng, libtiff, libheif, libwebp, giflib, libjxl, OpenJPEG) or, for Photoshop and BMP, a bounded reader
// of ours. The libraries other than JPEG's and PNG's load at their first use.
//
// Pictures come in stored orientation: turned by a file's EXIF orientation, as every caller does, they
// show as they should. Where a format carries a turn of its own that its readers must apply (a HEIF's
// irot and imir, a JPEG XL codestream's orientation), the picture comes turned by it and then turned back
// by the EXIF orientation, so that the caller's turn leaves it as the format says and never turns it twice.

// tiff stands for BigTIFF too; heif for HEIC and AVIF; jpeg2000 for JP2 files and bare codestreams;
// photoshop for PSD and PSB.
enum class ImageFormat { unknown, jpeg, png, tiff, heif, webp, gif, jpegXL, jpeg2000, photoshop, bmp };

// What a decode is for: whether a picture the file embeds (an EXIF thumbnail, a HEIF thumbnail item, a
// raw's or a Photoshop file's preview) may stand in for its main one.
enum class DecodePurpose {
    // The main picture or an error: for what is written back (the image editor's value).
    image,
    // The main picture; when it cannot be decoded (damaged, cut short, a marker its codec refuses), the
    // largest embedded picture that can, and otherwise the main picture's error.
    preview,
    // As a preview, except that an embedded picture whose larger side reaches maxPixelSize comes first:
    // it is there already, and decoding it costs a fraction of the main one.
    thumbnail,
};

struct DecodeOptions {
    // When positive, the result's larger side is at most this many pixels. Large images shrink as they are
    // read, never whole: a JPEG at a reduced DCT scale, a PNG or TIFF by averaging blocks of rows as they
    // come.
    int maxPixelSize{0};
    // False leaves the image at the size reading it gave: the smallest of those reductions whose larger
    // side is still at least maxPixelSize (a JPEG at 1/1, 1/2, 1/4 or 1/8).
    bool exactFit{true};
    // When positive, the most memory decoding may hold at once: the pixels it keeps and its working
    // buffers (a progressive JPEG's coefficients, a TIFF strip or tile, a PNG's interlaced passes). An
    // image that needs more is shrunk further where reading allows it, and refused with tooLarge where not.
    std::size_t maxMemoryBytes{0};
    // When positive, the most pixels decoding may go through, so that a preview or a thumbnail comes
    // within its time: a JPEG counts at the reduced scale it is read at (shrunk further to keep within),
    // a PNG or a TIFF, read whole whatever the size asked, at its stored size. An image past it is refused
    // with tooLarge before any of its pixels is read.
    std::int64_t maxDecodedPixels{0};
    DecodePurpose purpose{DecodePurpose::image};
};

// What a preview or a thumbnail decodes at most: a picture of 8192 x 8192 pixels read whole takes a second
// or two; one of 16,000 x 16,000 would take half a minute.
inline constexpr std::int64_t kPreviewDecodePixelBudget = std::int64_t{8192} * 8192;

// What one decode of a picture from outside may hold at once unless its caller has a reason for another
// figure: the picture a viewer shows takes a few megabytes, the rest is room for the working memory of a
// large photo (the coefficients of a progressive JPEG of some 80 megapixels, a TIFF strip of a few hundred
// rows). Thumbnails, previews and downloaded artwork all decode within it.
inline constexpr std::size_t kDecodeMemoryBudget = 256u << 20;

ImageFormat detectImageFormat(std::span<const std::uint8_t> data);
// Width and height in stored orientation, read from the header alone; none when the header does not
// say (or is not one of the formats above).
std::optional<std::pair<int, int>> imagePixelSize(std::span<const std::uint8_t> data);
// The same for a file, reading only its header (a TIFF's first directory wherever it is).
std::optional<std::pair<int, int>> imageFilePixelSize(const std::string& path);

Bitmap decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options = {});
// Reads the file a block at a time as the decoder asks, never whole. Anything but a regular file (a FIFO,
// a device, a folder) is refused without blocking.
Bitmap decodeImageFile(const std::string& path, const DecodeOptions& options = {});
Bitmap decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options = {});
Bitmap decodePNG(std::span<const std::uint8_t> data, const DecodeOptions& options = {});
Bitmap decodeTIFF(std::span<const std::uint8_t> data, const DecodeOptions& options = {});

// The format's name as a person knows it ("HEIF", "WebP"); empty for unknown.
std::string_view imageFormatName(ImageFormat format);
// The format of a file's first bytes; unknown when it cannot be read.
ImageFormat imageFileFormat(const std::string& path);

// Quality in 0...1. JPEG has no alpha: transparent pixels are put over white.
std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, double quality = 0.9);
std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap);

// The same decoding for callers that only need to know whether there is an image: none for data or
// a file that holds no readable image, whatever the reason.
std::optional<Bitmap> imageFromData(std::span<const std::uint8_t> data);
std::optional<Bitmap> imageFromFile(const std::string& path);

// The file extensions of the formats above, lowercase, for panels that offer image files.
const std::vector<std::string>& readableImageFileTypes();
// Whether the name's extension (any case) is one of them.
bool hasReadableImageFileType(const std::string& path);

// The whole file, up to 1 GiB.
std::vector<std::uint8_t> readImageData(const std::string& path);
// The first `count` bytes (the whole file when it is shorter): enough for what a header says.
std::vector<std::uint8_t> readImagePrefix(const std::string& path, std::size_t count);
// Written to a temporary file of a unique name beside the target, then renamed over it, with the mode the
// umask gives a new file. A target that exists but is not a regular file (a link, a FIFO, a device, a
// folder) is refused.
void writeImageData(const std::string& path, std::span<const std::uint8_t> data);

} // namespace graphics
