/*
 * Tests the editor of images stored as base64 text: loading, cropping, resizing, dropping and
 * choosing files, and the limits on size. Images are built in memory and reach the editor either
 * as a preset row or value set, or as files in the test folder. A preset's image is given back as
 * soon as it is loaded, while a file's image is given back only once the user has changed it. An
 * input that is refused must leave the image as it was, so many checks compare the image's size
 * before and after. Panel and alert answers must be queued before the action that brings them up.
 */
#include "EditorTestSupport.h"

#include "platform/graphics/PictureFixtures.h"

#include <VelloranForPhotos/editors/DropFilesView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/ImageB64EditionViewController.h>

#include <graphics/Bitmap.h>
#include <graphics/Image.h>
#include <graphics/ImageCodec.h>

#include <appkit/Alert.h>
#include <appkit/ImageView.h>
#include <appkit/MenuItem.h>
#include <appkit/TextField.h>

#include <foundation/Data.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace image_b64_edition_view_controller_tests {

using namespace editors_test;
using graphics::Bitmap;
using velloran::ImageB64EditionViewController;

namespace {

// Packed as red, green, blue, alpha from the highest byte down, with alpha full in both colours.
constexpr std::uint32_t red = 0xFF0000FF;
constexpr std::uint32_t blue = 0x0000FFFF;

// A solid picture with one blue pixel, so that a test can tell where its centre went.
Bitmap picture(int width, int height) {
    Bitmap bitmap(width, height);
    bitmap.fill(red);
    // The halves are cut to whole pixels: (2000, 1500) in a 4000 × 3000 picture, (1, 1) in one of
    // 3 × 2. A 1 × 1 picture is blue all over.
    bitmap.setRGBA(width / 2, height / 2, blue);
    return bitmap;
}

// An empty prefix gives bare base64, and other prefixes let a test try spellings the editor should
// not accept.
std::string base64Value(const std::vector<std::uint8_t>& bytes, const std::string& prefix = "base64:") {
    return prefix + foundation::base64Encoded(bytes);
}

// A small PNG whose header claims the size: the few hundred bytes of a value that would take a gigabyte's
// pixels to decode.
std::vector<std::uint8_t> claimingPNG(std::uint32_t width, std::uint32_t height) {
    auto png = graphics::encodePNG(picture(8, 8));
    // Overwrites four bytes in place, highest first, as PNG stores its numbers. 8000 is 0x1F40, so
    // it is written as 00 00 1F 40.
    auto be32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    // The header chunk follows the signature: its length, "IHDR", then the width and the height; its
    // checksum covers the type and the data.
    be32(16, width);
    // The signature takes 8 bytes, the chunk's length 4 and its type 4, which puts the width at 16
    // and the height at 20.
    be32(20, height);
    // The checksum has to be made anew, or a decoder could turn the header down as damaged before
    // its size counts. It runs over bytes 12 to 28, the 4 of the type and the 13 of the data, and
    // is stored right after them at 29. PNG starts it with all bits set and inverts the result.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // One step for each bit. 0u - (crc & 1) is all ones when the low bit is set and zero when
        // not, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    be32(29, ~crc);
    return png;
}

class ImageEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor =
            open<ImageB64EditionViewController>(velloran::EditorClasses::ImageB64EditionViewController());
    }
    // A custom value, which the editor gives back as it shows it.
    void load(const std::string& value) {
        // The row ends with this function, so the tests rely on the editor taking what it needs
        // from it during the call.
        auto row = customValueRow(item, value);
        editor->setPresetRowValue(&row);
    }
    // PNG is lossless, so the blue pixel reaches the editor unchanged.
    void load(const Bitmap& bitmap) { load(base64Value(graphics::encodePNG(bitmap))); }
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto path = (testFolder() / name).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed on.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // No image reads as a zero size, so a lost image fails a size check and nothing is read
    // through an empty optional.
    graphics::Size imageSize() const { return editor->image() ? editor->image()->size() : graphics::Size{}; }
    // Asks the editor as a menu would, with an item made for the purpose. Its title is just the
    // action's name.
    bool enabled(const char* action) const {
        auto menuItem = foundation::make<appkit::MenuItem>(action);
        menuItem->setAction(action);
        return editor->validateMenuItem(menuItem);
    }

    const tagwright::TagItem& item = catalogueItem("File:EmbeddedJPG");
    Ref<ImageB64EditionViewController> editor;
};

