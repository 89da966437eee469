#pragma once

// Private to the codecs: where a decoder reads its bytes, and how it shrinks what it decodes as the rows
// come. Not a public header.

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

private:
    std::span<const std::uint8_t> m_bytes;
    std::span<const std::uint8_t> m_head;
    int m_fd{-1};
    std::uint64_t m_size{0};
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

Bitmap decodeJPEG(const ImageSource& source, const DecodeOptions& options);
Bitmap decodePNG(const ImageSource& source, const DecodeOptions& options);
Bitmap decodeTIFF(const ImageSource& source, const DecodeOptions& options);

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
