// A whole-process picture decode, for timing against the formats' own command-line tools on the same file.
//   velloran-picture preview FILE SIDE OUT   the picture as the viewer decodes its preview (at most SIDE
//                                            pixels on its larger side, within the preview's budgets,
//                                            turned by its EXIF orientation), its RGBA written to OUT
//   velloran-picture full FILE OUT           the whole picture at its own size, its RGBA written to OUT
// The pixels are written as they are, with no encoding, as a decoder's command writes a PPM or a Y4M.
#include <graphics/Bitmap.h>
#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "preview" && argc == 5) || (mode == "full" && argc == 4))) {
        std::fprintf(stderr, "usage: velloran-picture preview FILE SIDE OUT | full FILE OUT\n");
        return 2;
    }
    const std::string file = argv[2];
    try {
        graphics::DecodeOptions options;
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        graphics::Bitmap bitmap;
        if (mode == "preview") {
            options.maxPixelSize = std::atoi(argv[3]);
            options.maxDecodedPixels = graphics::kPreviewDecodePixelBudget;
            options.purpose = graphics::DecodePurpose::preview;
            const int orientation = graphics::readExifOfFile(file).orientation;
            bitmap = graphics::decodeImageFile(file, options).oriented(orientation);
        } else {
            bitmap = graphics::decodeImageFile(file, options);
        }
        std::ofstream out(argv[argc - 1], std::ios::binary);
        for (int y = 0; y < bitmap.height; ++y)
            out.write(reinterpret_cast<const char*>(bitmap.pixel(0, y)), std::streamsize(bitmap.width) * 4);
        std::printf("%d x %d\n", bitmap.width, bitmap.height);
        return out ? 0 : 1;
    } catch (const graphics::ImageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
