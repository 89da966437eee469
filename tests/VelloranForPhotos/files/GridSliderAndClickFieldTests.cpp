/*
 * Checks three small views: a slider that reports zoom steps and drags as separate actions, a text
 * field that acts like a button, and a table cell with a selection mark. The fixture loads the
 * slider and the fields from an interface text with a SliderOwner as target, and the owner records
 * the actions in the order they come. Slider actions are recorded with the view's value, so the
 * tests also cover that the value is set before the action is sent. The cell is made in code and
 * needs none of the loaded views.
 */
#include <VelloranForPhotos/files/ClickTextField.h>
#include <VelloranForPhotos/files/FileSelectionTableCellView.h>
#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/files/GridSliderView.h>

#include <VelloranForPhotos/kit/KitRegistration.h>

#include <quillet/ui/AppKitHelpers.h>
#include <quillet/ui/TrackingSlider.h>

#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/StackView.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grid_slider_and_click_field_tests {

using foundation::make;
using foundation::Ref;
using namespace velloran;

namespace {

// The first click field names its action and target here, while idle has neither. Both are
// editable, so an ordinary text field would start editing on a click.
constexpr const char* smallFilesViewsInterface = R"({
  "format": 1,
  "objects": [
    { "class": "View", "id": "root", "frame": [0, 0, 400, 300], "subviews": [
      { "class": "GridSliderView", "id": "slider", "frame": [10, 10, 100, 24] },
      { "class": "ClickTextField", "id": "field", "frame": [10, 50, 200, 22], "stringValue": "Choose",
        "editable": true, "selectable": true, "action": "pressed:", "target": "owner" },
      { "class": "ClickTextField", "id": "idle", "frame": [10, 80, 200, 22], "editable": true } ] }
  ]
})";

// Writes down every action it gets, with the slider's value at that moment.
class SliderOwner : public foundation::Object {
    VL_OBJECT(SliderOwner, foundation::Object)
public:
    std::vector<std::string> received;
    Ref<GridSliderView> view;
    // The sender must be the GridSliderView itself, not the slider inside it. The value is read
    // while the action runs, so one set too late would show in the record. std::to_string() writes
    // six decimals and four characters are kept: 0.750000 becomes 0.75.
    void note(const std::string& name, const Ref<foundation::Object>& sender) {
        EXPECT_EQ(sender, view);
        received.push_back(name + " " + std::to_string(view->value()).substr(0, 4));
    }
    void clicked(const Ref<foundation::Object>& sender) { note("click", sender); }
    void started(const Ref<foundation::Object>& sender) { note("start", sender); }
    void continued(const Ref<foundation::Object>& sender) { note("continue", sender); }
    void stopped(const Ref<foundation::Object>& sender) { note("stop", sender); }
    // Takes any sender, because this action comes from the click field and not from the slider in
    // view.
    void pressed(const Ref<foundation::Object>&) { received.push_back("pressed"); }
    static void registerActions(foundation::ActionTable& table) {
        table.add("clicked:", &SliderOwner::clicked);
        table.add("started:", &SliderOwner::started);
        table.add("continued:", &SliderOwner::continued);
        table.add("stopped:", &SliderOwner::stopped);
        table.add("pressed:", &SliderOwner::pressed);
    }

protected:
    SliderOwner() = default;
};

class GridSliderAndClickFieldTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // The interface names its classes as text, so they are registered before it is loaded.
        registerKitClasses();
        registerFilesClasses();
        quillet::registerUIClasses();
        owner = make<SliderOwner>();
        contents = appkit::InterfaceLoader::loadString(smallFilesViewsInterface, "SmallFilesViews", owner);
        window = make<appkit::Window>(graphics::Rect{0, 0, 400, 300}, appkit::windowStyle::standard);
        window->setContentView(contents.object<appkit::View>("root"));
        window->makeKeyAndOrderFront();
        slider = contents.object<GridSliderView>("slider");
        ASSERT_TRUE(slider);
        // note() reads the value through this reference, so it is set before any action can
        // arrive.
        owner->view = slider;
        slider->setTarget(owner);
        slider->setClickAction("clicked:");
        slider->setSlideStartAction("started:");
        slider->setSlideContinueAction("continued:");
        slider->setSlideStopAction("stopped:");
    }
    void TearDown() override {
        owner->view = nullptr;
        UITest::TearDown();
    }

    Ref<SliderOwner> owner;
    appkit::InterfaceContents contents;
    Ref<appkit::Window> window;
    Ref<GridSliderView> slider;
};

} // namespace

