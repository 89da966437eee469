/*
 * Renders a keyword manager window in three states, and then its edit sheet, to PNG files, and
 * reads each one back to check its width. One window goes through the states in order (empty,
 * filled tree, overlay, sheet), so each picture depends on the steps before it. Nothing but the
 * width is compared; what a picture shows is left to the eye.
 */
#include "KeywordWindowTestSupport.h"

#include <veilcraft/ProgressOverlay.h>

#include <appkit/TableView.h>

#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/ImageCodec.h>

#include <filesystem>

namespace keyword_windows_snapshot_tests {

using namespace keywords_test;

namespace {

// Draws the window's content as a person would see it and checks that a picture came out.
void snapshot(const Ref<appkit::Window>& window, const std::string& name) {
    // The drawing below is asked for directly, so pending layout is finished by hand first.
    window->contentView()->layoutSubtreeIfNeeded();
    // The content and the title area with the toolbar above it.
    auto size = window->displaySize();
    // The last argument is the scale: a window 600 points wide gives a picture 1200 pixels wide,
    // which is what the check at the end expects.
    auto context = graphics::CairoContext::createImageSurface(size.width, size.height, 2);
    context->clear(graphics::Color::windowBackgroundColor());
    window->display(*context);
    auto folder = std::filesystem::path(VL_TEST_TMP) / "KeywordWindowsSnapshot";
    std::filesystem::create_directories(folder);
    auto path = folder / (name + ".png");
    context->writePNG(path.string());
    auto decoded = graphics::decodeImage(graphics::readImageData(path.string()));
    EXPECT_EQ(decoded.width, static_cast<int>(size.width * 2)) << name;
}

class KeywordWindowsSnapshot : public KeywordWindowTest {};

} // namespace

// A person can open the pictures to see the keyword manager, its overlay and its sheet.
TEST_F(KeywordWindowsSnapshot, rendersTheManagerItsOverlayAndTheSheetToPictures) {
    open();
    snapshot(window, "manager-empty");

    ASSERT_TRUE(keywords().insertItems(
        {keyword("Places",
                 {keyword("Europe",
                          {keyword("France", {}, false, false, {"République française"}), keyword("Italy")},
                          true),
                  keyword("Asia", {}, true)},
                 true),
         keyword("People",
                 {keyword("Ada Lovelace", {}, false, true), keyword("Grace Hopper", {}, false, true)}),
         keyword("Sea", {}, false, false, {"Ocean", "Mer"})},
        0));
    settle();
    // Parents come before children: at({0}) is Places, and the row of at({0, 0}), Europe, exists
    // only once Places is open.
    outline->expandItem(at({0}));
    outline->expandItem(at({0, 0}));
    outline->expandItem(at({1}));
    keywords().setSelectedItem(at({0, 0, 0}));
    settle();
    outline->tile();
    snapshot(window, "manager-tree");

    controller->progressOverlay()->setTitle("Importing Keywords");
    controller->progressOverlay()->setSubtitle("Reading the keyword file…");
    controller->progressOverlay()->show(window);
    snapshot(window, "manager-overlay");
    controller->progressOverlay()->hide();

    controller->performEditKeywordItem(at({1, 0}));
    auto sheet = editSheet();
    ASSERT_TRUE(sheet);
    snapshot(sheet->window(), "edit-sheet");
    // The sheet is ended here because TearDown orders out only the manager window.
    driver().endSheet(sheet->window(), appkit::modalResponseCancel);
    settle();
}

} // namespace keyword_windows_snapshot_tests
