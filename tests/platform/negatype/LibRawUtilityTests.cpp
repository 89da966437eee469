#include <negatype/LibRawUtility.h>

#include <graphics/ImageCodec.h>

#include "platform/foundation/TempFolder.h"
#include "platform/graphics/TiffFixtures.h"

#include <gtest/gtest.h>

using negatype::LibRawUtility;

namespace {

int brightness(const graphics::Bitmap& bitmap, int x, int y) {
    auto rgba = bitmap.rgba(x, y);
    return int(rgba >> 24) + int((rgba >> 16) & 0xFF) + int((rgba >> 8) & 0xFF);
}

} // namespace

TEST(LibRawUtility, rendersARawFileTurnedAsTheFileIsShown) {
    TempFolder folder;
    struct Case {
        int orientation;
        int width, height;
        bool brightOnTop; // the stored left half, after the turn
    };
    // 64 x 48 stored with the bright half on the left.
    for (auto c :
         {Case{1, 64, 48, false}, Case{6, 48, 64, true}, Case{8, 48, 64, false}, Case{3, 64, 48, false}}) {
        auto path = folder.file("camera-" + std::to_string(c.orientation) + ".dng");
        graphics::writeImageData(path, tiff_fixtures::minimalDNG(64, 48, c.orientation));
        auto image = LibRawUtility::renderPreviewImageFromFileURL(foundation::URL::fileURL(path));
        ASSERT_TRUE(image) << "orientation " << c.orientation;
        const auto* bitmap = image->bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.width) << "orientation " << c.orientation;
        EXPECT_EQ(bitmap->height, c.height) << "orientation " << c.orientation;
        if (c.width > c.height) {
            bool brightLeft =
                brightness(*bitmap, 4, c.height / 2) > brightness(*bitmap, c.width - 5, c.height / 2);
            EXPECT_EQ(brightLeft, c.orientation == 1) << "orientation " << c.orientation;
        } else {
            bool brightTop =
                brightness(*bitmap, c.width / 2, 4) > brightness(*bitmap, c.width / 2, c.height - 5);
            EXPECT_EQ(brightTop, c.brightOnTop) << "orientation " << c.orientation;
        }
    }
}

TEST(LibRawUtility, givesNothingForWhatIsNoRawFile) {
    TempFolder folder;
    auto text = folder.file("notes.dng");
    graphics::writeImageData(text, std::vector<std::uint8_t>(100, 'x'));
    EXPECT_FALSE(LibRawUtility::renderPreviewImageFromFileURL(foundation::URL::fileURL(text)));
    EXPECT_FALSE(
        LibRawUtility::renderPreviewImageFromFileURL(foundation::URL::fileURL(folder.file("missing.nef"))));
    auto cut = tiff_fixtures::minimalDNG(64, 48, 1);
    cut.resize(cut.size() / 2);
    auto truncated = folder.file("truncated.dng");
    graphics::writeImageData(truncated, cut);
    // A cut file may still develop (libraw fills the missing rows) but must never crash.
    (void)LibRawUtility::renderPreviewImageFromFileURL(foundation::URL::fileURL(truncated));
}
