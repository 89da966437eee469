// The size of a picture as its header tells it, for every format of the image source, read without
// decoding anything and without loading any library.
#include "graphics/ImageSource_p.h"

#include "graphics/IsoBoxes_p.h"
#include "graphics/TiffStructure_p.h"

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

// Caps both sides before valid narrows them to int, so the casts there lose nothing.
constexpr std::uint64_t kMaxSide = 1'000'000;
// Bounds the marker walk of jpegSize, which costs a read a segment, on a file made of tiny
// segments.
constexpr int kMaxHeaderSegments = 4096;

// Takes 64-bit sides so that 32-bit fields, and sums such as a stored side plus one, arrive
// without wrapping. Zero stands for a missing or impossible side and is refused here.
std::optional<std::pair<int, int>> valid(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    return std::make_pair(int(width), int(height));
}

// A picture a format turns as it decodes comes from the image source turned back by the EXIF orientation:
// its stored size is the coded one turned by both.
std::pair<int, int> storedSize(std::pair<int, int> coded, int formatTurn, int exifOrientation) {
    // Without a turn by the format the coded size is the stored one already, whatever the EXIF
    // orientation says.
    if (formatTurn == 1) return coded;
    // Orientations 5 to 8 exchange the sides, so two such turns cancel out. Coded 4000 x 3000 with
    // a format turn of 6 becomes 3000 x 4000 under EXIF 1, but stays 4000 x 3000 under EXIF 6.
    if ((formatTurn >= 5) != (exifOrientation >= 5)) std::swap(coded.first, coded.second);
    return coded;
}

std::optional<std::pair<int, int>> jpegSize(const ImageSource& source) {
    // Starts past the two-byte start marker; from there the offset stands on a segment's 0xFF at
    // each step.
    std::uint64_t offset = 2;
    std::uint8_t segment[9];
    for (int segments = 0;
         segments < kMaxHeaderSegments && source.read(offset, segment, 4) == 4 && segment[0] == 0xFF;
         ++segments) {
        unsigned marker = segment[1];
        std::size_t length = bigEndian16(segment + 2);
        // Frame headers share their range with three other markers: C4 (Huffman tables), C8
        // (reserved) and CC (arithmetic coding conditioning).
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (source.read(offset, segment, 9) != 9) return std::nullopt;
            // A frame stores its height before its width, after the marker, the length and a byte
            // of sample precision.
            return valid(bigEndian16(segment + 7), bigEndian16(segment + 5));
        }
        // Entropy-coded data follows the scan header, so no frame can be looked for past it. A
        // length counts its own two bytes and cannot be less than 2.
        if (marker == 0xDA || length < 2) return std::nullopt;
        // The length leaves out the marker: a segment of length 16 puts the next one 18 bytes on.
        offset += 2 + length;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> tiffSize(const ImageSource& source) {
    TiffStructure tiff(source, 0, source.size());
    auto entries = tiff.directory(tiff.firstDirectory());
    if (!entries) return std::nullopt;
    std::uint64_t width = 0, height = 0;
    for (const auto& entry : *entries) {
        // Tags 256 and 257 are the image's width and length. One that is absent or unreadable
        // leaves 0, which valid refuses.
        if (entry.tag == 256) width = tiff.integer(entry).value_or(0);
        if (entry.tag == 257) height = tiff.integer(entry).value_or(0);
    }
    return valid(width, height);
}

std::optional<std::pair<int, int>> webpSize(const ImageSource& source) {
    std::uint8_t head[30];
    if (source.read(0, head, sizeof head) != sizeof head) return std::nullopt;
    // The extended header stores each canvas side less one in 24 bits: bytes 7F 07 00 are 1919, a
    // side of 1920.
    if (std::memcmp(head + 12, "VP8X", 4) == 0)
        return valid((head[24] | (std::uint32_t(head[25]) << 8) | (std::uint32_t(head[26]) << 16)) + 1ull,
                     (head[27] | (std::uint32_t(head[28]) << 8) | (std::uint32_t(head[29]) << 16)) + 1ull);
    // The three bytes are the start code of a key frame. The top two bits of each side's field are
    // a scaling hint, hence the 14-bit mask.
    if (std::memcmp(head + 12, "VP8 ", 4) == 0 && head[23] == 0x9D && head[24] == 0x01 && head[25] == 0x2A)
        return valid(littleEndian16(head + 26) & 0x3FFF, littleEndian16(head + 28) & 0x3FFF);
    // Lossless data packs both sides, less one, into 28 bits after its signature byte: width in
    // the low 14, height in the next 14.
    if (std::memcmp(head + 12, "VP8L", 4) == 0 && head[20] == 0x2F) {
        std::uint32_t bits = littleEndian32(head + 21);
        return valid((bits & 0x3FFF) + 1ull, ((bits >> 14) & 0x3FFF) + 1ull);
    }
    return std::nullopt;
}

// JPEG XL's headers are bits, least significant first.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    // Gathers bits from the low end of each byte: on a first byte of 0x0A, take(1) gives 0 and
    // then take(3) gives 5. Running out returns 0 and sets a flag that stays set, so a caller can
    // read several fields and check failed() once.
    std::uint32_t take(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_at) {
            if (m_at / 8 >= m_bytes.size()) {
                m_failed = true;
                return 0;
            }
            value |= std::uint32_t((m_bytes[m_at / 8] >> (m_at % 8)) & 1) << i;
        }
        return value;
    }
    // The header's four-way choice of a size's bits.
    std::uint32_t size() {
        static constexpr int widths[] = {9, 13, 18, 30};
        // Two bits choose the width of the field, which holds the side less one: choice 1 reads 13
        // bits, and 1079 there means 1080.
        return take(widths[take(2)]) + 1;
    }
    bool failed() const { return m_failed; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at{0};
    bool m_failed{false};
};

