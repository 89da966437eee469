/*
 * Gives decoders bounded access to an image's bytes, checks what a decode would cost, and shrinks
 * pixels as they arrive. A source reads from memory, from a preloaded head or from a descriptor it
 * does not own, so the opened file must outlive it and its slices. A decoder's sides go through
 * reductionFactor for a factor, which the budget check and RowReducer both take. Rows are then
 * added top to bottom, and finish hands over the bitmap.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace graphics {

ImageFile::~ImageFile() {
    if (fd >= 0) ::close(fd);
}

ImageFile openImageFile(const std::string& path, std::uint64_t& size) {
    // Wrapped at once, so the throws below close the descriptor.
    ImageFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) throw ImageError(ImageError::Code::fileReadFailed, path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw ImageError(ImageError::Code::fileReadFailed, path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw ImageError(ImageError::Code::fileReadFailed, path + ": not a regular file");
    size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

std::size_t ImageSource::read(std::uint64_t offset, void* buffer, std::size_t count) const {
    // Also keeps the subtraction on the next line from wrapping.
    if (offset >= m_size || count == 0) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
    if (isMemory()) {
        std::memcpy(buffer, m_bytes.data() + offset, count);
        return count;
    }
    // Turns a slice's offset into a position in the file, which is how both the head and the
    // descriptor are addressed. Memory slices need no base, as their span is cut already.
    offset += m_base;
    // A read that runs past the head goes to the file whole.
    if (offset + count <= m_head.size()) {
        std::memcpy(buffer, m_head.data() + offset, count);
        return count;
    }
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the descriptor's own position alone, so sources sharing it do not disturb
        // one another. It may return less than asked, hence the loop.
        ssize_t got = ::pread(m_fd, static_cast<std::uint8_t*>(buffer) + done, count - done,
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // End of file or an error stops here, and the caller learns of it from the short count.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

ImageSource ImageSource::slice(std::uint64_t offset, std::uint64_t count) const {
    // The offset is clamped first so that the remainder cannot wrap: of 100 bytes, slice(90, 50)
    // holds 10 and slice(200, 50) none.
    offset = std::min(offset, m_size);
    count = std::min(count, m_size - offset);
    if (isMemory()) return ImageSource(m_bytes.subspan(static_cast<std::size_t>(offset), count));
    ImageSource part(m_fd, count);
    part.m_base = m_base + offset;
    // The head is passed on uncut because read adds the base before looking into it.
    part.m_head = m_head;
    return part;
}

std::vector<std::uint8_t> ImageSource::readAll(std::uint64_t limit) const {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min(limit, m_size)));
    // Drops the tail that could not be read, such as when the file shrank after it was opened.
    data.resize(read(0, data.data(), data.size()));
    return data;
}

void checkDecodeBudget(std::string_view format, std::int64_t width, std::int64_t height,
                       std::int64_t readWidth, std::int64_t readHeight, std::uint64_t workingBytes,
                       int factor, const DecodeOptions& options) {
    const std::string size =
        std::string(format) + ": " + std::to_string(width) + " x " + std::to_string(height);
    // Sides a header declares can be as large as its fields: their product is taken without overflow.
    auto area = [](std::int64_t a, std::int64_t b) {
        std::int64_t product = 0;
        // An overflowing product becomes the largest value, so it fails the limits instead of
        // slipping under them.
        return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
    };
    // Must come before memoryNeeded, whose products are not checked for overflow.
    if (width <= 0 || height <= 0 || area(width, height) > Bitmap::kMaxPixelCount)
        throw ImageError(ImageError::Code::tooLarge, size);
    // A limit of 0 or less is no limit, here and for memory below.
    if (options.maxDecodedPixels > 0 && area(readWidth, readHeight) > options.maxDecodedPixels)
        throw ImageError(ImageError::Code::tooLarge, size + " pixels, more than a preview decodes");
    const std::uint64_t needed = workingBytes + RowReducer::memoryNeeded(width, height, factor);
    if (options.maxMemoryBytes > 0 && needed > options.maxMemoryBytes)
        throw ImageError(ImageError::Code::tooLarge,
                         size + " needs " + std::to_string(needed) + " bytes to decode");
}

int decodingThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Falls back to one thread when the affinity cannot be read.
    int count = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return std::clamp(count, 1, 8);
}

void cmykToRGBA(const std::uint8_t* cmyk, std::uint8_t* rgba, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; ++x) {
        // The four samples are taken before any is written, so a row can be converted in place.
        int c = cmyk[x * 4], m = cmyk[x * 4 + 1], y = cmyk[x * 4 + 2], k = cmyk[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Both forms now have 255 as no ink, and black scales each colour: inks 0, 255, 255, 0
        // give red, and full black gives 0 whatever the others are.
        rgba[x * 4] = static_cast<std::uint8_t>(c * k / 255);
        rgba[x * 4 + 1] = static_cast<std::uint8_t>(m * k / 255);
        rgba[x * 4 + 2] = static_cast<std::uint8_t>(y * k / 255);
        rgba[x * 4 + 3] = 255;
    }
}

int reductionFactor(std::int64_t width, std::int64_t height, int maxPixelSize) {
    if (maxPixelSize <= 0) return 1;
    std::int64_t larger = std::max(width, height);
    // Rounding down keeps the result large enough: 6000 x 4000 for 1600 gives 3 and a side of
    // 2000, where 4 would leave 1500.
    return static_cast<int>(std::max<std::int64_t>(1, larger / maxPixelSize));
}

namespace {

std::int64_t reduced(std::int64_t length, int factor) {
    // Rounds up, so a partial block at the edge gets a pixel: 10 by 4 gives 3.
    return (length + factor - 1) / factor;
}

} // namespace

std::uint64_t RowReducer::memoryNeeded(std::int64_t width, std::int64_t height, int factor) {
    std::uint64_t outputWidth = static_cast<std::uint64_t>(reduced(width, factor));
    std::uint64_t pixels = outputWidth * static_cast<std::uint64_t>(reduced(height, factor));
    // Four bytes a pixel, plus four 64-bit sums per output column when shrinking: 4000 x 3000 by 4
    // needs 3,000,000 + 32,000 bytes.
    return pixels * 4 + (factor > 1 ? outputWidth * 4 * sizeof(std::uint64_t) : 0);
}

// m_result is sized from the clamped m_factor, so that member must stay declared before it.
RowReducer::RowReducer(int width, int height, int factor)
    : m_width(width), m_height(height), m_factor(std::max(1, factor)),
      m_result(static_cast<int>(reduced(width, m_factor)), static_cast<int>(reduced(height, m_factor))) {
    if (m_factor > 1) m_sums.assign(static_cast<std::size_t>(m_result.width) * 4, 0);
}

void RowReducer::addRow(const std::uint8_t* rgba) {
    // Rows beyond the declared height are dropped; they would land outside the result.
    if (m_rows >= static_cast<std::size_t>(m_height)) return;
    if (m_factor == 1) {
        std::memcpy(m_result.pixel(0, static_cast<int>(m_rows)), rgba, static_cast<std::size_t>(m_width) * 4);
        ++m_rows;
        return;
    }
    std::uint64_t* sums = m_sums.data();
    for (int x = 0; x < m_width; ++x) {
        const std::uint8_t* pixel = rgba + static_cast<std::size_t>(x) * 4;
        std::uint64_t* sum = sums + static_cast<std::size_t>(x / m_factor) * 4;
        std::uint64_t alpha = pixel[3];
        sum[0] += pixel[0] * alpha;
        sum[1] += pixel[1] * alpha;
        sum[2] += pixel[2] * alpha;
        sum[3] += alpha;
    }
    ++m_rows;
    if (++m_rowsInBlock == m_factor) emitRow();
}

void RowReducer::emitRow() {
    if (m_rowsInBlock == 0) return;
    // m_rows already counts the latest row, hence the 1: with a factor of 4, rows 5 to 8 belong to
    // output row 1.
    int y = static_cast<int>((m_rows - 1) / static_cast<std::size_t>(m_factor));
    for (int x = 0; x < m_result.width; ++x) {
        std::uint64_t* sum = m_sums.data() + static_cast<std::size_t>(x) * 4;
        // The last block may be narrower: width 10 by 4 leaves it 2 columns.
        std::uint64_t columns = static_cast<std::uint64_t>(std::min(m_factor, m_width - x * m_factor));
        std::uint64_t count = columns * static_cast<std::uint64_t>(m_rowsInBlock);
        std::uint8_t* out = m_result.pixel(x, y);
        // A fully clear block has no weight to divide by.
        if (sum[3] == 0) {
            std::memset(out, 0, 4);
        } else {
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            // Colours divide by the alpha sum, alpha by the pixel count, each rounded to nearest.
            // An opaque red of 200 beside a clear pixel stays 200, with alpha 128.
            out[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
        }
        std::fill(sum, sum + 4, 0);
    }
    m_rowsInBlock = 0;
}

Bitmap RowReducer::finish() && {
    // Does nothing when the last block was complete, as its row count is back at 0.
    if (m_factor > 1) emitRow();
    return std::move(m_result);
}

} // namespace graphics
