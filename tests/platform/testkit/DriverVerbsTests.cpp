/*
 * Drives real controls through the driver's mouse, keyboard and file-drop verbs and checks both
 * the change in the control and the verb's own true or false answer. The fixture opens a key
 * window with an empty content view, and add() places the controls a test needs in it. FileTarget
 * stands in for an application's drop view, so accepted and refused drops can be told apart by
 * what it recorded. While a sheet is attached the verbs must report a test failure, which the
 * sheet test catches and matches by its text.
 */
#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/DraggingInfo.h>
#include <appkit/Pasteboard.h>
#include <appkit/Stepper.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace driver_verbs_tests {

using namespace appkit;
using foundation::make;

namespace {

// A drop target that takes image files only, and remembers what was dropped.
class FileTarget : public View, public DraggingDestination {
    VL_OBJECT(FileTarget, View)
public:
    std::vector<std::string> dropped;
    // One file that is not a "jpg" refuses the whole drag, since the loop returns none at the
    // first mismatch. The comparison is exact, so "JPG" would be refused too.
    DragOperation draggingEntered(DraggingInfo& info) override {
        for (const auto& url : info.draggingPasteboard()->fileURLs())
            if (url.pathExtension() != "jpg") return DragOperation::none;
        return DragOperation::copy;
    }
    // Appends without clearing, so paths from several drops add up in the order they came.
    bool performDragOperation(DraggingInfo& info) override {
        for (const auto& url : info.draggingPasteboard()->fileURLs())
            dropped.push_back(url.path());
        return true;
    }

protected:
    FileTarget() = default;
    void didInit() override {
        View::didInit();
        registerForDraggedTypes({PasteboardTypes::fileURL});
    }
};

class DriverVerbsTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        window = make<Window>(graphics::Rect{0, 0, 300, 200}, windowStyle::standard);
        window->setContentView(make<View>(graphics::Rect{0, 0, 300, 200}));
        window->makeKeyAndOrderFront();
    }
    // The view is made without a frame and then given one in the content view's coordinates. SetUp
    // must have run, because the content view is taken from window.
    template <class T> Ref<T> add(graphics::Rect frame) {
        auto view = make<T>();
        view->setFrame(frame);
        window->contentView()->addSubview(view);
        return view;
    }

    Ref<Window> window;
};

} // namespace

TEST_F(DriverVerbsTest, stepUpAndDownClickTheStepperArrows) {
    auto stepper = add<Stepper>({10, 10, 19, 28});
    stepper->setMaxValue(10);
    // Starting at 5 under a maximum of 10 leaves room for both steps up: 5, 6, 7, then one down
    // gives the expected 6.
    stepper->setDoubleValue(5);
    ASSERT_TRUE(driver().stepUp(stepper));
    ASSERT_TRUE(driver().stepUp(stepper));
    ASSERT_TRUE(driver().stepDown(stepper));
    EXPECT_EQ(stepper->doubleValue(), 6);
}

TEST_F(DriverVerbsTest, filesDroppedOnAViewArriveWhenItTakesThem) {
    auto target = add<FileTarget>({10, 10, 200, 100});
    EXPECT_TRUE(driver().dropFiles({"/photos/a.jpg", "/photos/b.jpg"}, target));
    EXPECT_EQ(target->dropped, (std::vector<std::string>{"/photos/a.jpg", "/photos/b.jpg"}));
    // A view that refuses the files answers false: a refusal, not a failure of the test.
    EXPECT_FALSE(driver().dropFiles({"/photos/notes.txt"}, target));
    // Still the two paths of the first drop: the refused one never got as far as
    // performDragOperation.
    EXPECT_EQ(target->dropped.size(), 2u);
    // A bare View has not registered for file URLs, so even a jpg is turned away, by another route
    // than FileTarget's extension check.
    auto plain = add<View>({10, 120, 50, 50});
    EXPECT_FALSE(driver().dropFiles({"/photos/a.jpg"}, plain));
}

