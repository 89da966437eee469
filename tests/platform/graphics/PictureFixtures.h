#pragma once

// A small picture in every type and layout the image source reads, each made by that type's own tool (the
// ImageMagick, libheif, WebP, JPEG XL and OpenJPEG commands, the engine's for the EXIF orientation where
// the tool writes none), for the tests of everything that shows a picture.
//
// Every fixture shows the same four quarters once turned by its EXIF orientation: red top left, green top
// right, blue bottom left, yellow bottom right, 64 x 48 pixels upright. Those with orientation 6 store the
// picture a quarter turn anticlockwise, 48 x 64, so that a reader that forgets the turn, or turns twice,
// shows the quarters out of place.

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include "platform/graphics/MovieFixtures.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace picture_fixtures {

constexpr int kWidth = 64, kHeight = 48;

inline graphics::Bitmap quarters() {
    graphics::Bitmap bitmap(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
            bitmap.setRGBA(x, y,
                           !bottom ? (right ? 0x00FF00FF : 0xFF0000FF) : (right ? 0xFFFF00FF : 0x0000FFFF));
        }
    return bitmap;
}

// Whether the picture shows the quarters in their places: upright and wider than high, each quarter's
// middle near its colour (lossy coders and reduced decodes blur the edges only).
inline ::testing::AssertionResult showsQuarters(const graphics::Bitmap& bitmap) {
    if (bitmap.width <= bitmap.height || bitmap.height < 2)
        return ::testing::AssertionFailure() << bitmap.width << " x " << bitmap.height << " is not upright";
    const struct {
        double x, y;
        std::uint32_t rgba;
        const char* name;
    } marks[] = {{0.25, 0.25, 0xFF0000FF, "red top left"},
                 {0.75, 0.25, 0x00FF00FF, "green top right"},
                 {0.25, 0.75, 0x0000FFFF, "blue bottom left"},
                 {0.75, 0.75, 0xFFFF00FF, "yellow bottom right"}};
    for (const auto& mark : marks) {
        const auto seen = bitmap.rgba(int(mark.x * bitmap.width), int(mark.y * bitmap.height));
        for (int shift : {24, 16, 8, 0}) {
            const int want = int(mark.rgba >> shift & 0xFF), got = int(seen >> shift & 0xFF);
            if (std::abs(want - got) > 48)
                return ::testing::AssertionFailure()
                       << "no " << mark.name << ": 0x" << std::hex << seen << " of " << std::dec
                       << bitmap.width << " x " << bitmap.height;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Fixture {
    std::string name;
    std::string path;
    graphics::ImageFormat format;
    // The EXIF orientation the file carries (1 when it carries none).
    int orientation;
};

class Fixtures {
public:
    const std::vector<Fixture>& all() const { return m_fixtures; }
    const Fixture& named(const std::string& name) const {
        for (const auto& fixture : m_fixtures)
            if (fixture.name == name) return fixture;
        ADD_FAILURE() << "no fixture " << name;
        return m_fixtures.front();
    }
    std::string folder() const { return m_folder->file(""); }

    explicit Fixtures(const std::string& suite)
        : m_folder(std::make_unique<movie_fixtures::SuiteFolder>(suite)) {
        using graphics::ImageFormat;
        auto file = [&](const std::string& name) { return m_folder->file(name); };
        const std::string shown = file("shown.png"), stored = file("stored.png"), other = file("other.png"),
                          storedJPEG = file("stored-exif.jpg"), exif = file("exif.bin");
        graphics::writeImageData(shown, graphics::encodePNG(quarters()));
        graphics::writeImageData(stored, graphics::encodePNG(quarters().oriented(8)));
        graphics::Bitmap grey(kWidth, kHeight);
        grey.fill(0x808080FF);
        graphics::writeImageData(other, graphics::encodePNG(grey));
        // The source of the tools that carry a JPEG's EXIF over into what they write.
        graphics::writeImageData(storedJPEG,
                                 tiff_fixtures::withExif(graphics::encodeJPEG(quarters().oriented(8), 0.95),
                                                         tiff_fixtures::exifFields(6)));
        graphics::writeImageData(exif, tiff_fixtures::exifTIFF(tiff_fixtures::exifFields(6)));

        const std::string im = "convert";
        auto out = [&](const char* name) { return file(name); };
        using Commands = std::vector<std::vector<std::string>>;
        auto make = [&](const char* name, const char* made, ImageFormat format, int orientation,
                        const Commands& commands) {
            bool ok = true;
            for (const auto& command : commands)
                ok = ok && movie_fixtures::run(command);
            EXPECT_TRUE(ok) << commands.front().front() << " could not make the " << name;
            if (ok) m_fixtures.push_back({name, file(made), format, orientation});
        };
        make("JPEG", "photo.jpg", ImageFormat::jpeg, 6, {{im, stored, "-quality", "92", out("photo.jpg")}});
        make("PNG", "photo.png", ImageFormat::png, 6, {{im, stored, out("photo.png")}});
        make("TIFF", "photo.tif", ImageFormat::tiff, 6,
             {{im, stored, "-compress", "zip", "-orient", "RightTop", out("photo.tif")}});
        make("TIFF 16-bit in planes", "planes.tif", ImageFormat::tiff, 6,
             {{im, stored, "-depth", "16", "-interlace", "plane", "-orient", "RightTop", out("planes.tif")}});
        make("TIFF tiled with alpha", "tiled.tif", ImageFormat::tiff, 6,
             {{im, stored, "-alpha", "on", "-define", "tiff:tile-geometry=16x16", "-orient", "RightTop",
               out("tiled.tif")}});
        make("TIFF 32-bit float", "float.tif", ImageFormat::tiff, 6,
             {{im, stored, "-depth", "32", "-define", "quantum:format=floating-point", "-orient", "RightTop",
               out("float.tif")}});
        make("TIFF 16-bit float", "half.tif", ImageFormat::tiff, 6,
             {{im, stored, "-depth", "16", "-define", "quantum:format=floating-point", "-orient", "RightTop",
               out("half.tif")}});
        make("TIFF CMYK", "cmyk.tif", ImageFormat::tiff, 6,
             {{im, stored, "-colorspace", "cmyk", "-orient", "RightTop", out("cmyk.tif")}});
        make("TIFF with a palette", "palette.tif", ImageFormat::tiff, 6,
             {{im, stored, "-type", "Palette", "-orient", "RightTop", out("palette.tif")}});
        make("TIFF JPEG", "jpeg.tif", ImageFormat::tiff, 6,
             {{im, stored, "-compress", "jpeg", "-quality", "95", "-orient", "RightTop", out("jpeg.tif")}});
        make("BigTIFF", "big.tif", ImageFormat::tiff, 6,
             {{im, stored, "-orient", "RightTop", "TIFF64:" + out("big.tif")}});
        make("HEIC", "photo.heic", ImageFormat::heif, 6,
             {{"heif-enc", "-q", "90", "-o", out("photo.heic"), storedJPEG}});
        make("AVIF", "photo.avif", ImageFormat::heif, 6,
             {{"heif-enc", "-A", "-q", "90", "-o", out("photo.avif"), storedJPEG}});
        make("WebP", "photo.webp", ImageFormat::webp, 6,
             {{"cwebp", "-quiet", "-q", "92", "-metadata", "exif", storedJPEG, "-o", out("photo.webp")}});
        make("WebP lossless", "lossless.webp", ImageFormat::webp, 6,
             {{"cwebp", "-quiet", "-lossless", stored, "-o", out("bare.webp")},
              {"webpmux", "-set", "exif", exif, out("bare.webp"), "-o", out("lossless.webp")}});
        make("WebP animated", "animated.webp", ImageFormat::webp, 1,
             {{"img2webp", "-lossless", shown, "-d", "100", other, "-o", out("animated.webp")}});
        make("GIF", "photo.gif", ImageFormat::gif, 1, {{im, shown, out("photo.gif")}});
        make("GIF animated", "animated.gif", ImageFormat::gif, 1,
             {{im, "-delay", "10", shown, other, "-loop", "0", out("animated.gif")}});
        // The JPEG's orientation becomes the codestream's own, and its EXIF goes into a compressed box that
        // nothing here reads: the picture comes turned, with no EXIF turn left to make.
        make("JPEG XL from a JPEG", "photo.jxl", ImageFormat::jpegXL, 1,
             {{"cjxl", storedJPEG, out("photo.jxl")}});
        make("JPEG XL lossy", "lossy.jxl", ImageFormat::jpegXL, 1,
             {{"cjxl", "-d", "1", shown, out("lossy.jxl")}});
        make("JPEG 2000", "photo.jp2", ImageFormat::jpeg2000, 6,
             {{"opj_compress", "-i", stored, "-o", out("photo.jp2")}});
        make("JPEG 2000 codestream", "photo.j2k", ImageFormat::jpeg2000, 1,
             {{"opj_compress", "-i", shown, "-o", out("photo.j2k")}});
        make("Photoshop", "photo.psd", ImageFormat::photoshop, 6, {{im, stored, out("photo.psd")}});
        make("Photoshop 16-bit raw", "raw16.psd", ImageFormat::photoshop, 1,
             {{im, shown, "-depth", "16", "-compress", "none", out("raw16.psd")}});
        make("Photoshop CMYK", "cmyk.psd", ImageFormat::photoshop, 1,
             {{im, shown, "-colorspace", "cmyk", out("cmyk.psd")}});
        make("Photoshop large document", "photo.psb", ImageFormat::photoshop, 1,
             {{im, shown, "PSB:" + out("photo.psb")}});
        make("BMP", "photo.bmp", ImageFormat::bmp, 1, {{im, shown, "BMP3:" + out("photo.bmp")}});
        make("BMP with alpha", "alpha.bmp", ImageFormat::bmp, 1,
             {{im, shown, "-alpha", "on", out("alpha.bmp")}});
        make("BMP run-length", "rle.bmp", ImageFormat::bmp, 1,
             {{im, shown, "-colors", "4", "-compress", "RLE", "BMP3:" + out("rle.bmp")}});
        std::vector<std::string> tagged = {"exiftool", "-q", "-q", "-overwrite_original", "-Orientation#=6"};
        // The tools that write no EXIF of their own, and a JPEG and a PNG made without one.
        for (const char* name : {"photo.jpg", "photo.png", "photo.jp2", "photo.psd"})
            tagged.push_back(file(name));
        EXPECT_TRUE(movie_fixtures::run(tagged)) << "exiftool could not set the orientations";
    }

private:
    std::unique_ptr<movie_fixtures::SuiteFolder> m_folder;
    std::vector<Fixture> m_fixtures;
};

// Made once for each test program: a few dozen runs of the tools.
inline const Fixtures& shared() {
    static const Fixtures fixtures("pictures");
    return fixtures;
}

} // namespace picture_fixtures