struct JpegXLHeader {
    std::pair<int, int> size;
    int orientation{1};
};

// The codestream's size header, then its metadata as far as the orientation.
std::optional<JpegXLHeader> jpegXLHeader(std::span<const std::uint8_t> codestream) {
    if (codestream.size() < 2 || codestream[0] != 0xFF || codestream[1] != 0x0A) return std::nullopt;
    Bits bits(codestream.subspan(2));
    // The small form holds a side as a count of eights in five bits, from 8 to 256. The reads
    // below must keep the stream's order: height, ratio, then a width if the ratio is 0.
    bool small = bits.take(1);
    std::uint64_t height = small ? (bits.take(5) + 1) * 8ull : bits.size();
    std::uint32_t ratio = bits.take(3);
    std::uint64_t width = 0;
    static constexpr std::uint32_t ratios[8][2] = {{1, 1}, {1, 1},  {12, 10}, {4, 3},
                                                   {3, 2}, {16, 9}, {5, 4},   {2, 1}};
    // A ratio other than 0 replaces the stored width: height 1080 with ratio 5 gives 1080 * 16 / 9
    // = 1920.
    if (ratio == 0)
        width = small ? (bits.take(5) + 1) * 8ull : bits.size();
    else
        width = height * ratios[ratio][0] / ratios[ratio][1];
    JpegXLHeader header;
    auto size = valid(width, height);
    // Bits that ran out still yield plausible sides, 1 or 8, so valid alone would not notice a cut
    // header.
    if (!size || bits.failed()) return std::nullopt;
    header.size = *size;
    bool allDefault = bits.take(1);
    // The orientation is stored, less one, only when the metadata is not all default and its extra
    // fields are present; the short circuit keeps the second flag unread otherwise.
    if (!allDefault && bits.take(1)) header.orientation = int(bits.take(3)) + 1;
    // The size is known by now, so a header cut here loses just its orientation.
    if (bits.failed()) header.orientation = 1;
    return header;
}