TEST_F(DriverVerbsTest, aWindowShowingASheetIsOutOfTheUsersReach) {
    auto button = add<Button>({10, 10, 80, 24});
    // A switch button keeps its state after a click, so state() shows whether a click got through.
    button->setButtonType(ButtonType::switchButton);
    auto stepper = add<Stepper>({100, 10, 19, 28});
    auto sheet = make<Window>(graphics::Rect{0, 0, 200, 100}, windowStyle::titled);
    window->beginSheet(sheet);
    // EXPECT_NONFATAL_FAILURE runs its statement inside a static function of a local class, which
    // can reach neither this nor automatic locals. The fixture and the controls are therefore
    // passed through statics.
    static DriverVerbsTest* test;
    test = this;
    static Ref<Button> behind;
    static Ref<Stepper> arrows;
    behind = button;
    arrows = stepper;
    EXPECT_NONFATAL_FAILURE(test->driver().click(behind), "shows a sheet");
    EXPECT_NONFATAL_FAILURE(test->driver().stepUp(arrows), "shows a sheet");
    EXPECT_NONFATAL_FAILURE(test->driver().pressReturn(test->window), "shows a sheet");
    EXPECT_EQ(button->state(), ControlStateValue::off);
    // The statics outlive the test, so they are cleared here; otherwise they would hold the button
    // and the stepper until the program exits.
    behind = nullptr;
    arrows = nullptr;
    window->endSheet(sheet, modalResponseCancel);
    EXPECT_TRUE(driver().click(button));
    EXPECT_EQ(button->state(), ControlStateValue::on);
}

TEST_F(DriverVerbsTest, theMouseSelectsTextByClicksAndDrags) {
    // A click places the caret, a double click takes the word, a triple click the line, a drag the
    // characters it passes, either way, and Shift-click extends from where the selection began.
    auto field = add<TextField>({10, 10, 260, 24});
    // The offsets below count from this text: "one" starts at 0, "two" at 4, "three" at 8, and the
    // length is 13.
    field->setStringValue("one two three");
    struct Step {
        const char* what;
        std::function<bool()> act;
        foundation::Range selection;
    };
    // The order matters, as each step starts from the selection the last one left. The first drag
    // begins at 4, so the Shift-click at 2 keeps 4 as its fixed end and selects {2, 2}. Dragging
    // from 9 back to 4 gives {4, 5}, with the location at the lower end.
    const Step steps[] = {
        {"click", [&] { return driver().clickText(field, 4); }, {4, 0}},
        {"double click", [&] { return driver().clickText(field, 5, 2); }, {4, 3}},
        {"triple click", [&] { return driver().clickText(field, 5, 3); }, {0, 13}},
        {"drag", [&] { return driver().dragText(field, 4, 13); }, {4, 9}},
        {"shift-click", [&] { return driver().clickText(field, 2, 1, modifier::shift); }, {2, 2}},
        {"drag back", [&] { return driver().dragText(field, 9, 4); }, {4, 5}},
    };
    for (const auto& step : steps) {
        // A verb that fails stops the loop, because later steps would start from the wrong
        // selection.
        ASSERT_TRUE(step.act()) << step.what;
        auto selection = field->currentEditor()->selectedRange();
        EXPECT_EQ(selection, step.selection)
            << step.what << ": " << selection.location << "+" << selection.length;
    }
    EXPECT_EQ(field->stringValue(), "one two three");
}

TEST_F(DriverVerbsTest, typingKeyByKeyGivesWhatTypingAtOnceGives) {
    auto keys = add<TextField>({10, 10, 200, 24});
    auto once = add<TextField>({10, 50, 200, 24});
    // Text already in the field shows that typing key by key replaces it: the final value has no
    // "old" in it.
    keys->setStringValue("old");
    // The two escaped bytes are one character in UTF-8, so sending the string byte by byte would
    // not give the same text.
    ASSERT_TRUE(driver().typeKeys(keys, "h\xC3\xA9llo"));
    EXPECT_TRUE(keys->isEditing()) << "no Return, no leaving: the field is still being typed in";
    ASSERT_TRUE(driver().type(once, "h\xC3\xA9llo"));
    EXPECT_FALSE(once->isEditing());
    EXPECT_EQ(keys->stringValue(), once->stringValue());
    EXPECT_EQ(keys->stringValue(), "h\xC3\xA9llo");
}

} // namespace driver_verbs_tests
