/*
 * Hosts a window controller's sheet on a plain window and lets a test drive it. SetUp builds the
 * host, present attaches a sheet and forgets the last result, and the lookup and click helpers
 * then work on that current sheet, so present has to come first. How the sheet ended reaches the
 * test through result, which the end handler fills.
 */
#pragma once

#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/Registration.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace filesheets_test {

using foundation::make;
using foundation::Ref;

// A host window that shows one of the file sheets and records how the sheet ended. The settings are
// the test's own, on disk in its temporary folder.
class FileSheetTest : public testkit::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        appkit::registerClasses();
        velloran::registerKitClasses();
        velloran::registerTagPanelClasses();
        velloran::registerFilesClasses();
        host = make<appkit::Window>(graphics::Rect{0, 0, 900, 700}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 900, 700}));
        host->makeKeyAndOrderFront();
    }

    void present(const Ref<appkit::WindowController>& controller) { present(controller->window()); }
    void present(const Ref<appkit::Window>& window) {
        // Cleared first, so that a second present in one test cannot pass on the answer of the
        // sheet before it.
        result.reset();
        sheet = window;
        host->beginSheet(sheet, [this](appkit::ModalResponse response) { result = response; });
        settle();
    }

    template <class T> Ref<T> viewIn(const std::string& identifier) {
        // A missing view and a view of another type both give null; the expectation records the
        // failure but the caller still gets the null back.
        auto view = std::dynamic_pointer_cast<T>(driver().view(sheet->contentView(), identifier));
        EXPECT_TRUE(view) << identifier;
        return view;
    }

    bool click(const char* action) {
        // Kept before settling, since the click may end the sheet.
        bool clicked = driver().clickControl(sheet, action);
        settle();
        return clicked;
    }

    static Ref<appkit::Button> touchButton(const quillet::DynamicTouchBar& touchBar,
                                           const std::string& title) {
        for (auto& button : touchBar.buttons())
            if (button->title() == title) return button;
        return nullptr;
    }

    Ref<appkit::Window> host;
    Ref<appkit::Window> sheet;
    std::optional<appkit::ModalResponse> result;
};

} // namespace filesheets_test
