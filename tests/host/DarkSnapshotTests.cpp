// Pictures in the dark appearance, as --snapshot --appearance dark makes them: the extension's window and
// two sheets show a dark background, and every label a person reads stands out from what is behind it by
// a contrast ratio of at least 4.5 (WCAG's level for text), measured in the picture's pixels.
#include "host/PhotosHost.h"
#include "host/WindowCommand.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>

#include <support/Contrast.h>
#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace dark_snapshot_tests {

namespace fs = std::filesystem;

namespace {

// Runs each test with the dark appearance and a real ExifTool engine. Tests render a window to a
// PNG, decode it again and measure the pixels, using the live view tree only to find where the
// labels lie.
class DarkSnapshot : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
        // The appearance is global, so it is set before a test makes its first window and put back
        // to light in TearDown, or later tests would draw dark.
        graphics::setCurrentAppearance(graphics::Appearance::dark);
    }
    void TearDown() override {
        graphics::setCurrentAppearance(graphics::Appearance::light);
        // Parents are closed while the opened windows are still held; dropping them, settling and
        // running the remaining tasks follow, and the engine goes last because those tasks may
        // still use it.
        for (auto& opened : openedWindows)
            if (opened.parent && opened.parent->isVisible()) opened.parent->performClose();
        openedWindows.clear();
        settle();
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    std::string sample() const {
        const auto path = testFolder() / "Sample.jpg";
        // Works on a copy, so the resource stays untouched. Overwriting lets a test call this more
        // than once, as the loop over the sheets does.
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        return path.string();
    }

    // Each label with text in the picture of the window (its content and title area, at `scale` pixels
    // a point): its text's contrast against what is behind it.
    void expectReadableLabels(appkit::Window& window, const graphics::Bitmap& picture, double scale,
                              const foundation::Ref<appkit::View>& pictured) {
        const double height = pictured->bounds().height();
        int labels = 0;
        std::function<void(const foundation::Ref<appkit::View>&)> visit =
            [&](const foundation::Ref<appkit::View>& view) {
                // Returning here leaves out the whole subtree, so labels inside a hidden view are
                // not measured.
                if (view->isHidden()) return;
                // Disabled and empty fields are not held to the contrast, but their subviews are
                // still visited.
                if (auto field = foundation::dynamicCast<appkit::TextField>(view);
                    field && field->isEnabled() && !field->stringValue().empty()) {
                    // Only the part that is not clipped can be found in the picture; a label
                    // scrolled wholly out of view is skipped.
                    const auto visible = field->visibleRect();
                    if (!visible.isEmpty()) {
                        // Goes from the field's coordinates to the window's, then to those of the
                        // pictured view, whose corner is the picture's corner.
                        auto rect =
                            pictured->convertRectFrom(field->convertRectTo(visible, nullptr), nullptr);
                        // Picture rows count down from the top, while an unflipped view counts up
                        // from the bottom: in a view 200 high, a label whose maxY is 180 starts at
                        // row 20, before scaling.
                        const double top = pictured->isFlipped() ? rect.minY() : height - rect.maxY();
                        // Rounding goes inwards so that no neighbouring pixels are measured. At
                        // scale 2, a label at x 10.3 and 40.4 wide really covers 20.6 to 101.4; it
                        // is measured from 21 over 79 pixels, up to 100.
                        const auto measured = testsupport::textContrastIn(
                            picture, int(std::ceil(rect.minX() * scale)), int(std::ceil(top * scale)),
                            int(rect.width() * scale) - 1, int(rect.height() * scale) - 1);
                        ++labels;
                        EXPECT_GE(measured.ratio, 4.5)
                            << "\"" << field->stringValue() << "\" of " << window.title();
                    }
                }
                for (const auto& subview : view->subviews())
                    visit(subview);
            };
        visit(pictured);
        // Without this the check would pass on a window in which no label was found.
        EXPECT_GT(labels, 0) << "no label was measured";
    }

    static double backgroundLuminance(const graphics::Bitmap& picture) {
        return testsupport::textContrastIn(picture, 0, 0, picture.width, picture.height).background;
    }

    // The context and the opened windows are kept in the fixture so that they outlive the call
    // that opened them and TearDown can close what a failed test left open.
    std::shared_ptr<ledgerine::ExifToolEngine> engine;
    std::unique_ptr<host::WindowOpenerContext> context;
    std::vector<host::OpenedWindow> openedWindows;
};

} // namespace

