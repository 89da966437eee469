/*
 * Decodes the flattened picture of a Photoshop file into an RGBA Bitmap. decodePhotoshop walks the
 * header and the three length-prefixed sections in file order with a PhotoshopCursor, since each
 * position depends on the lengths before it. It then works out where each needed channel row
 * starts, gathers every picture row from the separate channel planes, unpacks it if packed, and
 * mixes it into RGBA for the RowReducer. Reading starts at byte 4, just past the signature, so the
 * caller must already have recognised the file.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace graphics {

namespace {

// Photoshop keeps its merged picture after its layers, channel after channel, each row raw or packed
// (PackBits) on its own. Rows are read where they lie, a channel's row at a time, so that only one row of
// each channel and the result are held. No library reads the merged picture alone: this reader is ours,
// bounded as every decoder is.

enum class PhotoshopMode {
    // These are the numbers the header stores, so they must not be renumbered. A mode without an
    // entry here, such as 5 or 9, reaches the default of the switch in decodePhotoshop and is
    // refused.
    bitmap = 0,
    grey = 1,
    indexed = 2,
    rgb = 3,
    cmyk = 4,
    multichannel = 7,
    duotone = 8
};

// Filled field by field in file order, which puts the height before the width.
struct PhotoshopHeader {
    // Set for version 2, where the layer section's length takes 8 bytes instead of 4 and a row
    // table entry 4 instead of 2.
    bool large{false};
    int channels{0};
    std::int64_t width{0};
    std::int64_t height{0};
    int depth{0};
    int mode{0};
};

// Being noreturn, it lets the code after a failed check count on that check having passed.
[[noreturn]] void failPhotoshop(ImageError::Code code, const std::string& detail) {
    throw ImageError(code, "Photoshop: " + detail);
}

// Reads fields one after another, failing as cut short where the file ends.
class PhotoshopCursor {
public:
    // Keeps a reference, so the source must outlive the cursor. Cursors are independent:
    // decodePhotoshop opens a second one to look inside a section that the first has already
    // stepped over.
    PhotoshopCursor(const ImageSource& source, std::uint64_t at) : m_source(source), m_at(at) {}
    // A big-endian field of at most 8 bytes, the size of the buffer. The position moves only after
    // a full read.
    std::uint64_t take(int count) {
        std::uint8_t bytes[8];
        if (m_source.read(m_at, bytes, static_cast<std::size_t>(count)) != static_cast<std::size_t>(count))
            failPhotoshop(ImageError::Code::truncatedData, "the file ends in its headers");
        m_at += static_cast<std::uint64_t>(count);
        return bigEndianOf(bytes, count);
    }
    // Past a section whose length comes first.
    std::uint64_t skipSection(int lengthBytes) {
        // Returns where the contents start and leaves the cursor just after them, so at() minus
        // the result is the section's length.
        std::uint64_t length = take(lengthBytes);
        std::uint64_t start = m_at;
        // Compares with the bytes left instead of adding length to m_at, because an 8-byte length
        // could wrap the sum. The min keeps the subtraction itself from wrapping when m_at is past
        // the end.
        if (length > m_source.size() - std::min(m_source.size(), m_at))
            failPhotoshop(ImageError::Code::truncatedData, "a section runs past the end of the file");
        m_at += length;
        return start;
    }
    std::uint64_t at() const { return m_at; }

private:
    const ImageSource& m_source;
    std::uint64_t m_at;
};

// One row of PackBits into exactly `out.size()` bytes; false when the row is broken.
bool unpackRow(const std::uint8_t* in, std::size_t count, std::vector<std::uint8_t>& out) {
    // Example: FE 07 01 05 06 into five bytes gives 7 7 7 5 6. FE is -2, a repeat of three, and 01
    // announces two literal bytes.
    std::size_t read = 0, written = 0;
    while (read < count && written < out.size()) {
        auto control = static_cast<std::int8_t>(in[read++]);
        if (control >= 0) {
            std::size_t run = std::size_t(control) + 1;
            // A literal run must fit both the input left and the output left, or memcpy would
            // leave one of the buffers.
            if (run > count - read || run > out.size() - written) return false;
            std::memcpy(out.data() + written, in + read, run);
            read += run;
            written += run;
        } else if (control != -128) {
            // Control -128 enters neither branch: it is stepped over and produces nothing.
            std::size_t run = std::size_t(1 - control);
            if (read >= count || run > out.size() - written) return false;
            std::memset(out.data() + written, in[read++], run);
            written += run;
        }
    }
    // Input that runs out early leaves the row short and fails here. Input left over once the row
    // is full is ignored.
    return written == out.size();
}

// A sample of a row as eight bits.
std::uint8_t sampleOf(const std::vector<std::uint8_t>& row, std::int64_t x, int depth) {
    // In one-bit rows the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    switch (depth) {
    case 1:
        // A set bit is black.
        return (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255;
    case 16:
        // Samples are big-endian, so byte 2x is the high half and the low half is dropped.
        return row[std::size_t(x) * 2];
    case 32: {
        auto bits = static_cast<std::uint32_t>(bigEndianOf(row.data() + std::size_t(x) * 4, 4));
        float value = std::bit_cast<float>(bits);
        // Written as a negated comparison so that NaN gives 0 too, as converting it to an integer
        // would be undefined. Above that, 0.5 gives 127.5 + 0.5 = 128, and values from 1 up are
        // held at 255.
        if (!(value > 0)) return 0;
        return value >= 1 ? 255 : static_cast<std::uint8_t>(value * 255 + 0.5f);
    }
    default:
        return row[std::size_t(x)];
    }
}

} // namespace

Bitmap decodePhotoshop(const ImageSource& source, const DecodeOptions& options) {
    PhotoshopCursor cursor(source, 4);
    PhotoshopHeader header;
    const auto version = cursor.take(2);
    header.large = version == 2;
    cursor.take(6);
    header.channels = static_cast<int>(cursor.take(2));
    header.height = static_cast<std::int64_t>(cursor.take(4));
    header.width = static_cast<std::int64_t>(cursor.take(4));
    header.depth = static_cast<int>(cursor.take(2));
    header.mode = static_cast<int>(cursor.take(2));
    const std::int64_t width = header.width, height = header.height;
    if (header.channels < 1 || header.channels > 56) failPhotoshop(ImageError::Code::corruptData, "channels");
    if (header.depth != 1 && header.depth != 8 && header.depth != 16 && header.depth != 32)
        failPhotoshop(ImageError::Code::corruptData, std::to_string(header.depth) + " bits a sample");

    // How many leading channels make the colour. Multichannel and duotone pictures count one, so
    // their first channel is shown as grey.
    int colours = 0;
    switch (static_cast<PhotoshopMode>(header.mode)) {
    case PhotoshopMode::bitmap:
    case PhotoshopMode::grey:
    case PhotoshopMode::indexed:
    case PhotoshopMode::multichannel:
    case PhotoshopMode::duotone:
        colours = 1;
        break;
    case PhotoshopMode::rgb:
        colours = 3;
        break;
    case PhotoshopMode::cmyk:
        colours = 4;
        break;
    default:
        failPhotoshop(ImageError::Code::unsupportedFormat, "colour mode " + std::to_string(header.mode));
    }
    if (header.channels < colours)
        failPhotoshop(ImageError::Code::corruptData, "fewer channels than colours");
    // The palette lookup takes one whole byte per pixel as its index, which holds only at depth 8.
    if (header.mode == int(PhotoshopMode::indexed) && header.depth != 8)
        failPhotoshop(ImageError::Code::unsupportedFormat,
                      "indexed colours of " + std::to_string(header.depth) + " bits");
    // One-bit samples and bitmap mode must come together; either one without the other is refused.
    if ((header.depth == 1) != (header.mode == int(PhotoshopMode::bitmap)))
        failPhotoshop(ImageError::Code::unsupportedFormat,
                      "bitmap mode of " + std::to_string(header.depth) + " bits");

    std::uint64_t paletteAt = cursor.skipSection(4);
    std::vector<std::uint8_t> palette;
    if (header.mode == int(PhotoshopMode::indexed)) {
        // The palette is stored by component: 256 reds, then 256 greens, then 256 blues. Entry 5
        // is at bytes 5, 261 and 517.
        palette.resize(768);
        if (source.read(paletteAt, palette.data(), palette.size()) != palette.size())
            failPhotoshop(ImageError::Code::corruptData, "no palette");
    }
    cursor.skipSection(4);
    // A negative count of layers says that the first channel past the colours is the merged picture's
    // transparency; otherwise such a channel is a saved selection, not part of the picture.
    bool transparency = false;
    {
        // The section opens with the length of its layer part, in the same width as its own
        // length, and the count of layers follows as a signed 16-bit number.
        const int lengthBytes = header.large ? 8 : 4;
        const std::uint64_t sectionAt = cursor.skipSection(lengthBytes);
        // An empty or tiny section holds no count, and reading on would take bytes of the merged
        // picture for one. For version 1 at least 4 + 2 = 6 bytes are needed.
        if (cursor.at() - sectionAt >= std::uint64_t(lengthBytes) + 2) {
            PhotoshopCursor layers(source, sectionAt);
            if (layers.take(lengthBytes) >= 2) transparency = static_cast<std::int16_t>(layers.take(2)) < 0;
        }
    }
    // The flag alone is not enough: a channel past the colours must be there to hold the
    // transparency.
    const bool alpha = transparency && header.channels > colours;
    // Channels are stored one after another, so those past this number are simply not read. An RGB
    // picture of five channels with transparency uses four.
    const int used = colours + (alpha ? 1 : 0);
    const int compression = static_cast<int>(cursor.take(2));
    if (compression != 0 && compression != 1)
        failPhotoshop(ImageError::Code::unsupportedFormat,
                      "merged picture compressed as " + std::to_string(compression));

    // Rows are padded to whole bytes: ten one-bit pixels take (10 + 7) / 8 = 2 bytes.
    const std::uint64_t rowBytes = (std::uint64_t(width) * header.depth + 7) / 8;
    // Needed by the budget check that follows, which must come before the per-row vectors because
    // their sizes are taken from the header.
    const int factor = reductionFactor(width, height, options.maxPixelSize);
    const int countBytes = header.large ? 4 : 2;
    // The rows of the channels read, each where it starts, and one row of each.
    checkDecodeBudget("Photoshop", width, height, width, height,
                      std::uint64_t(used) * (std::uint64_t(height) * 8 + rowBytes * 2) +
                          std::uint64_t(width) * 4,
                      factor, options);

    const std::uint64_t dataAt = cursor.at();
    // Where each row of each channel read starts, and how long it is.
    std::vector<std::uint64_t> starts(std::size_t(used) * std::size_t(height));
    std::vector<std::uint32_t> lengths(starts.size(), static_cast<std::uint32_t>(rowBytes));
    // Raw rows have equal lengths, so each start is computed. With 100 rows of 50 bytes, row 2 of
    // channel 1 is row 102 and starts 5100 bytes in.
    if (compression == 0) {
        for (int c = 0; c < used; ++c)
            for (std::int64_t y = 0; y < height; ++y)
                starts[std::size_t(c) * std::size_t(height) + std::size_t(y)] =
                    dataAt + (std::uint64_t(c) * std::uint64_t(height) + std::uint64_t(y)) * rowBytes;
    } else {
        // The table has an entry for every channel in the file, used or not, and the rows begin
        // after all of it. Five channels of 100 rows with 2-byte entries take 1000 bytes, although
        // only 800 are read when four channels are used.
        const std::uint64_t tableBytes = std::uint64_t(header.channels) * std::uint64_t(height) * countBytes;
        std::vector<std::uint8_t> table(std::size_t(used) * std::size_t(height) * countBytes);
        if (source.read(dataAt, table.data(), table.size()) != table.size())
            failPhotoshop(ImageError::Code::truncatedData, "the file ends in its row table");
        std::uint64_t at = dataAt + tableBytes;
        // Packed rows vary in length, so each start is the sum of the lengths before it: lengths
        // 12, 7 and 9 start at 0, 12 and 19 past the table.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            starts[i] = at;
            // The limit below also bounds the packed buffer, which is resized to this length. Raw
            // rows of 640 bytes allow 640 + 10 + 2 = 652.
            lengths[i] = static_cast<std::uint32_t>(
                bigEndianOf(table.data() + i * std::size_t(countBytes), countBytes));
            // A packed row is at most a little longer than the raw one.
            if (lengths[i] > rowBytes + rowBytes / 64 + 2)
                failPhotoshop(ImageError::Code::corruptData, "a row too long");
            at += lengths[i];
        }
    }

    RowReducer reducer(static_cast<int>(width), static_cast<int>(height), factor);
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(used),
                                                std::vector<std::uint8_t>(rowBytes));
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> rgba(std::size_t(width) * 4), ink(std::size_t(width) * 4);
    for (std::int64_t y = 0; y < height; ++y) {
        for (int c = 0; c < used; ++c) {
            // Same layout as starts and lengths: a channel's rows lie together, so one picture row
            // is collected from places a whole channel apart.
            const std::size_t index = std::size_t(c) * std::size_t(height) + std::size_t(y);
            auto& row = rows[std::size_t(c)];
            if (compression == 0) {
                if (source.read(starts[index], row.data(), row.size()) != row.size())
                    failPhotoshop(ImageError::Code::truncatedData, "the file ends in its picture");
                continue;
            }
            packed.resize(lengths[index]);
            if (source.read(starts[index], packed.data(), packed.size()) != packed.size())
                failPhotoshop(ImageError::Code::truncatedData, "the file ends in its picture");
            // The row must unpack to exactly rowBytes; a short one would leave bytes of the row
            // above in the buffer.
            if (!unpackRow(packed.data(), packed.size(), row))
                failPhotoshop(ImageError::Code::corruptData, "a broken row");
        }
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = rgba.data() + std::size_t(x) * 4;
            if (header.mode == int(PhotoshopMode::indexed)) {
                // A byte index reaches at most 512 + 255 = 767, the last byte of the palette.
                std::uint8_t index = rows[0][std::size_t(x)];
                pixel[0] = palette[index];
                pixel[1] = palette[256 + index];
                pixel[2] = palette[512 + index];
            } else if (colours == 1) {
                pixel[0] = pixel[1] = pixel[2] = sampleOf(rows[0], x, header.depth);
            } else if (colours == 3) {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = sampleOf(rows[std::size_t(c)], x, header.depth);
            } else {
                // Inks are interleaved four to a pixel first, because cmykToRGBA converts a whole
                // row at once.
                for (int c = 0; c < 4; ++c)
                    ink[std::size_t(x) * 4 + std::size_t(c)] =
                        sampleOf(rows[std::size_t(c)], x, header.depth);
            }
            // Opaque unless a transparency channel replaces it below.
            pixel[3] = 255;
        }
        // Photoshop stores 255 as no ink.
        if (colours == 4) cmykToRGBA(ink.data(), rgba.data(), static_cast<unsigned>(width), true);
        // Comes after the ink conversion, which writes into the same rgba row.
        if (alpha)
            for (std::int64_t x = 0; x < width; ++x)
                rgba[std::size_t(x) * 4 + 3] = sampleOf(rows[std::size_t(colours)], x, header.depth);
        reducer.addRow(rgba.data());
    }
    Bitmap bitmap = std::move(reducer).finish();
    // Done once on the reduced bitmap instead of on each source row. Grey, indexed and ink
    // pictures skip the profile.
    if (colours == 3) convertToSRGB(bitmap, photoshopColourProfile(source));
    return bitmap;
}

} // namespace graphics
