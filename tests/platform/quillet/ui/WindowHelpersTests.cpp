/*
 * Checks the window helpers that end editing, load a controller's window and close a window with a
 * code, together with the window's own endEditing. The editing tests type into a field and leave
 * the editor open, so that ending the edit is what the call under test has to do. Whether editing
 * has ended is read from the shared field editor, which then has no client.
 */
#include <quillet/ui/WindowHelpers.h>

#include <testkit/UITest.h>

#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <gtest/gtest.h>

using foundation::make;
using foundation::Ref;

namespace {

class WindowHelpersTest : public testkit::UITest {};

// Counts how often its window is loaded, so that a second, needless load would show.
class CountingController : public appkit::WindowController {
    VL_OBJECT(CountingController, appkit::WindowController)
public:
    int loads{0};

protected:
    CountingController() = default;
    void loadWindow() override {
        ++loads;
        // Setting the window here is what makes the controller count as loaded, so the second
        // forceLoadIfNeeded finds nothing to do.
        setWindow(make<appkit::Window>(graphics::Rect{0, 0, 100, 100}, appkit::windowStyle::titled));
    }
};

} // namespace

TEST_F(WindowHelpersTest, forcingTheEndOfEditingCommitsWhatWasTyped) {
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 300, 100}, appkit::windowStyle::standard);
    window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 100}));
    auto field = make<appkit::TextField>(graphics::Rect{10, 40, 280, 24});
    field->setEditable(true);
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    // With keepEditing the driver leaves the field in the middle of an edit. Otherwise there would
    // be no edit left for forceEndEditing to end.
    ASSERT_TRUE(driver().type(field, "Paris", testkit::Driver::Editing::keepEditing));
    quillet::forceEndEditing(*window);
    EXPECT_EQ(field->stringValue(), "Paris");
    EXPECT_EQ(window->fieldEditor(false, nullptr)->fieldEditorClient(), nullptr) << "editing has ended";
    quillet::forceEndEditing(*window); // nothing being edited: harmless
    EXPECT_EQ(field->stringValue(), "Paris");
}

TEST_F(WindowHelpersTest, loadingIfNeededLoadsOnce) {
    auto controller = make<CountingController>();
    quillet::forceLoadIfNeeded(*controller);
    quillet::forceLoadIfNeeded(*controller);
    EXPECT_EQ(controller->loads, 1);
    EXPECT_TRUE(controller->isWindowLoaded());
}

TEST_F(WindowHelpersTest, closingWithACodeEndsASheetWithItAndClosesAnyOtherWindow) {
    auto parent = make<appkit::Window>(graphics::Rect{0, 0, 400, 300}, appkit::windowStyle::standard);
    auto sheet = make<appkit::Window>(graphics::Rect{0, 0, 200, 100}, appkit::windowStyle::titled);
    parent->makeKeyAndOrderFront();
    std::vector<appkit::ModalResponse> answers;
    parent->beginSheet(sheet, [&](appkit::ModalResponse code) { answers.push_back(code); });
    // The window is attached as a sheet, so closing it ends the sheet on its parent, and the code
    // 1 reaches the completion handler exactly once.
    quillet::close(*sheet, 1);
    EXPECT_EQ(answers, (std::vector<appkit::ModalResponse>{1}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(parent->attachedSheet());

    // By now the parent has no sheet and is not one itself, so it simply closes. The sheet has to
    // go first for this to test the plain case.
    quillet::close(*parent, 0);
    EXPECT_FALSE(parent->isVisible());
}

TEST_F(WindowHelpersTest, endingEditingCommitsTheFieldAndSaysItCould) {
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 300, 100}, appkit::windowStyle::standard);
    window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 100}));
    auto field = make<appkit::TextField>(graphics::Rect{10, 40, 280, 24});
    field->setEditable(true);
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    // True means that no edit stands in the way, so a window with nothing being edited answers
    // true as well.
    EXPECT_TRUE(window->endEditing()) << "nothing is being edited";
    ASSERT_TRUE(driver().type(field, "Rome", testkit::Driver::Editing::keepEditing));
    EXPECT_TRUE(window->endEditing());
    EXPECT_EQ(field->stringValue(), "Rome");
    // The text alone could match while the editor was still attached, so the missing client is
    // what shows that the edit is over.
    EXPECT_EQ(window->fieldEditor(false, nullptr)->fieldEditorClient(), nullptr);
}
