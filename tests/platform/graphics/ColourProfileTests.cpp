// A picture's colours are shown as its colour profile describes them, whatever its type: each fixture
// stores the quarters with red and green traded and carries a profile whose red primary is sRGB's green
// and whose green is sRGB's red, so only a reader that turns the pixels through the profile shows the
// quarters in their places. A HEIF whose colour box gives Display P3's primaries shows its red redder than
// the numbers it stores.
#include "graphics/ImageCodec.h"

#include "platform/graphics/HeifFixtures.h"
#include "platform/graphics/MovieFixtures.h"
#include "platform/graphics/PictureFixtures.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace colour_profile_tests {

using namespace graphics;
using picture_fixtures::showsQuarters;

namespace {

// sRGB's primaries with red and green traded, sRGB's white and curve.
std::vector<std::uint8_t> tradedProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
    const cmsFloat64Number curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, 4, curve);
    cmsToneCurve* tones[3] = {tone, tone, tone};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, tones);
    cmsFreeToneCurve(tone);
    cmsUInt32Number size = 0;
    std::vector<std::uint8_t> bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile) cmsCloseProfile(profile);
    return bytes;
}

// The quarters with each pixel's red and green traded.
Bitmap tradedQuarters() {
    Bitmap bitmap = picture_fixtures::quarters();
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
        std::swap(bitmap.pixels[i], bitmap.pixels[i + 1]);
    return bitmap;
}

DecodeOptions previewOptions() {
    DecodeOptions options;
    options.maxPixelSize = 32;
    options.maxMemoryBytes = kDecodeMemoryBudget;
    options.maxDecodedPixels = kPreviewDecodePixelBudget;
    options.purpose = DecodePurpose::preview;
    return options;
}

} // namespace

TEST(ColourProfiles, everyTypeThatCarriesAProfileShowsItsColoursThroughIt) {
    movie_fixtures::SuiteFolder folder("colours");
    auto file = [&](const std::string& name) { return folder.file(name); };
    const std::string profile = file("traded.icc"), traded = file("traded.png"), png = file("c.png"),
                      jpeg = file("c.jpg");
    const auto bytes = tradedProfile();
    ASSERT_FALSE(bytes.empty());
    writeImageData(profile, bytes);
    writeImageData(traded, encodePNG(tradedQuarters()));
    // Without its profile the traded picture shows red and green out of place: the test's own check.
    ASSERT_FALSE(showsQuarters(decodeImageFile(traded, previewOptions())));
    // ImageMagick gives a picture with no profile the one it is handed, without changing its pixels.
    ASSERT_TRUE(movie_fixtures::run({"convert", traded, "-profile", profile, png}));
    ASSERT_TRUE(movie_fixtures::run({"convert", traded, "-profile", profile, "-quality", "95", jpeg}));
    struct Case {
        const char* name;
        const char* made;
        std::vector<std::vector<std::string>> commands;
    };
    const std::vector<Case> cases = {
        {"JPEG", "c.jpg", {}},
        {"PNG", "c.png", {}},
        {"TIFF", "c.tif", {{"convert", traded, "-profile", profile, file("c.tif")}}},
        {"Photoshop", "c.psd", {{"convert", traded, "-profile", profile, file("c.psd")}}},
        {"WebP", "c.webp", {{"cwebp", "-quiet", "-q", "95", "-metadata", "icc", png, "-o", file("c.webp")}}},
        {"WebP lossless",
         "lossless.webp",
         {{"cwebp", "-quiet", "-lossless", "-metadata", "icc", png, "-o", file("lossless.webp")}}},
        // From the JPEG: the command takes the channels of a PNG of few colours out of order.
        {"HEIC", "c.heic", {{"heif-enc", "-q", "95", "-o", file("c.heic"), jpeg}}},
        {"AVIF", "c.avif", {{"heif-enc", "-A", "-q", "95", "-o", file("c.avif"), jpeg}}},
        {"JPEG XL lossless", "c.jxl", {{"cjxl", "-d", "0", png, file("c.jxl")}}},
        {"JPEG XL lossy", "lossy.jxl", {{"cjxl", "-d", "1", png, file("lossy.jxl")}}},
        {"JPEG XL from a JPEG", "jpeg.jxl", {{"cjxl", jpeg, file("jpeg.jxl")}}},
        // OpenJPEG's command writes no profile: the engine adds it.
        {"JPEG 2000",
         "c.jp2",
         {{"opj_compress", "-i", traded, "-o", file("c.jp2")},
          {"exiftool", "-q", "-q", "-overwrite_original", "-ICC_Profile<=" + profile, file("c.jp2")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool made = true;
        for (const auto& command : c.commands)
            made = made && movie_fixtures::run(command);
        ASSERT_TRUE(made) << c.commands.front().front();
        for (auto purpose : {DecodePurpose::preview, DecodePurpose::image}) {
            DecodeOptions options = previewOptions();
            options.purpose = purpose;
            EXPECT_TRUE(showsQuarters(decodeImageFile(file(c.made), options)));
        }
    }
}

TEST(ColourProfiles, aHeifWithDisplayP3PrimariesInItsColourBoxShowsItsRedRedder) {
    movie_fixtures::SuiteFolder folder("colours-p3");
    Bitmap flat(32, 32);
    flat.fill(0xB43C3CFF);
    struct Case {
        const char* name;
        int primaries;
        bool redder;
    };
    for (const auto& c :
         {Case{"no colour box", 0, false}, Case{"sRGB", heif_color_primaries_ITU_R_BT_709_5, false},
          Case{"Display P3", heif_color_primaries_SMPTE_EG_432_1, true}}) {
        SCOPED_TRACE(c.name);
        const std::string heic = folder.file(std::to_string(c.primaries) + ".heic");
        ASSERT_TRUE(heif_fixtures::writeHEIC(heic, flat, 1, 0, c.primaries));
        const Bitmap shown = decodeImageFile(heic, previewOptions());
        const std::uint32_t middle = shown.rgba(shown.width / 2, shown.height / 2);
        const int red = int(middle >> 24), green = int(middle >> 16 & 0xFF);
        // Stored as 180, 60, 60: Display P3's red is sRGB's 195, 47, 47.
        if (c.redder) {
            EXPECT_GT(red, 188) << std::hex << middle;
            EXPECT_LT(green, 54) << std::hex << middle;
        } else {
            EXPECT_NEAR(red, 180, 5) << std::hex << middle;
            EXPECT_NEAR(green, 60, 5) << std::hex << middle;
        }
    }
}

} // namespace colour_profile_tests