std::optional<std::pair<int, int>> jpeg2000Size(const ImageSource& source) {
    std::uint8_t head[24];
    if (source.read(0, head, sizeof head) != sizeof head) return std::nullopt;
    // A bare codestream gives the far edge of the picture and its offset on the reference grid;
    // the side is their difference. Taking the smaller of the two keeps it from wrapping: 1000
    // less 100 is 900, while an offset past the edge gives 0 and is refused.
    if (head[0] == 0xFF && head[1] == 0x4F)
        return valid(
            std::uint64_t(bigEndian32(head + 8)) - std::min(bigEndian32(head + 8), bigEndian32(head + 16)),
            std::uint64_t(bigEndian32(head + 12)) - std::min(bigEndian32(head + 12), bigEndian32(head + 20)));
    auto header = findIsoBox(source, 0, source.size(), fourCC("jp2h"));
    if (!header) return std::nullopt;
    // The search stays inside the header box found above. The image header box stores height
    // first, then width.
    auto image = findIsoBox(source, header->offset, header->offset + header->size, fourCC("ihdr"));
    std::uint8_t fields[8];
    if (!image || image->size < 8 || source.read(image->offset, fields, 8) != 8) return std::nullopt;
    return valid(bigEndian32(fields + 4), bigEndian32(fields));
}

// The first bytes of a JPEG XL codestream, bare or in its container's first codestream box.
std::vector<std::uint8_t> jpegXLCodestreamHead(const ImageSource& source, std::size_t count) {
    std::uint8_t head[2];
    if (source.read(0, head, 2) == 2 && head[0] == 0xFF && head[1] == 0x0A) return source.readAll(count);
    for (const auto& box : isoBoxes(source, 0, source.size())) {
        // A partial codestream box (jxlp) starts with a four-byte index to step over. For other
        // types the skip is the whole box, so the next line passes them by, as it does boxes with
        // no data.
        std::uint64_t skip = box.type == fourCC("jxlc") ? 0 : box.type == fourCC("jxlp") ? 4 : box.size;
        if (skip >= box.size) continue;
        return source.slice(box.offset + skip, box.size - skip).readAll(count);
    }
    return {};
}

} // namespace

std::optional<std::pair<int, int>> imagePixelSize(const ImageSource& source) {
    std::uint8_t head[26]{};
    // A short file leaves the count low, and the cases that use these bytes check it before
    // trusting the zeros behind them.
    std::size_t count = source.read(0, head, sizeof head);
    switch (detectImageFormat(source)) {
    case ImageFormat::png:
        if (count < 24) return std::nullopt;
        // The sides open the first chunk's data, after 8 bytes of signature and 8 of chunk header.
        return valid(bigEndian32(head + 16), bigEndian32(head + 20));
    case ImageFormat::jpeg:
        return jpegSize(source);
    case ImageFormat::tiff:
        return tiffSize(source);
    case ImageFormat::heif: {
        auto items = readHeifItems(source);
        if (!items || !items->primarySize) return std::nullopt;
        return storedSize(*items->primarySize, items->orientationOf(items->primary),
                          exifOrientationOf(source, ImageFormat::heif));
    }
    case ImageFormat::webp:
        return webpSize(source);
    case ImageFormat::gif:
        if (count < 10) return std::nullopt;
        return valid(littleEndian16(head + 6), littleEndian16(head + 8));
    case ImageFormat::jpegXL: {
        // The codestream's size is the coded picture's, before its own turn.
        auto header = jpegXLHeader(jpegXLCodestreamHead(source, 64));
        if (!header) return std::nullopt;
        return storedSize(header->size, header->orientation, exifOrientationOf(source, ImageFormat::jpegXL));
    }
    case ImageFormat::jpeg2000:
        return jpeg2000Size(source);
    case ImageFormat::photoshop:
        if (count < 26) return std::nullopt;
        // Photoshop stores the rows before the columns.
        return valid(bigEndian32(head + 18), bigEndian32(head + 14));
    case ImageFormat::bmp: {
        std::uint8_t header[26];
        if (source.read(0, header, 26) != 26) return std::nullopt;
        // A header size of 12 marks the oldest layout, with 16-bit sides.
        if (littleEndian32(header + 14) == 12)
            return valid(littleEndian16(header + 18), littleEndian16(header + 20));
        // A negative height marks rows stored top to bottom; its magnitude is the side. It is
        // widened before negation because the lowest 32-bit value has no positive counterpart. The
        // width is read unsigned, so a negative one exceeds kMaxSide and is refused.
        auto height = static_cast<std::int32_t>(littleEndian32(header + 22));
        return valid(littleEndian32(header + 18),
                     height < 0 ? std::uint64_t(-std::int64_t(height)) : std::uint64_t(height));
    }
    case ImageFormat::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace graphics