TEST_F(DarkSnapshot, theExtensionsWindowIsDarkWithReadableLabels) {
    host::PhotosHost photos;
    ASSERT_TRUE(photos.start(sample()));
    const std::string png = (testFolder() / "extension-dark.png").string();
    photos.snapshot(png);
    const auto picture = graphics::decodeImageFile(png);
    EXPECT_LT(backgroundLuminance(picture), 0.1) << "see " << png;
    // This snapshot has one pixel a point, whereas the sheets below are rendered at two; a wrong
    // scale would measure the wrong places.
    expectReadableLabels(*photos.window(), picture, 1, photos.window()->contentView());
    photos.finish();
}

TEST_F(DarkSnapshot, sheetsAreDarkWithReadableLabels) {
    for (const char* name : {"TagFilterOptionsWindow", "FileSortOptionsWindow"}) {
        SCOPED_TRACE(name);
        const auto* opener = host::findWindowOpener(name);
        ASSERT_TRUE(opener);
        context = std::make_unique<host::WindowOpenerContext>(std::vector<std::string>{sample()}, nullptr,
                                                              [](const host::SheetEnding&) {});
        auto opened = opener->open(*context);
        // Stored before the assertions that follow, so TearDown closes the sheet's parent even if
        // one of them ends the test.
        openedWindows.push_back(opened);
        ASSERT_TRUE(opened.window);
        settle();
        const std::string png = (testFolder() / (std::string(name) + "-dark.png")).string();
        host::renderSnapshot(*opened.window, png);
        const auto picture = graphics::decodeImageFile(png);
        EXPECT_LT(backgroundLuminance(picture), 0.1) << "see " << png;
        expectReadableLabels(*opened.window, picture, 2, opened.window->contentView());
    }
}

// Runs the host command as a process of its own, so it needs neither the fixture's engine nor its
// appearance; only the exit status and the picture file are looked at.
TEST(DarkSnapshotCommand, takesTheAppearanceAndRefusesAnyOther) {
    const std::string folder = VL_TEST_TMP "/host/dark-command";
    // Files of an earlier run are removed, since a leftover picture would break the check that a
    // refused appearance writes none.
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Row {
        const char* appearance;
        int status;
        bool dark;
    };
    for (const Row& row : {Row{"dark", 0, true}, Row{"light", 0, false}, Row{"grey", 2, false}}) {
        SCOPED_TRACE(row.appearance);
        const std::string png = folder + "/" + row.appearance + ".png";
        // Without the display variables the command has to draw with no screen, and its settings
        // and data stay in the test's folder. If the 120 seconds run out, timeout exits with 124,
        // which matches no row and fails the status check.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" + folder +
                                    "/config' XDG_DATA_HOME='" + folder + "/data' timeout 120 '" +
                                    VL_HOST_COMMAND + "' --window FileSortOptionsWindow --snapshot '" + png +
                                    "' --appearance " + row.appearance + " > '" + folder + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status);
        if (row.status != 0) {
            EXPECT_FALSE(fs::exists(png));
            continue;
        }
        const auto picture = graphics::decodeImageFile(png);
        const double background =
            testsupport::textContrastIn(picture, 0, 0, picture.width, picture.height).background;
        // The two limits lie far apart on purpose of the check: a middling background, say 0.4,
        // fails either way.
        if (row.dark)
            EXPECT_LT(background, 0.1);
        else
            EXPECT_GT(background, 0.7);
    }
}

} // namespace dark_snapshot_tests
