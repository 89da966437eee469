#pragma once

// Private to the codecs: the boxes of ISO base media files (HEIF, HEIC, AVIF) and of the JPEG XL and JPEG
// 2000 containers, read through an ImageSource with every size and count checked, since the file is
// outside input. Not a public header.

#include "graphics/ImageSource_p.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace graphics {

constexpr std::uint32_t fourCC(const char (&text)[5]) {
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

struct IsoBox {
    std::uint32_t type{0};
    // Where its contents lie, past its header.
    std::uint64_t offset{0};
    std::uint64_t size{0};
};

// The boxes one after another from `begin` to `end`, at most a few thousand. A box of size 0 runs to
// `end`; one that would run past it, or whose header is cut, ends the list.
std::vector<IsoBox> isoBoxes(const ImageSource& source, std::uint64_t begin, std::uint64_t end);
std::optional<IsoBox> findIsoBox(const ImageSource& source, std::uint64_t begin, std::uint64_t end,
                                 std::uint32_t type);

// What a HEIF file's meta box says of its items, as far as showing its picture needs.
struct HeifItems {
    std::uint32_t primary{0};
    // The turn each item's transformative properties (irot, imir) give it, in the order they are listed,
    // as an EXIF orientation; items without them are not listed.
    std::map<std::uint32_t, int> orientations;
    // The primary item's size before any turn: its ispe property, cropped by its clean aperture (clap)
    // when it has one.
    std::optional<std::pair<int, int>> primarySize;
    // The TIFF structure of the Exif item that describes the primary item (or of the file's only one).
    std::optional<ByteRange> exif;

    int orientationOf(std::uint32_t item) const {
        auto found = orientations.find(item);
        return found == orientations.end() ? 1 : found->second;
    }
};

// None when the file has no meta box that can be read.
std::optional<HeifItems> readHeifItems(const ImageSource& source);

} // namespace graphics
