/*
 * Checks how a control gets a name from the label a person sees near it, and how a view is read as
 * the joined texts of its contents. Most of the naming rules are geometric, so a table of cases
 * places labels and fields around one fixed control and compares the name found. Further tests
 * cover labels inside grids and pictures, a control outside any window, and the reading of a whole
 * row. Frames are in coordinates that run upwards, so a label above the control has the larger y.
 */
#include <screen/AccessibleLabels.h>

#include "platform/appkit/AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/PopUpButton.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace accessible_labels_tests {

using foundation::make;
using foundation::Ref;
using graphics::Rect;

namespace {

// A view that reads as one picture, as the player and the map do.
class PictureView : public appkit::View {
    VL_OBJECT(PictureView, appkit::View)
public:
    appkit::AccessibilityRole accessibilityRole() const override { return appkit::AccessibilityRole::image; }

protected:
    using View::View;
};

// The three differ in whether they may name a control: only a visible label can. The hidden label
// and the editable field are there to be passed over.
enum class Kind { label, hiddenLabel, field };

// One view to put near the control. The frame is in the coordinates of the view it is added to,
// which in the case table fills the window's content.
struct Placed {
    Kind kind;
    std::string text;
    Rect frame;
};

// An empty name means that no label may be found, which is the expected result for the cases just
// past a limit.
struct LabelCase {
    const char* what;
    std::vector<Placed> around;
    std::string name;
};

// Builds the view without adding it anywhere, so the caller decides which parent it goes into and
// in what order.
Ref<appkit::TextField> placed(const Placed& what) {
    auto field = what.kind == Kind::field ? appkit::TextField::textFieldWithString(what.text)
                                          : appkit::TextField::labelWithString(what.text);
    field->setFrame(what.frame);
    field->setHidden(what.kind == Kind::hiddenLabel);
    return field;
}

} // namespace

// Gives each test a window with an empty content view. The control that addControl adds has the
// same frame each time and no text of its own, so the result depends on what is placed around it.
class LabelBeside : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        window = make<appkit::Window>(Rect(0, 0, 600, 300), appkit::windowStyle::titled);
        content = make<appkit::View>(Rect(0, 0, 600, 300));
        window->setContentView(content);
    }
    void TearDown() override {
        // The window is closed while the base fixture is still set up, in the reverse order of
        // SetUp.
        window->close();
        AppKitTest::TearDown();
    }
    // The field being named: 300-400 across, 100-120 up (the base coordinates run up).
    Ref<appkit::TextField> addControl(const Ref<appkit::View>& to) {
        auto control = appkit::TextField::textFieldWithString("");
        control->setFrame({300, 100, 100, 20});
        to->addSubview(control);
        return control;
    }

    Ref<appkit::Window> window;
    Ref<appkit::View> content;
};

