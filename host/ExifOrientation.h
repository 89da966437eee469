#pragma once

#include <cstdint>
#include <span>

namespace host {

// The EXIF orientation (1 to 8) of a JPEG, read from its APP1 segment; 1 when it has none or when the
// bytes are not what they claim. The photo library knows it before any extension starts.
int exifOrientationOfJPEG(std::span<const std::uint8_t> bytes);

} // namespace host
