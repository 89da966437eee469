/*
 * Fixture for tests that drive the photo editing controller from outside. Setup registers the
 * classes, makes the controller by name and puts it in a key window; a test then writes a sample
 * file into its own folder, passes it to start, and reads the outcome through the small query
 * helpers. The controller and window are shared by all of these, and the helpers that use them
 * need open to have succeeded.
 */
#pragma once

// The viewer as Photos shows it: the principal class made by name and its view in a window, started with
// files the tests make.
#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <platform/ledgerine/Fixtures.h>

#include <testkit/Driver.h>
#include <testkit/UITest.h>

#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/Window.h>

#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tasks/TaskManager.h>

#include <photos/ContentEditingInput.h>

#include <foundation/Object.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace viewer_test {

using namespace velloran;
namespace fs = std::filesystem;
namespace fixtures = ledgerine::fixtures;

// What a copy left on the tag pasteboard: a copied value, or the text of copied tags.
inline std::string pasteboardText() {
    // A copied string wins even when it is empty; the items' text is used only when there is no
    // string, and an empty result means neither was present.
    const auto& pasteboard = ledgerine::TagPasteboard::shared();
    return pasteboard.string().value_or(pasteboard.itemsText().value_or(""));
}

class PhotoEditingViewControllerTest : public testkit::UITest {
protected:
    // Registration must come before open, which looks the controller up by its class name.
    void SetUp() override {
        testkit::UITest::SetUp();
        registerSystemClasses();
        open();
    }
    // Photos makes the principal class and shows its view, which loads it.
    void open() {
        controller = foundation::dynamicCast<PhotoEditingViewController>(
            foundation::ClassRegistry::create("PhotoEditingViewController"));
        // This leaves only open, but open is the last step of SetUp, and a fatal failure there
        // makes the test framework skip the test body.
        ASSERT_TRUE(controller);
        window = appkit::Window::withContentViewController(controller);
        window->makeKeyAndOrderFront();
    }
    // The task manager outlives a single test, so it is run before the base teardown, while the
    // controller and window still exist.
    void TearDown() override {
        ledgerine::TaskManager::shared().runNow();
        testkit::UITest::TearDown();
    }

    fs::path sample() const {
        auto path = testFolder() / "Sample.jpg";
        fs::copy_file(fs::path(VL_SOURCE_DIR) / "VelloranForPhotos/resources/Sample.jpg", path,
                      fs::copy_options::overwrite_existing);
        return path;
    }
    fs::path plainJPEG() const {
        auto path = testFolder() / "plain.jpg";
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        return path;
    }

    // Fills only the URL that matches the media type, then settles so that callers can inspect the
    // controller straight away.
    void start(const fs::path& file, bool video = false) {
        photos::ContentEditingInput::Contents contents;
        if (video) {
            contents.mediaType = photos::AssetMediaType::video;
            contents.audiovisualURL = foundation::URL::fileURL(file.string());
        } else {
            contents.mediaType = photos::AssetMediaType::image;
            contents.fullSizeImageURL = foundation::URL::fileURL(file.string());
        }
        controller->startContentEditing(foundation::make<photos::ContentEditingInput>(contents),
                                        std::nullopt);
        settle();
    }

    std::vector<std::string> jumpTitles() const {
        std::vector<std::string> titles;
        // An attributed title takes precedence over the plain one.
        for (auto& item : controller->jumpPopUpButton->itemArray())
            titles.push_back(item->attributedTitle() ? item->attributedTitle()->string() : item->title());
        return titles;
    }

    // Returns the index among all entries, counting those that hold no row: with a non-row entry
    // first, a match right after it gives 1. The first match wins, and -1 means none.
    int rowOf(const std::string& rawName) const {
        auto content = controller->valueTable()->content();
        for (std::size_t i = 0; i < content.entries.size(); ++i)
            if (auto* row = content.entries[i].rowValue(); row && row->tagName.rawValue() == rawName)
                return static_cast<int>(i);
        return -1;
    }

    // Asks the controller directly with a throwaway item that carries just the action, so no real
    // menu is involved.
    bool validates(const char* action) const {
        auto item = foundation::make<appkit::MenuItem>();
        item->setAction(action);
        return controller->validateMenuItem(item);
    }

    foundation::Ref<PhotoEditingViewController> controller;
    foundation::Ref<appkit::Window> window;
};

} // namespace viewer_test