TEST_F(GridSliderAndClickFieldTest, zoomStepsAddInFloatingPointAndStopAtTheEnds) {
    struct Case {
        double start;
        bool in;
        std::vector<double> values; // after each step; the last step changes nothing
    };
    // A step is 0.2, added to the last result: 0.5 gives 0.7, then 0.8999999999999999, and the
    // next sum passes 1 and is cut to 1.0. The comparisons are exact, so steps worked out another
    // way, such as rounded to tenths, would fail here.
    for (const auto& test : std::vector<Case>{{0.5, true, {0.7, 0.8999999999999999, 1.0, 1.0}},
                                              {0.5, false, {0.3, 0.09999999999999998, 0.0, 0.0}},
                                              {1.5, true, {1.0, 1.0}},
                                              {0.1, false, {0.0, 0.0}}}) {
        SCOPED_TRACE(std::to_string(test.start) + (test.in ? " in" : " out"));
        // The start of 1.5 lies past the end and is cut only by the next step, which changes the
        // value to 1.0 and therefore still sends an action.
        slider->setValue(test.start);
        EXPECT_EQ(slider->value(), test.start) << "a set value is kept as given";
        owner->received.clear();
        for (double expected : test.values) {
            if (test.in)
                slider->zoomIn(nullptr);
            else
                slider->zoomOut(nullptr);
            EXPECT_EQ(slider->value(), expected);
            EXPECT_EQ(slider->slider()->doubleValue(), std::min(expected, 1.0));
        }
        // Every step but the last changed the value and sent one action. From 1.5 going in, that
        // makes one action for two steps.
        EXPECT_EQ(owner->received.size(), test.values.size() - 1) << "no action once at the end";
    }
}

TEST_F(GridSliderAndClickFieldTest, aDragSendsTheActionOfEachPhaseWithTheValueAlreadySet) {
    slider->setValue(0.5);
    // The press reports the value from before the drag, each move sends its own value, and the
    // release repeats the last one, so two moves make four actions.
    ASSERT_TRUE(driver().dragSlider(slider->slider(), {0.6, 0.75}));
    EXPECT_EQ(owner->received,
              (std::vector<std::string>{"start 0.50", "continue 0.60", "continue 0.75", "stop 0.75"}));
    EXPECT_EQ(slider->value(), 0.75);

    // Without a start action the press sends nothing; the rest still goes.
    owner->received.clear();
    slider->setSlideStartAction({});
    ASSERT_TRUE(driver().dragSlider(slider->slider(), {0.2}));
    EXPECT_EQ(owner->received, (std::vector<std::string>{"continue 0.20", "stop 0.20"}));
}

TEST_F(GridSliderAndClickFieldTest, withoutAClickActionAStepSendsNothingAndAGoneTargetLeavesTheChain) {
    slider->setValue(0.5);
    slider->setClickAction({});
    slider->zoomIn(nullptr);
    EXPECT_EQ(slider->value(), 0.7);
    EXPECT_TRUE(owner->received.empty());

    // The responder chain reaches the application's delegate when the target is gone.
    auto other = make<SliderOwner>();
    // This owner needs the slider as well, because note() compares the sender with it and reads
    // its value.
    other->view = slider;
    appkit::Application::shared()->setDelegate(other);
    slider->setTarget(nullptr);
    slider->setClickAction("clicked:");
    // 0.7 less 0.2 is slightly under 0.5 in floating point; std::to_string() rounds it to
    // 0.500000, so the record reads 0.50.
    slider->zoomOut(nullptr);
    EXPECT_EQ(other->received, (std::vector<std::string>{"click 0.50"}));
    // The application object is shared, so the delegate is taken off before this owner goes.
    appkit::Application::shared()->setDelegate(nullptr);
    other->view = nullptr;
}

