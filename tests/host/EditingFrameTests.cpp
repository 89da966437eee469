// The photo's editing frame as a person uses it: Done finishes the editing and Cancel cancels it, asking
// first when the extension has edits to lose; closing the window is Cancel, and ends the window's sheet
// first.
#include "host/EditingFrame.h"
#include "host/PhotosHost.h"

#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/TaskManager.h>

#include <VelloranForPhotos/kit/MetadataFile.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using host::EditingFrame;
using Ending = host::EditingFrame::Ending;

namespace {

class EditingFrameTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 1;
        engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(engine);
    }
    void TearDown() override {
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // The host as on a screen, where the test's driver is the person who answers, on a copy of the sample.
    std::unique_ptr<host::PhotosHost> started() {
        const auto path = testFolder() / "photo.jpg";
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        auto photos = std::make_unique<host::PhotosHost>(host::PhotosHost::Answers::byPerson);
        EXPECT_TRUE(photos->start(path.string()));
        return photos;
    }

    std::shared_ptr<ledgerine::ExifToolEngine> engine;
};

// Closing, as the window manager's close button does.
void closeWindow(host::PhotosHost& photos) {
    photos.window()->performClose();
}

} // namespace

TEST_F(EditingFrameTest, doneAndCancelEndTheEditingAtOnceWhenNothingWasEdited) {
    // With nothing edited no question comes (the driver fails the test on an alert it was not told of).
    struct Case {
        const char* name;
        std::function<void(testkit::Driver&, host::PhotosHost&)> act;
        Ending ending;
    };
    const Case cases[] = {
        {"Done", [](auto& driver, auto& photos) { driver.click(photos.frame()->doneButton()); },
         Ending::finished},
        {"Cancel", [](auto& driver, auto& photos) { driver.click(photos.frame()->cancelButton()); },
         Ending::cancelled},
        {"close", [](auto&, auto& photos) { closeWindow(photos); }, Ending::cancelled},
        {"Return", [](auto& driver, auto& photos) { driver.pressReturn(photos.window()); }, Ending::finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto photos = started();
        ASSERT_TRUE(photos->window()->isVisible());
        EXPECT_EQ(photos->frame()->doneButton()->title(), "Done");
        EXPECT_EQ(photos->frame()->cancelButton()->title(), "Cancel");
        c.act(driver(), *photos);
        settle();
        EXPECT_EQ(photos->frame()->ending(), c.ending);
        EXPECT_FALSE(photos->window()->isVisible());
    }
}

TEST_F(EditingFrameTest, cancelAsksBeforeDiscardingEditsAndClosingAsksToo) {
    auto photos = started();
    auto editor = photos->controller()->metadataFile()->editor();
    editor->setValue(tagwright::TagName("EXIF", "Artist"), "Someone");
    ASSERT_TRUE(photos->controller()->shouldShowCancelConfirmation());

    // The person keeps editing: the frame stays as it was.
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_EQ(request.kind, appkit::ModalRequest::Kind::sheet);
        EXPECT_EQ(alert->messageText(), "Discard your changes?");
        ASSERT_EQ(alert->buttons().size(), 2u);
        EXPECT_EQ(alert->buttons()[0]->title(), "Discard Changes");
        EXPECT_EQ(alert->buttons()[1]->title(), "Cancel");
        driver().click(alert->buttons()[1]);
    });
    ASSERT_TRUE(driver().click(photos->frame()->cancelButton()));
    settle();
    EXPECT_EQ(photos->frame()->ending(), Ending::none);
    EXPECT_TRUE(photos->window()->isVisible());
    EXPECT_FALSE(photos->window()->attachedSheet());

    // Closing the window asks the same; discarding ends the editing and the window.
    driver().answerNextAlert(0);
    closeWindow(*photos);
    settle();
    EXPECT_EQ(photos->frame()->ending(), Ending::cancelled);
    EXPECT_FALSE(photos->window()->isVisible());
    // Nothing was written: the edit stays in memory only.
    EXPECT_TRUE(editor->hasEdits());
}

TEST_F(EditingFrameTest, closingTheWindowEndsItsSheetAsCancelFirst) {
    auto photos = started();
    ASSERT_TRUE(driver().click(driver().view(photos->controller()->view(), "manage")));
    settle();
    auto sheet = photos->window()->attachedSheet();
    ASSERT_TRUE(sheet) << "the tag set sheet did not open";
    closeWindow(*photos);
    settle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(photos->frame()->ending(), Ending::cancelled);
    EXPECT_FALSE(photos->window()->isVisible());
}
