#include <screen/AccessibleFamilies.h>

#include "platform/appkit/AppKitFixture.h"

#include <appkit/Box.h>
#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/DatePicker.h>
#include <appkit/ImageView.h>
#include <appkit/OutlineView.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/ScrollView.h>
#include <appkit/Scroller.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/Slider.h>
#include <appkit/Stepper.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/TitlebarView.h>
#include <appkit/TokenField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace accessible_families_tests {

using foundation::make;
using foundation::Ref;
using graphics::Rect;

namespace {

// A control of the system's own, which no family names: it reads as the class it derives from.
class TileButton : public appkit::Button {
    VL_OBJECT(TileButton, appkit::Button)
protected:
    using Button::Button;
};

// A button that says it is a picture (as a thumbnail that opens Quick Look might).
class PictureButton : public appkit::Button {
    VL_OBJECT(PictureButton, appkit::Button)
public:
    appkit::AccessibilityRole accessibilityRole() const override { return appkit::AccessibilityRole::image; }

protected:
    using Button::Button;
};

// A view that draws its own text and says what it shows, as the map says its region.
class RegionView : public appkit::View {
    VL_OBJECT(RegionView, appkit::View)
public:
    std::string accessibilityValueDescription() const override { return "Oslo"; }

protected:
    using View::View;
};

struct FamilyCase {
    const char* what;
    std::function<Ref<appkit::View>()> view;
    // Empty: the view has no family; it is a plain one that only lays others out.
    std::string family;
};

} // namespace

using AccessibleFamilyChoice = AppKitTest;

TEST_F(AccessibleFamilyChoice, aViewReadsAsItsOwnRoleElseAsTheNearestClassUpItsChainWithAFamily) {
    // A screen reader hears each control as what it is: a pop-up button as a pop-up, not as the button
    // it also is; a view that says it is a picture as a picture, whatever its class; a view another one
    // speaks for, or one that only lays others out, as nothing of its own.
    auto window = make<appkit::Window>(Rect(0, 0, 300, 200), appkit::windowStyle::titled);
    const FamilyCase cases[] = {
        {"a button", [] { return appkit::Button::withTitle("OK", nullptr, {}); }, "button"},
        {"a check box", [] { return appkit::Button::checkbox("Recursive", nullptr, {}); }, "button"},
        {"a pop-up button, which is a button too",
         [] { return make<appkit::PopUpButton>(Rect(0, 0, 80, 20), false); }, "pop-up button"},
        {"a button of the system's own class", [] { return make<TileButton>(); }, "button"},
        {"a button that says it is a picture", [] { return make<PictureButton>(); }, "image"},
        {"a label", [] { return appkit::TextField::labelWithString("Size"); }, "text"},
        {"a search field", [] { return make<appkit::SearchField>(Rect(0, 0, 80, 20)); }, "text"},
        {"a token field", [] { return make<appkit::TokenField>(); }, "text"},
        {"a text view", [] { return make<appkit::TextView>(Rect(0, 0, 80, 40)); }, "text"},
        {"the field editor",
         [] {
             auto editor = make<appkit::TextView>(Rect(0, 0, 80, 20));
             editor->setFieldEditor(true);
             return editor;
         },
         "spoken for by its field"},
        {"a date picker", [] { return make<appkit::DatePicker>(Rect(0, 0, 80, 20)); }, "text"},
        {"a slider", [] { return make<appkit::Slider>(); }, "range"},
        {"a stepper", [] { return make<appkit::Stepper>(Rect(0, 0, 20, 20)); }, "range"},
        {"a progress bar", [] { return make<appkit::ProgressIndicator>(Rect(0, 0, 80, 20)); }, "range"},
        {"a scroll bar", [] { return make<appkit::Scroller>(); }, "range"},
        {"an image view", [] { return make<appkit::ImageView>(Rect(0, 0, 40, 40)); }, "image"},
        {"a segmented control", [] { return make<appkit::SegmentedControl>(Rect(0, 0, 80, 20)); },
         "segmented control"},
        {"a table", [] { return make<appkit::TableView>(Rect(0, 0, 80, 80)); }, "table"},
        {"an outline, which is a table", [] { return make<appkit::OutlineView>(Rect(0, 0, 80, 80)); },
         "table"},
        {"a table's header", [] { return make<appkit::TableHeaderView>(Rect(0, 0, 80, 20)); },
         "spoken for by its table"},
        {"a grid", [] { return make<appkit::CollectionView>(Rect(0, 0, 80, 80)); }, "collection"},
        {"the title area", [&window] { return make<appkit::TitlebarView>(window); }, "tool bar"},
        {"a scroll view", [] { return make<appkit::ScrollView>(Rect(0, 0, 80, 80)); }, "scroll pane"},
        {"a titled box",
         [] {
             auto box = make<appkit::Box>();
             box->setTitle("Options");
             return box;
         },
         "panel"},
        {"an untitled box that names itself",
         [] {
             auto box = make<appkit::Box>();
             box->setAccessibilityLabel("Preview");
             return box;
         },
         "label"},
        {"an untitled box", [] { return make<appkit::Box>(); }, ""},
        {"a view that names itself",
         [] {
             auto view = make<appkit::View>(Rect(0, 0, 80, 80));
             view->setAccessibilityLabel("Histogram");
             return view;
         },
         "label"},
        {"a view that says what it shows", [] { return make<RegionView>(); }, "label"},
        {"a plain view", [] { return make<appkit::View>(Rect(0, 0, 80, 80)); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* family = screen::AccessibleFamilies::familyFor(*c.view());
        EXPECT_EQ(family ? std::string(family->name) : std::string(), c.family);
    }
}

} // namespace accessible_families_tests
