#pragma once

// Private to the codecs: where a decoder reads its bytes, and how it shrinks what it decodes as the rows
// come. Not a public header.

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace graphics {

// The bytes of an image: a span in memory, or an open file read a block at a time where the decoder
// asks, so that a large file is never held whole. Reads past the end return fewer bytes.
class ImageSource {
public:
    explicit ImageSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_size(bytes.size()) {}
    // Does not own the descriptor.
    ImageSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    std::uint64_t size() const { return m_size; }
    bool isMemory() const { return m_fd < 0; }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // Up to `count` bytes from `offset`; 0 at or past the end, or when the file cannot be read.
    std::size_t read(std::uint64_t offset, void* buffer, std::size_t count) const;
    // For a file: its first bytes, read already. Reads that fall within them are served from memory, so
    // that a reader of many small pieces near the start costs one system call instead of dozens.
    void setHead(std::span<const std::uint8_t> head) { m_head = head; }
    // The bytes from `offset` on, at most `count` of them, as a source of their own: a picture embedded
    // in another. Cut at the end of this one.
    ImageSource slice(std::uint64_t offset, std::uint64_t count) const;
    // Up to `limit` bytes from the start, all in memory: for the libraries that read nothing else.
    std::vector<std::uint8_t> readAll(std::uint64_t limit) const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::span<const std::uint8_t> m_head;
    int m_fd{-1};
    std::uint64_t m_base{0};
    std::uint64_t m_size{0};
};

// Where a piece of a file lies.
struct ByteRange {
    std::uint64_t offset{0};
    std::uint64_t size{0};
};

// An open image file; closes its descriptor.
struct ImageFile {
    int fd{-1};
    ImageFile(int descriptor) : fd(descriptor) {}
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ImageFile(ImageFile&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    ~ImageFile();
};

// Opened without blocking, so that a FIFO in a photo's place is refused instead of waited on; anything
// but a regular file throws ImageError(fileReadFailed).
ImageFile openImageFile(const std::string& path, std::uint64_t& size);

ImageFormat detectImageFormat(const ImageSource& source);
// Width and height in stored orientation, from the header alone.
std::optional<std::pair<int, int>> imagePixelSize(const ImageSource& source);

// Each decodes the main picture, in stored orientation, at least maxPixelSize on its larger side where it
// can shrink as it reads (the caller fits it exactly), or throws ImageError.
Bitmap decodeJPEG(const ImageSource& source, const DecodeOptions& options);
Bitmap decodePNG(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeTIFF(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeWebP(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeGIF(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeJPEGXL(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeJPEG2000(const ImageSource& source, const DecodeOptions& options);
Bitmap decodePhotoshop(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeBMP(const ImageSource& source, const DecodeOptions& options);
// A HEIF file's picture: the main one, or for a thumbnail or a preview one of its thumbnail items as the
// purpose allows (see DecodePurpose).
Bitmap decodeHEIF(const ImageSource& source, const DecodeOptions& options);

// Throws ImageError(tooLarge), naming the format, when a picture of this size is past what a bitmap may
// hold or what the options allow: its pixels (at the size it is read at, `readWidth` x `readHeight`)
// against maxDecodedPixels, and `workingBytes` (what the library holds while it decodes) together with
// the result at `factor` against maxMemoryBytes.
void checkDecodeBudget(std::string_view format, std::int64_t width, std::int64_t height,
                       std::int64_t readWidth, std::int64_t readHeight, std::uint64_t workingBytes,
                       int factor, const DecodeOptions& options);

// Threads a decoder may use: the processors this process may run on, at most eight.
int decodingThreads();

// CMYK samples as RGBA; `inverted` for writers that store 255 as no ink (Adobe's JPEGs, Photoshop).
void cmykToRGBA(const std::uint8_t* cmyk, std::uint8_t* rgba, unsigned width, bool inverted);

// Numbers of a file's bytes, most significant byte first (big-endian) or last; bigEndianOf reads `count`
// bytes, at most eight.
inline unsigned bigEndian16(const std::uint8_t* at) {
    return (unsigned(at[0]) << 8) | at[1];
}
inline std::uint32_t bigEndian32(const std::uint8_t* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}
inline unsigned littleEndian16(const std::uint8_t* at) {
    return at[0] | (unsigned(at[1]) << 8);
}
inline std::uint32_t littleEndian32(const std::uint8_t* at) {
    return at[0] | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[3]) << 24);
}
inline std::uint64_t bigEndianOf(const std::uint8_t* at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | at[i];
    return value;
}

// A colour profile larger than this is no profile a picture carries (a camera's is a few kilobytes, a
// printer's lookup tables a few hundred): it is left unread.
inline constexpr std::size_t kMaxColourProfileBytes = 4u << 20;
// The pixels, as their file's colour profile describes them, turned into sRGB, which the screen and every
// export take them as. Only an RGB profile turns them: a grey or CMYK picture was turned into RGB by its
// reader already, and a profile that cannot be read, or names itself sRGB, leaves them as they are.
void convertToSRGB(Bitmap& bitmap, std::span<const std::uint8_t> profile);
// The same for a picture whose colours are given by their primaries and white point (x, y) with sRGB's
// transfer curve, as HEIF's and AVIF's colour boxes give them.
struct ColourPrimaries {
    double red[2];
    double green[2];
    double blue[2];
    double white[2];
};
void convertToSRGB(Bitmap& bitmap, const ColourPrimaries& primaries);

// The TIFF structure of a file's EXIF, wherever its format keeps it (a JPEG's APP1 segment, a PNG's eXIf
// chunk, a WebP's EXIF chunk, a HEIF's Exif item, a JPEG XL or JPEG 2000 box, a Photoshop resource, the
// TIFF itself); none when it keeps none that can be read as it is.
std::optional<ByteRange> exifBlockOf(const ImageSource& source, ImageFormat format);
// The Orientation tag of that block: 1 to 8, and 1 without one.
int exifOrientationOf(const ImageSource& source, ImageFormat format);
// The JPEG pictures a file embeds beside its main picture, each showing the same view in the same stored
// orientation: its EXIF thumbnail, a TIFF's or an MPF's previews, a Photoshop thumbnail.
std::vector<ByteRange> embeddedJPEGs(const ImageSource& source, ImageFormat format);
// The colour profile of a Photoshop document's image resources; empty without one.
std::vector<std::uint8_t> photoshopColourProfile(const ImageSource& source);
// The JPEG pictures of a TIFF-structured camera raw file's directories, its first among them.
std::vector<ByteRange> rawFileJPEGs(const ImageSource& source);
// What stands in for a camera raw file whose raw samples cannot be developed: the largest JPEG its
// directories hold, else the picture its first directory stores (a camera's small preview), in stored
// orientation. Throws ImageError when it embeds none that decodes.
Bitmap decodeRawFileStandIn(const std::string& path, const DecodeOptions& options);

// The whole factor a decoder shrinks an image of this size by as it reads it: the largest that still
// leaves the larger side at least maxPixelSize (1 without one).
int reductionFactor(std::int64_t width, std::int64_t height, int maxPixelSize);

// Shrinks an image by a whole factor as its rows arrive, top to bottom, averaging each block of factor x
// factor pixels (weighted by alpha, so that clear pixels do not darken their neighbours). It holds the
// result and one row of sums, never the source.
class RowReducer {
public:
    // Throws ImageError(tooLarge) when the result would be too large.
    RowReducer(int width, int height, int factor);

    int factor() const { return m_factor; }
    int outputWidth() const { return m_result.width; }
    int outputHeight() const { return m_result.height; }
    // Bytes held for an image of this size at this factor.
    static std::uint64_t memoryNeeded(std::int64_t width, std::int64_t height, int factor);

    // The next source row: `width` pixels of straight RGBA.
    void addRow(const std::uint8_t* rgba);
    std::size_t rowsAdded() const { return m_rows; }
    // The shrunk image; a block the rows stopped in is averaged over the rows it got.
    Bitmap finish() &&;

private:
    void emitRow();

    int m_width{0};
    int m_height{0};
    int m_factor{1};
    std::size_t m_rows{0};
    int m_rowsInBlock{0};
    std::vector<std::uint64_t> m_sums; // per output pixel: red, green and blue times alpha, and alpha
    Bitmap m_result;
};

} // namespace graphics
