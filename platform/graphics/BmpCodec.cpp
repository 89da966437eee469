/*
 * Turns a BMP file into a Bitmap of RGBA pixels, one row at a time. decodeBMP first reads the
 * header into plain values, checks them and the memory they call for, and then allocates the
 * buffers that depend on them. Up to 8 bits a pixel, colours come from a palette; above that they
 * come from bit masks through Channel. Rows go to the RowReducer in shown order, top first. A
 * short header, palette or unpacked row throws ImageError, while a run-length stream that breaks
 * off leaves the remaining pixels at colour number 0.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

namespace graphics {

namespace {

// A BMP's rows lie bottom up (or top down, for a negative height), each padded to four bytes: unpacked
// rows are read where they lie, one at a time; run-length rows, which only say where each run goes, are
// read into one byte a pixel first. A BMP that holds a JPEG or a PNG is read by that codec.

enum BmpCompression : std::uint32_t {
    bmpRGB = 0,
    bmpRLE8 = 1,
    bmpRLE4 = 2,
    bmpBitFields = 3,
    bmpJPEG = 4,
    bmpPNG = 5,
    bmpAlphaBitFields = 6
};

[[noreturn]] void failBMP(ImageError::Code code, const std::string& detail) {
    throw ImageError(code, "BMP: " + detail);
}

// One colour of a pixel by its mask, as eight bits.
struct Channel {
    std::uint32_t mask{0};
    int shift{0};
    int bits{0};

    // A zero mask stops here with bits at 0, since countr_zero would give 32 and a shift by 32 is
    // undefined. For 0x7C00 the shift is 10 and bits is 5.
    explicit Channel(std::uint32_t value = 0) : mask(value) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        bits = std::min(8 * int(sizeof mask), std::popcount(mask >> shift));
    }
    std::uint8_t of(std::uint32_t pixel) const {
        if (!mask) return 0;
        // Channels of 8 bits or more drop their low bits; narrower ones are spread over 0...255
        // with rounding. With 5 bits top is 31: 31 gives 255, and 16 gives (4080 + 15) / 31 = 132.
        std::uint32_t value = (pixel & mask) >> shift;
        std::uint32_t top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : (value * 255 + top / 2) / top);
    }
};

// The colour numbers of a run-length picture, bottom row first, as the runs say.
std::vector<std::uint8_t> runLengthIndices(const ImageSource& source, std::uint64_t at, std::int64_t width,
                                           std::int64_t height, bool fourBits) {
    // Pixels that the runs jump over or never reach keep this 0 and take palette entry 0.
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height), 0);
    std::vector<std::uint8_t> data = source.slice(at, source.size()).readAll(source.size());
    std::size_t read = 0;
    std::int64_t x = 0, y = 0;
    // x moves on even outside the picture, so a run too long for its row is dropped at the edge
    // and does not spill into the next row.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height) indices[std::size_t(y) * std::size_t(width) + std::size_t(x)] = index;
        ++x;
    };
    while (read + 1 < data.size() && y < height) {
        std::uint8_t count = data[read], value = data[read + 1];
        read += 2;
        // In the 4-bit form the value holds two colours that take turns, high half first: count 5
        // with 0x3A writes 3, 10, 3, 10, 3.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (read + 1 >= data.size()) break;
            x += data[read];
            y += data[read + 1];
            read += 2;
        } else {
            // Here value counts literal pixels. At 4 bits two share a byte, so 5 pixels take 3
            // bytes.
            std::size_t bytes = fourBits ? (std::size_t(value) + 1) / 2 : value;
            if (bytes > data.size() - read) break;
            for (int i = 0; i < value; ++i)
                put(fourBits ? (i % 2 == 0 ? data[read + std::size_t(i) / 2] >> 4
                                           : data[read + std::size_t(i) / 2] & 15)
                             : data[read + std::size_t(i)]);
            // Literals are padded to an even length, so 3 bytes advance by 4. At the end of the
            // data this can put read one past it, which the loop condition catches.
            read += (bytes + 1) & ~std::size_t(1);
        }
    }
    return indices;
}

} // namespace

Bitmap decodeBMP(const ImageSource& source, const DecodeOptions& options) {
    std::uint8_t head[14 + 124]{};
    std::size_t got = source.read(0, head, sizeof head);
    // 26 bytes are the file header's 14 and the smallest picture header's 12, enough to learn the
    // header size. The next check asks for that whole header, or its first 124 bytes.
    if (got < 26) failBMP(ImageError::Code::truncatedData, "the file ends in its header");
    const std::uint64_t pixelsAt = littleEndian32(head + 10);
    const std::uint32_t headerSize = littleEndian32(head + 14);
    if (got < 14 + std::min<std::uint32_t>(headerSize, 124))
        failBMP(ImageError::Code::truncatedData, "the file ends in its header");
    std::int64_t width = 0, height = 0;
    unsigned bits = 0;
    std::uint32_t compression = bmpRGB, coloursUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::uint64_t paletteAt = 14 + headerSize;
    int paletteEntry = 4;
    if (headerSize == 12) {
        width = littleEndian16(head + 18);
        height = littleEndian16(head + 20);
        bits = littleEndian16(head + 24);
        paletteEntry = 3;
    } else {
        width = static_cast<std::int32_t>(littleEndian32(head + 18));
        height = static_cast<std::int32_t>(littleEndian32(head + 22));
        bits = littleEndian16(head + 28);
        compression = littleEndian32(head + 30);
        coloursUsed = littleEndian32(head + 46);
        if (headerSize >= 52)
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                masks[i] = littleEndian32(head + 54 + 4 * i);
        // A 40-byte header has no room for masks: they follow it at byte 54 (14 + 40) and push the
        // palette back by their own length.
        if (headerSize == 40 && (compression == bmpBitFields || compression == bmpAlphaBitFields)) {
            int count = compression == bmpAlphaBitFields ? 4 : 3;
            std::uint8_t extra[16];
            if (source.read(54, extra, std::size_t(count) * 4) != std::size_t(count) * 4)
                failBMP(ImageError::Code::truncatedData, "no colour masks");
            for (int i = 0; i < count; ++i)
                masks[i] = littleEndian32(extra + 4 * i);
            paletteAt += std::uint64_t(count) * 4;
        }
    }
    if (compression == bmpJPEG || compression == bmpPNG) {
        ImageSource inner = source.slice(pixelsAt, source.size());
        DecodeOptions innerOptions = options;
        innerOptions.purpose = DecodePurpose::image;
        return compression == bmpJPEG ? decodeJPEG(inner, innerOptions) : decodePNG(inner, innerOptions);
    }
    const bool topDown = height < 0;
    // In 64 bits even the lowest 32-bit value can be negated without overflow.
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) failBMP(ImageError::Code::corruptData, "no picture size");
    const bool runLength = compression == bmpRLE8 || compression == bmpRLE4;
    if (runLength && (topDown || bits != (compression == bmpRLE8 ? 8u : 4u)))
        failBMP(ImageError::Code::corruptData, "runs of " + std::to_string(bits) + " bits");
    if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
        (compression != bmpRGB && !runLength && compression != bmpBitFields &&
         compression != bmpAlphaBitFields))
        failBMP(ImageError::Code::unsupportedFormat,
                std::to_string(bits) + " bits a pixel, compression " + std::to_string(compression));
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const int factor = reductionFactor(width, height, options.maxPixelSize);
    // Has to come before the buffers below are allocated. Counted are one stored row and one RGBA
    // row and, for runs, an index for each pixel and the data read in whole.
    checkDecodeBudget("BMP", width, height, width, height,
                      stride + std::uint64_t(width) * 4 +
                          (runLength ? std::uint64_t(width) * height + source.size() : 0),
                      factor, options);

    std::vector<std::uint8_t> palette;
    if (bits <= 8) {
        std::uint64_t count = coloursUsed && coloursUsed <= (1u << bits) ? coloursUsed : (1u << bits);
        // Room for all 256 values of a byte, so a lookup cannot leave the table. A number past the
        // stored entries finds zeros, which is transparent black.
        palette.assign(256 * 4, 0);
        std::vector<std::uint8_t> entries(std::size_t(count) * std::size_t(paletteEntry));
        if (source.read(paletteAt, entries.data(), entries.size()) != entries.size())
            failBMP(ImageError::Code::truncatedData, "the file ends in its palette");
        for (std::size_t i = 0; i < count; ++i) {
            palette[i * 4] = entries[i * std::size_t(paletteEntry) + 2];
            palette[i * 4 + 1] = entries[i * std::size_t(paletteEntry) + 1];
            palette[i * 4 + 2] = entries[i * std::size_t(paletteEntry)];
            palette[i * 4 + 3] = 255;
        }
    }
    // Without masks: 5 bits a colour in 16-bit pixels, bytes in 24 and 32-bit ones, whose fourth byte
    // no writer fills reliably and so is no transparency.
    if (!masks[0] && !masks[1] && !masks[2]) {
        if (bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
    }
    // The fourth mask counts only when the compression field says masks are in use; with bmpRGB
    // the pixels stay opaque.
    const bool hasAlpha = compression != bmpRGB && masks[3] != 0;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(hasAlpha ? masks[3] : 0);

    std::vector<std::uint8_t> indices;
    if (runLength) indices = runLengthIndices(source, pixelsAt, width, height, compression == bmpRLE4);
    RowReducer reducer(static_cast<int>(width), static_cast<int>(height), factor);
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(stride)), rgba(std::size_t(width) * 4);
    for (std::int64_t y = 0; y < height; ++y) {
        // Of 3 rows stored bottom up, shown row 0 is stored row 2.
        const std::int64_t storedRow = topDown ? y : height - 1 - y;
        if (runLength) {
            const std::uint8_t* line = indices.data() + std::size_t(storedRow) * std::size_t(width);
            for (std::int64_t x = 0; x < width; ++x)
                std::copy_n(palette.data() + std::size_t(line[x]) * 4, 4, rgba.data() + std::size_t(x) * 4);
            reducer.addRow(rgba.data());
            continue;
        }
        if (source.read(pixelsAt + std::uint64_t(storedRow) * stride, stored.data(), stored.size()) !=
            stored.size())
            failBMP(ImageError::Code::truncatedData, "the file ends in its picture");
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = rgba.data() + std::size_t(x) * 4;
            if (bits <= 8) {
                const std::size_t bit = std::size_t(x) * bits;
                // Pixels fill a byte from its high bits. At 4 bits, x = 3 starts at bit 12: byte
                // 1, shifted by 8 - 4 - 4 = 0, which is its low half.
                const unsigned index = (stored[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::copy_n(palette.data() + std::size_t(index) * 4, 4, pixel);
                continue;
            }
            // A 24-bit pixel is copied next to a zero byte because a 4-byte read could overrun the
            // row: 4 such pixels fill their 12 bytes exactly.
            std::uint32_t value =
                bits == 16   ? littleEndian16(stored.data() + std::size_t(x) * 2)
                : bits == 24 ? littleEndian32(std::array<std::uint8_t, 4>{stored[std::size_t(x) * 3],
                                                                          stored[std::size_t(x) * 3 + 1],
                                                                          stored[std::size_t(x) * 3 + 2], 0}
                                                  .data())
                             : littleEndian32(stored.data() + std::size_t(x) * 4);
            pixel[0] = red.of(value);
            pixel[1] = green.of(value);
            pixel[2] = blue.of(value);
            pixel[3] = hasAlpha ? alpha.of(value) : 255;
        }
        reducer.addRow(rgba.data());
    }
    return std::move(reducer).finish();
}

} // namespace graphics
