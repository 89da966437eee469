#pragma once

#include "graphics/Bitmap.h"

#include <string>

namespace graphics {

// A picture of a camera raw file, read through libraw: the preview the camera embedded when it is large
// enough, else the raw data developed (at half size when that still covers maxPixelSize). When the raw
// data cannot be developed, the largest preview the file embeds stands in, however small. Outside input:
// failures throw ImageError, nothing is printed.
struct RawImage {
    Bitmap bitmap;
    // The EXIF orientation (1 to 8) that turns the bitmap as the file should be shown: an embedded
    // preview comes in stored orientation, a developed picture comes already turned.
    int orientation{1};
};

RawImage decodeRawFile(const std::string& path, int maxPixelSize = 0);

// Whether the name is a camera raw file's, by its extension (any case). Most are TIFF or JPEG inside,
// but what the plain codecs would find first is a small preview or the raw samples, never the picture.
bool isRawFileName(const std::string& path);

// libraw's flip value as an EXIF orientation: 3 (half turn) is 3, 5 (quarter turn left) is 8, 6
// (quarter turn right) is 6; anything else is 1.
int exifOrientationOfRawFlip(int flip);

} // namespace graphics
