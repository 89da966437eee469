// Any bytes go to the EXIF reader, as a JPEG, as a TIFF structure and as whatever format they start
// like (a PNG's chunks among them). It never fails: whatever it gives back must stay within the ranges it
// promises.
#include <graphics/ExifReader.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (const auto& info :
         {graphics::readExifOfJPEG(bytes), graphics::readExifOfTIFF(bytes), graphics::readExif(bytes)}) {
        if (info.orientation < 1 || info.orientation > 8) __builtin_trap();
        if (info.rating && (*info.rating < 0 || *info.rating > 5)) __builtin_trap();
        if (info.dateTimeOriginal && info.dateTimeOriginal->size() != 19) __builtin_trap();
        (void)graphics::exifDateSeconds(info);
    }
    return 0;
}