// The limits come in pairs, one on each side. The control's left edge is at 300: a label ending at
// 304 is still beside it and one ending at 305 is not, while a gap of 300 - 61 = 239 is near
// enough and 240 is too far. On its line, a label's middle may lie at the control's bottom edge,
// 90 + 10 = 100, but not at 99. Above, the top edge is at 120, so a label starting at 116 or 147
// counts and one starting at 148 does not.
TEST_F(LabelBeside, namesAControlByTheNearestLabelOnItsLineElseJustAboveIt) {
    // A screen reader reads a field by the label a person sees beside it: on its left on the same line,
    // else just above it in its column.
    const LabelCase cases[] = {
        {"the label on its left, without its colon", {{Kind::label, "Title:", {200, 100, 90, 20}}}, "Title"},
        {"spaces before the colon go too", {{Kind::label, "Name : ", {200, 100, 90, 20}}}, "Name"},
        {"a label in another language",
         {{Kind::label,
           "Gr\xC3\xB6\xC3\x9F"
           "e:",
           {200, 100, 90, 20}}},
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"the nearer of two on its left",
         {{Kind::label, "Far", {100, 100, 40, 20}}, {Kind::label, "Near", {220, 100, 60, 20}}},
         "Near"},
        {"one that runs into it by a layout's slack", {{Kind::label, "Slack", {200, 100, 104, 20}}}, "Slack"},
        {"one that runs into it further is not beside it", {{Kind::label, "Over", {200, 100, 105, 20}}}, ""},
        {"one 239 points to its left", {{Kind::label, "Wide", {1, 100, 60, 20}}}, "Wide"},
        {"one 240 points to its left is too far", {{Kind::label, "Wide", {0, 100, 60, 20}}}, ""},
        {"one whose middle is at its bottom edge", {{Kind::label, "Low", {220, 90, 60, 20}}}, "Low"},
        {"one whose middle is just below it", {{Kind::label, "Low", {220, 89, 60, 20}}}, ""},
        {"one just above it in its column", {{Kind::label, "Above", {300, 124, 80, 16}}}, "Above"},
        {"one above that runs into its top by the slack",
         {{Kind::label, "Above", {300, 116, 80, 16}}},
         "Above"},
        {"one 27 points above it", {{Kind::label, "Above", {300, 147, 80, 16}}}, "Above"},
        {"one 28 points above it is too far", {{Kind::label, "Above", {300, 148, 80, 16}}}, ""},
        {"one above in the next column", {{Kind::label, "Beside", {410, 124, 80, 16}}}, ""},
        {"the nearer of two above it",
         {{Kind::label, "Higher", {300, 140, 80, 16}}, {Kind::label, "Lower", {300, 124, 80, 16}}},
         "Lower"},
        {"the one on its left before the one above",
         {{Kind::label, "Above", {300, 124, 80, 16}}, {Kind::label, "Left", {200, 100, 90, 20}}},
         "Left"},
        {"a label with another field between them names that field",
         {{Kind::label, "From:", {200, 100, 40, 20}}, {Kind::field, "", {245, 100, 50, 20}}},
         ""},
        {"a separator between fields names nothing", {{Kind::label, ":", {280, 100, 10, 20}}}, ""},
        {"a hidden label names nothing", {{Kind::hiddenLabel, "Hidden", {200, 100, 90, 20}}}, ""},
        {"an editable field is no label", {{Kind::field, "Typed", {200, 100, 90, 20}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own area, removed again at the end, so that labels from one case
        // cannot name the control of the next. The area starts at 0, 0, which keeps the case
        // frames equal to window positions.
        auto area = make<appkit::View>(Rect(0, 0, 600, 300));
        content->addSubview(area);
        for (const auto& what : c.around)
            area->addSubview(placed(what));
        auto control = addControl(area);
        EXPECT_EQ(screen::labelBeside(*control), c.name);
        area->removeFromSuperview();
    }
}

// Both texts sit where an ordinary label would be taken. The grid's item ends at 290, 10 points
// left of the control and on its line, and the picture's text starts at 124, 4 points above it.
// Only the views around them rule them out.
TEST_F(LabelBeside, takesNoLabelFromInsideACollectionOrAPictureThatTheControlIsOutside) {
    // The texts of a grid name its items, and those of a view that reads as one picture (a player's
    // times) are part of it: neither names the field beside them.
    auto grid = make<appkit::CollectionView>(Rect(200, 100, 90, 20));
    grid->addSubview(placed({Kind::label, "Item", {0, 0, 90, 20}}));
    content->addSubview(grid);
    auto picture = make<PictureView>(Rect(300, 124, 100, 40));
    picture->addSubview(placed({Kind::label, "0:42", {0, 0, 100, 16}}));
    content->addSubview(picture);
    auto control = addControl(content);
    EXPECT_EQ(screen::labelBeside(*control), "");

    // Inside the picture its own labels name its controls.
    auto scrubber = appkit::TextField::textFieldWithString("");
    // In the picture's coordinates the scrubber starts at 40 and the "Time" label ends at 36, so
    // the label is 4 points to its left on the same line.
    scrubber->setFrame({40, 20, 60, 20});
    picture->addSubview(scrubber);
    picture->addSubview(placed({Kind::label, "Time", {0, 20, 36, 20}}));
    EXPECT_EQ(screen::labelBeside(*scrubber), "Time");
}

TEST_F(LabelBeside, isEmptyForAControlInNoWindow) {
    // The field has neither a superview nor a window, so there is nothing around it to search, and
    // the call has to return an empty name.
    auto alone = appkit::TextField::textFieldWithString("");
    EXPECT_EQ(screen::labelBeside(*alone), "");
}

TEST_F(LabelBeside, aViewReadsAsTheTextsOfWhatItShowsJoinedInOrder) {
    // A table's row or a grid's item reads as everything a person sees in it, hidden parts left out, and
    // a part that names itself by that name alone.
    auto row = make<appkit::View>(Rect(0, 0, 400, 20));
    row->addSubview(appkit::TextField::labelWithString("Size"));
    auto hidden = appkit::TextField::labelWithString("Secret");
    hidden->setHidden(true);
    row->addSubview(hidden);
    row->addSubview(appkit::Button::withTitle("Apply", nullptr, {}));
    auto choice = make<appkit::PopUpButton>(Rect(0, 0, 80, 20), false);
    choice->addItems({"Small", "Large"});
    // A pop-up button reads as its selected item alone, so index 1 gives "Large" and "Small" is
    // not heard.
    choice->selectItemAt(1);
    row->addSubview(choice);
    auto map = make<appkit::View>(Rect(0, 0, 40, 20));
    // The view's own name replaces the texts inside it; otherwise "Oslo" would follow as a part of
    // its own.
    map->setAccessibilityLabel("Map of Oslo");
    map->addSubview(appkit::TextField::labelWithString("Oslo"));
    row->addSubview(map);
    // A view with nothing to read adds neither a text nor a separator, so the result does not end
    // in a comma.
    auto empty = make<appkit::View>(Rect(0, 0, 40, 20));
    row->addSubview(empty);
    EXPECT_EQ(screen::textsWithin(*row), "Size, Apply, Large, Map of Oslo");
}

} // namespace accessible_labels_tests