// The actions that need an image to work on. chooseImage: is left out because it must stay enabled
// without one.
const char* editActions[] = {
    "deleteImage:",   "crop1_1:",       "crop16_10:",     "crop16_9:",       "crop8_10:",
    "crop5_7:",       "crop4_3:",       "crop3_5:",       "crop3_2:",        "resizeTo100px:",
    "resizeTo200px:", "resizeTo300px:", "resizeTo400px:", "resizeTo500px:",  "resizeTo600px:",
    "resizeTo700px:", "resizeTo800px:", "resizeTo900px:", "resizeTo1000px:",
};

} // namespace

TEST_F(ImageEditorTest, aCropKeepsTheCentreAndAResizeFitsTheSquare) {
    struct Row {
        const char* name;
        int width;
        int height;
        const char* action;
        graphics::Size result;
    };
    // A crop keeps the full length of one side: 16:9 of 4000 wide is 2250 high, and 5:7 of 3000
    // high is 2142.86 wide, cut to 2142. A resize brings the longer side to the number, so 4000 ×
    // 3000 becomes 500 × 375. Where a side would be cut to 0, the image stays as it is: 1000 × 1
    // scaled to 100 would be 0.1 high.
    const Row rows[] = {
        {"square", 4000, 3000, "crop1_1:", {3000, 3000}},
        {"wide", 4000, 3000, "crop16_9:", {4000, 2250}},
        {"portrait, cut to whole pixels", 4000, 3000, "crop5_7:", {2142, 3000}},
        {"landscape to 500", 4000, 3000, "resizeTo500px:", {500, 375}},
        {"portrait to 500", 3000, 4000, "resizeTo500px:", {375, 500}},
        {"a height that cuts to nothing", 1000, 1, "resizeTo100px:", {1000, 1}},
        {"one pixel", 1, 1, "crop16_9:", {1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Loaded afresh for each row, so the edits don't build on one another.
        load(picture(row.width, row.height));
        ASSERT_TRUE(editor->perform(foundation::Selector(row.action), nullptr));
        EXPECT_EQ(imageSize(), row.result);
        // One pixel need not survive scaling, so only crops are looked at. In the 5:7 row 929
        // columns go from the left, which moves the blue pixel from x = 2000 to 1071, half of
        // 2142. The 1 × 1 picture has no other pixel to tell the centre from.
        if (std::string(row.action).starts_with("crop") && row.width > 1) {
            const auto& image = *editor->image();
            EXPECT_EQ(image.rgba(image.width / 2, image.height / 2), blue) << "the centre remains";
        }
    }
}

// The same PNG is loaded in both ways: as a preset it comes back as a JPEG, as a file's value it
// does not come back at all.
TEST_F(ImageEditorTest, theImageComesBackAsAJpegThatDecodesAgain) {
    load(picture(3, 2));
    auto value = editor->getEditedStringValue();
    ASSERT_TRUE(value && value->starts_with("base64:"));
    // Skips the seven characters of "base64:", which the line above has checked for.
    auto bytes = foundation::base64Decoded(value->substr(7));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(graphics::detectImageFormat(*bytes), graphics::ImageFormat::jpeg);
    auto decoded = graphics::imageFromData(*bytes);
    ASSERT_TRUE(decoded);
    // Only the size is compared, since JPEG does not keep pixel values exactly.
    EXPECT_EQ(decoded->size(), (graphics::Size{3, 2}));

    // A file's own image, untouched, is never written back (a PNG would lose its alpha as a JPEG).
    auto set = oneValue(item, base64Value(graphics::encodePNG(picture(3, 2))));
    editor->setTagValueSet(&set);
    EXPECT_TRUE(editor->image());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
}

TEST_F(ImageEditorTest, aValueIsReadWithOrWithoutItsPrefixButOnlyAsStrictBase64) {
    auto png = graphics::encodePNG(picture(4, 4));
    struct Row {
        const char* name;
        std::string value;
        bool image;
    };
    std::string broken = base64Value(png);
    // Position 20 lies beyond the seven-character prefix, so the break falls within the base64
    // text itself.
    broken.insert(20, "\n");
    // The last row is proper base64, so it gets through the text check and fails only when its
    // bytes are read as an image.
    const Row rows[] = {
        {"with the prefix", base64Value(png), true},
        {"without the prefix", base64Value(png, ""), true},
        {"with a line break", broken, false},
        {"a prefix in other letter case", base64Value(png, "Base64:"), false},
        {"no image inside", base64Value({1, 2, 3}), false},
    };
    for (const auto& row : rows) {
        load(row.value);
        EXPECT_EQ(editor->image().has_value(), row.image) << row.name;
    }
    load("");
    EXPECT_EQ(editor->getEditedStringValue(), "") << "no image, an empty value";
}

TEST_F(ImageEditorTest, withoutAnImageEveryEditIsDisabledAndChoosingStaysOpen) {
    // One file holds an image and the other just the prefix. The values differ, so the editor
    // shows neither.
    auto set = severalValues(item, base64Value(graphics::encodePNG(picture(2, 2))), "base64:");
    editor->setTagValueSet(&set);
    EXPECT_FALSE(editor->image());
    EXPECT_FALSE(editor->imageView()->image());
    for (const char* action : editActions)
        EXPECT_FALSE(enabled(action)) << action;
    EXPECT_TRUE(enabled("chooseImage:"));
    load(picture(2, 2));
    for (const char* action : editActions)
        EXPECT_TRUE(enabled(action)) << action;
    ASSERT_TRUE(driver().clickControl(window, "deleteImage:"));
    EXPECT_FALSE(editor->image());
    // Deleting is an edit, so the value is an empty text to be written and not nullopt, which
    // would leave the tag alone.
    EXPECT_EQ(editor->getEditedStringValue(), "");
}

// The three files differ in size, so the size alone tells which was taken.
TEST_F(ImageEditorTest, aDropTakesTheFirstImageFileAndRefusesOneThatIsNoImage) {
    auto set = noValue(item);
    editor->setTagValueSet(&set);
    auto first = file("first.png", graphics::encodePNG(picture(5, 4)));
    auto second = file("second.png", graphics::encodePNG(picture(7, 7)));
    auto third = file("third.png", graphics::encodePNG(picture(9, 9)));
    ASSERT_TRUE(driver().dropFiles({first, second, third}, editor->dropFilesView()));
    EXPECT_EQ(imageSize(), (graphics::Size{5, 4}));
    EXPECT_TRUE(editor->getEditedStringValue().has_value()) << "a drop is the user's edit";

    // It starts like a PNG and has no image behind that. The drop reports failure, and the image
    // from the drop before stays.
    auto broken = file("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(driver().dropFiles({broken}, editor->dropFilesView()));
    EXPECT_EQ(imageSize(), (graphics::Size{5, 4}));
}

// Every type the image source reads, each file made by its own tool: the open panel offers it and a drop
// takes it, and the value written is a JPEG of its stored pixels. The drop takes any file and the reading
// decides: a WebP named as nothing is taken, a file that only looks like one is not.
TEST_F(ImageEditorTest, everyPictureTypeIsTakenByTheOpenPanelAndByADropAndWrittenAsAJPEG) {
    auto set = noValue(item);
    editor->setTagValueSet(&set);
    // Decodes the image the editor would write. A missing value, a missing prefix, bad base64 and
    // a format other than JPEG all give nullopt, so the caller needs one assertion for them.
    auto written = [&]() -> std::optional<graphics::Bitmap> {
        auto value = editor->getEditedStringValue();
        if (!value || !value->starts_with("base64:")) return std::nullopt;
        auto bytes = foundation::base64Decoded(value->substr(7));
        if (!bytes || graphics::detectImageFormat(*bytes) != graphics::ImageFormat::jpeg) return std::nullopt;
        return graphics::imageFromData(*bytes);
    };
    const auto& fixtures = picture_fixtures::shared();
    for (const auto& fixture : fixtures.all()) {
        SCOPED_TRACE(fixture.name);
        // EXIF orientations 5 to 8 swap the sides. The editor works on the stored pixels, so such
        // a fixture is 48 × 64 here though it is shown as 64 × 48.
        const bool turned = fixture.orientation >= 5;
        const graphics::Size stored = turned ? graphics::Size{48, 64} : graphics::Size{64, 48};
        for (bool dropped : {false, true}) {
            // Puts a 3 × 3 image in between, so that a pass which takes nothing can't succeed on
            // the image left by the one before.
            load(picture(3, 3));
            if (dropped) {
                ASSERT_TRUE(driver().dropFiles({fixture.path}, editor->dropFilesView()));
            } else {
                // The answer is queued first because the click is what opens the panel.
                driver().chooseInNextPanel(fixture.path);
                ASSERT_TRUE(driver().clickControl(window, "chooseImage:"));
                ASSERT_TRUE(settle());
            }
            EXPECT_EQ(imageSize(), stored) << (dropped ? "dropped" : "chosen");
            auto jpeg = written();
            ASSERT_TRUE(jpeg) << "no JPEG written";
            // The JPEG holds the pixels as they were stored, so they are turned by the fixture's
            // orientation before the quarters are compared.
            EXPECT_TRUE(picture_fixtures::showsQuarters(jpeg->oriented(fixture.orientation)));
        }
    }
    // Goes one way only: what can be read must be offered, while the panel's list may hold further
    // types.
    for (const auto& type : graphics::readableImageFileTypes())
        EXPECT_NE(std::find(graphics::Image::imageTypes().begin(), graphics::Image::imageTypes().end(), type),
                  graphics::Image::imageTypes().end())
            << type << " is not offered";

    const auto webp = fixtures.named("WebP").path;
    // The copy has no extension, so only its content can tell that it is a picture.
    const auto nameless = (testFolder() / "picture").string();
    std::filesystem::copy_file(webp, nameless);
    load(picture(3, 3));
    ASSERT_TRUE(driver().dropFiles({nameless}, editor->dropFilesView()));
    EXPECT_EQ(imageSize(), (graphics::Size{48, 64}));
    // The reverse case: the name and the first bytes say HEIC, but there is no picture after them.
    // The refusal has to come from reading the file, and the WebP image stays.
    auto fake = file("fake.heic", {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0});
    EXPECT_FALSE(driver().dropFiles({fake}, editor->dropFilesView()));
    EXPECT_EQ(imageSize(), (graphics::Size{48, 64}));
}

// SetUp opens the editor and loads nothing. The file is a good one, so what makes the drop fail is
// that there is no value to edit yet.
TEST_F(ImageEditorTest, beforeALoadTheDropViewRefusesEverything) {
    auto path = file("photo.png", graphics::encodePNG(picture(2, 2)));
    EXPECT_FALSE(driver().dropFiles({path}, editor->dropFilesView()));
    EXPECT_FALSE(editor->image());
}

// An image past the editor's bounds is never decoded: the editor says so where the image would be, and
// gives the value back as it came unless the user replaces it.
TEST_F(ImageEditorTest, aStoredImageTooLargeToOpenIsSaidSoAndKeptAsItIs) {
    const int side = ImageB64EditionViewController::maxImagePixelSize;
    struct Row {
        const char* name;
        std::string value;
        std::string message; // "" for an image that opens
    };
    // The bound itself still opens. The third row is a small file in which only the header is
    // large. In the last, n / 3 loses at most 2 bytes and the 8 extra groups add 24, so the
    // decoded value is 22 to 24 bytes over the limit; the message rounds that up to 65 MB. Its
    // length is a multiple of 4, as base64 needs.
    const Row rows[] = {
        {"at the bound", base64Value(graphics::encodePNG(picture(side, 1))), ""},
        {"one pixel past it", base64Value(graphics::encodePNG(picture(side + 1, 2))),
         "This image is 4,097 × 2 pixels, larger than the editor opens (4,096 pixels a side). It is kept as "
         "it "
         "is unless you choose or drop another image."},
        {"a small value that claims 8000 × 8000", base64Value(claimingPNG(8000, 8000)),
         "This image is 8,000 × 8,000 pixels, larger than the editor opens (4,096 pixels a side). It is kept "
         "as "
         "it is unless you choose or drop another image."},
        {"more bytes than it opens",
         "base64:" + std::string((ImageB64EditionViewController::maxImageBytes / 3 + 8) * 4, 'A'),
         "This image takes 65 MB, more than the editor opens (64 MB). It is kept as it is unless you choose "
         "or drop another image."},
    };
    const auto& label = editor->limitTextField();
    ASSERT_TRUE(label);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        load(row.value);
        const bool opens = row.message.empty();
        EXPECT_EQ(editor->image().has_value(), opens);
        // The label shows exactly when the image does not open, so it must also be hidden again by
        // a later image that does.
        EXPECT_EQ(label->isHidden(), opens);
        if (opens) continue;
        EXPECT_EQ(label->stringValue(), row.message);
        // Compared inside EXPECT_TRUE so that a failure does not print a value of many megabytes.
        EXPECT_TRUE(editor->getEditedStringValue() == row.value) << "a preset's value is not lost";
    }
    auto set = oneValue(item, rows[2].value);
    editor->setTagValueSet(&set);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "a file's value is not written back";
    // Another image replaces it, and the message goes.
    auto path = file("small.png", graphics::encodePNG(picture(5, 4)));
    ASSERT_TRUE(driver().dropFiles({path}, editor->dropFilesView()));
    EXPECT_TRUE(label->isHidden());
    auto value = editor->getEditedStringValue();
    ASSERT_TRUE(value);
    EXPECT_NE(*value, rows[1].value);
}

// A file past the bounds, dropped or chosen, is refused with an alert that says why.
TEST_F(ImageEditorTest, aFileTooLargeToOpenIsRefusedAndSaidSo) {
    load(picture(6, 6));
    // Each file breaks one limit only: this one claims too many pixels in few bytes.
    auto claiming = file("poster.png", claimingPNG(8000, 6000));
    auto heavy = file("heavy.jpg", graphics::encodeJPEG(picture(4, 4)));
    // Lengthens a good 4 × 4 JPEG to one byte over the limit, so its pixels are not what it is
    // refused for.
    std::filesystem::resize_file(heavy, ImageB64EditionViewController::maxImageBytes + 1);
    struct Row {
        const char* name;
        std::string path;
        bool dropped;
        const char* informative;
    };
    const Row rows[] = {
        {"a dropped file of too many pixels", claiming, true,
         "“poster.png” is 8,000 × 6,000 pixels; the editor opens images of up to 4,096 pixels a side. The "
         "image "
         "is unchanged."},
        {"a chosen file of too many bytes", heavy, false,
         "“heavy.jpg” takes 65 MB; the editor opens images of up to 64 MB. The image is unchanged."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.dropped) driver().chooseInNextPanel(row.path);
        // The handler below writes to these by reference, so they must live until settle() has
        // returned.
        std::string message;
        std::string informative;
        // Queued before the drop or the click, which bring up the alert. If the request is no
        // alert, the assertion leaves only the handler; the texts stay empty and the comparisons
        // below fail.
        driver().answerNext([&](const appkit::ModalRequest& request) {
            auto alert = foundation::dynamicCast<appkit::Alert>(request.source);
            ASSERT_TRUE(alert);
            message = alert->messageText();
            informative = alert->informativeText();
            alert->respond(appkit::alertFirstButtonReturn);
        });
        if (row.dropped)
            EXPECT_FALSE(driver().dropFiles({row.path}, editor->dropFilesView()));
        else
            ASSERT_TRUE(driver().clickControl(window, "chooseImage:"));
        // The two ways differ in what they report: the drop returns false, while the click counts
        // as made and the refusal shows only in the alert.
        ASSERT_TRUE(settle());
        EXPECT_EQ(imageSize(), (graphics::Size{6, 6}));
        EXPECT_EQ(message, "The image is too large to edit.");
        EXPECT_EQ(informative, row.informative);
    }
}

TEST_F(ImageEditorTest, aChosenFileThatIsNoImageKeepsTheImageAndSaysWhy) {
    load(picture(6, 6));
    // The first three bytes are those of a JPEG, so neither the name nor the start of the file
    // gives it away.
    auto broken = file("holiday.jpg", {0xFF, 0xD8, 0xFF, 0, 1});
    driver().chooseInNextPanel(broken);
    std::string message;
    std::string informative;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = foundation::dynamicCast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        message = alert->messageText();
        informative = alert->informativeText();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    ASSERT_TRUE(driver().clickControl(window, "chooseImage:"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(imageSize(), (graphics::Size{6, 6}));
    EXPECT_EQ(message, "The image could not be read.");
    // Only the file's name is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(informative.find("holiday.jpg"), std::string::npos) << informative;

    // A refusal must not block the next try: a good file chosen in the same way is taken, with no
    // alert to answer.
    auto good = file("good.png", graphics::encodePNG(picture(8, 3)));
    driver().chooseInNextPanel(good);
    ASSERT_TRUE(driver().clickControl(window, "chooseImage:"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(imageSize(), (graphics::Size{8, 3}));
}

} // namespace image_b64_edition_view_controller_tests