TEST_F(GridSliderAndClickFieldTest, theSliderSpansTheViewLessTwoPointsAndIsSetUpOnce) {
    EXPECT_EQ(slider->subviews().size(), 1u);
    EXPECT_EQ(slider->intrinsicContentSize(), (graphics::Size{60, 24}));
    slider->layoutSubtreeIfNeeded();
    // The view is 100 wide and 2 points stay free at each side, which gives x 2 and width 96.
    auto frame = slider->slider()->frame();
    EXPECT_DOUBLE_EQ(frame.origin.x, 2);
    EXPECT_DOUBLE_EQ(frame.size.width, 96);
    EXPECT_EQ(slider->slider()->controlSize(), appkit::ControlSize::mini);
    EXPECT_TRUE(slider->slider()->isContinuous());

    // Made in code instead of loaded, the view still gets exactly one inner slider, and both start
    // at 0.5.
    auto inCode = make<GridSliderView>(graphics::Rect{0, 0, 80, 24});
    EXPECT_EQ(inCode->subviews().size(), 1u);
    EXPECT_EQ(inCode->value(), 0.5);
    EXPECT_EQ(inCode->slider()->doubleValue(), 0.5);
}

TEST_F(GridSliderAndClickFieldTest, theSelectionCellMarksOnlyTheBooleanTrue) {
    auto cell = make<FileSelectionTableCellView>(graphics::Rect{0, 0, 40, 38});
    cell->addComponentsToView();
    EXPECT_EQ(cell->identifier(), "FileSelectionTableCellView");
    EXPECT_EQ(cell->stackView()->arrangedSubviews().back(), cell->selectionButton());
    EXPECT_FALSE(cell->selectionButton()->target());
    EXPECT_FALSE(cell->selectionButton()->action());

    auto marked = quillet::systemSymbolImage("checkmark.circle", 15, graphics::FontWeight::bold);
    auto unmarked = quillet::systemSymbolImage("circle", 15, graphics::FontWeight::bold);
    struct Case {
        std::string what;
        std::any value;
        bool marks;
    };
    // The value is a std::any and only a held bool counts: the int 1 and the text yes are not
    // converted.
    for (const auto& test : std::vector<Case>{{"true", true, true},
                                              {"false", false, false},
                                              {"none", std::any(), false},
                                              {"the number 1", 1, false},
                                              {"the text yes", std::string("yes"), false}}) {
        SCOPED_TRACE(test.what);
        cell->setObjectValue(test.value);
        EXPECT_EQ(cell->selectionButton()->image(), test.marks ? marked : unmarked);
    }
    // Marked first, because the last case left the circle empty and the reset would have nothing
    // to undo.
    cell->setObjectValue(true);
    cell->prepareForReuse();
    EXPECT_EQ(cell->selectionButton()->image(), unmarked) << "a reused cell shows the empty circle";
}

TEST_F(GridSliderAndClickFieldTest, theClickFieldSendsOnThePressAndNeverTakesTheFocus) {
    auto field = contents.object<ClickTextField>("field");
    ASSERT_TRUE(field);
    // A press alone, inside the field's frame of (10, 50, 200, 22) and with no release: the action
    // has already been sent.
    field->mouseDown(appkit::Event::mouse(appkit::EventType::leftMouseDown, {15, 55}, 0, 1));
    EXPECT_EQ(owner->received, (std::vector<std::string>{"pressed"}));
    ASSERT_TRUE(driver().click(field));
    EXPECT_EQ(owner->received.size(), 2u) << "one action a click, none on the release";
    EXPECT_NE(window->firstResponder(), field);
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(window->makeFirstResponder(field));

    auto idle = contents.object<ClickTextField>("idle");
    ASSERT_TRUE(driver().click(idle));
    // Without an action a click on idle records nothing, and it neither starts editing nor beeps.
    EXPECT_EQ(owner->received.size(), 2u);
    EXPECT_FALSE(idle->isEditing());
    EXPECT_EQ(appkit::Application::shared()->beepCount(), 0);
}

} // namespace grid_slider_and_click_field_tests
