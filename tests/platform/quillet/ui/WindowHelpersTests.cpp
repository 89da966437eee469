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

class CountingController : public appkit::WindowController {
    VL_OBJECT(CountingController, appkit::WindowController)
public:
    int loads{0};

protected:
    CountingController() = default;
    void loadWindow() override {
        ++loads;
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
