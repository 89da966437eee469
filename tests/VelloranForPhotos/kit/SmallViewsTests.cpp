/*
 * Checks the kit's small views: the placeholder text view, the progress indicator and the three
 * background pieces. The fixture registers the kit's classes, loads one of each from an interface
 * text and shows them in a window, where the tests look them up by id. Several tests also make the
 * same class in code, because loading from an interface can leave a view set up differently from
 * plain construction.
 */
#include <VelloranForPhotos/kit/BackgroundButton.h>
#include <VelloranForPhotos/kit/BackgroundControlColor.h>
#include <VelloranForPhotos/kit/BackgroundImageView.h>
#include <VelloranForPhotos/kit/FixedProgressIndicator.h>
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <testkit/UITest.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <string>

namespace small_views_tests {

using foundation::make;
using foundation::Ref;
using namespace velloran;

namespace {

// One of each small view, as an interface file describes them.
constexpr const char* smallViewsInterface = R"({
  "format": 1,
  "objects": [
    { "class": "View", "id": "root", "frame": [0, 0, 400, 300], "subviews": [
      { "class": "PlaceholderTextView", "id": "text", "frame": [10, 200, 380, 80] },
      { "class": "PlaceholderTextView", "id": "describedText", "frame": [10, 100, 380, 80],
        "placeholderString": "Description" },
      { "class": "FixedProgressIndicator", "id": "progress", "frame": [10, 70, 200, 20] },
      { "class": "BackgroundImageView", "id": "image", "frame": [10, 10, 50, 50], "editable": true },
      { "class": "BackgroundButton", "id": "button", "frame": [70, 10, 80, 28], "title": "Drag here",
        "action": "pressed:", "target": "owner", "registeredDraggedTypes": ["public.file-url"] },
      { "class": "BackgroundControlColor", "id": "fill", "frame": [160, 10, 40, 30] } ] }
  ]
})";

// Stands in for the file's "owner", the target of the button's action, and counts how often that
// action arrives.
class Owner : public foundation::Object {
    VL_OBJECT(Owner, foundation::Object)
public:
    int presses{0};
    void pressed(const Ref<foundation::Object>&) { ++presses; }
    static void registerActions(foundation::ActionTable& table) { table.add("pressed:", &Owner::pressed); }

protected:
    Owner() = default;
};

class SmallViewsTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // Has to come before loading: the interface text names the kit's classes, and the loader
        // can build them only once they are registered.
        registerKitClasses();
        owner = make<Owner>();
        // Passing the owner here is what connects the button's "target": "owner" to the object
        // whose presses are counted.
        contents = appkit::InterfaceLoader::loadString(smallViewsInterface, "SmallViews", owner);
        window = make<appkit::Window>(graphics::Rect{0, 0, 400, 300}, appkit::windowStyle::standard);
        window->setContentView(contents.object<appkit::View>("root"));
        window->makeKeyAndOrderFront();
    }

    Ref<Owner> owner;
    // Gives access to the loaded objects by the ids in the interface text.
    appkit::InterfaceContents contents;
    Ref<appkit::Window> window;
};

} // namespace

TEST_F(SmallViewsTest, thePlaceholderReadsBackAsItWasWritten) {
    auto text = contents.object<PlaceholderTextView>("text");
    ASSERT_NE(text, nullptr);
    // No placeholder is nullopt, which is not the same as an empty string.
    EXPECT_EQ(text->placeholderString(), std::nullopt) << "a new view has no placeholder";
    EXPECT_FALSE(text->showsPlaceholder());

    text->setPlaceholderString("Notes");
    EXPECT_EQ(text->placeholderString(), "Notes");
    ASSERT_TRUE(text->placeholderAttributedString());
    // Setting a plain string builds an attributed one with the placeholder colour but no font, so
    // the text view's own font applies.
    auto attributes = text->placeholderAttributedString()->attributes(0);
    EXPECT_EQ(attributes.foregroundColor, graphics::Color::tertiaryLabelColor());
    EXPECT_EQ(attributes.font, std::nullopt) << "the view's own font shows it";
    EXPECT_TRUE(text->showsPlaceholder());
    // Typed text hides the placeholder without removing it.
    text->setString("typed");
    EXPECT_FALSE(text->showsPlaceholder());

    // Both setters write the same placeholder: text set as an attributed string reads back through
    // the plain getter, and clearing the plain one below clears the attributed one too.
    text->setPlaceholderAttributedString(graphics::AttributedString("Direct"));
    EXPECT_EQ(text->placeholderString(), "Direct");
    text->setPlaceholderString(std::nullopt);
    EXPECT_EQ(text->placeholderString(), std::nullopt);
    EXPECT_EQ(text->placeholderAttributedString(), std::nullopt);

    // This one got its placeholder from the "placeholderString" key in the interface text.
    EXPECT_EQ(contents.object<PlaceholderTextView>("describedText")->placeholderString(), "Description");
    EXPECT_EQ(make<PlaceholderTextView>()->placeholderString(), std::nullopt);
}

// The layer is asked for on the loading path alone, so an indicator made in code has none.
// Vibrancy is off in both.
TEST_F(SmallViewsTest, theProgressIndicatorIsLayerBackedOnlyWhenAnInterfaceFileMadeIt) {
    auto fromFile = contents.object<FixedProgressIndicator>("progress");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->wantsLayer());
    EXPECT_FALSE(fromFile->allowsVibrancy());
    auto inCode = make<FixedProgressIndicator>();
    EXPECT_FALSE(inCode->wantsLayer());
    EXPECT_FALSE(inCode->allowsVibrancy());
}

TEST_F(SmallViewsTest, backgroundPiecesTakeNoDropsAndMoveTheWindow) {
    auto image = contents.object<BackgroundImageView>("image");
    auto button = contents.object<BackgroundButton>("button");
    ASSERT_TRUE(image && button);
    // The file made the image editable and gave the button a file type: both still refuse drops.
    EXPECT_TRUE(image->registeredDraggedTypes().empty());
    EXPECT_TRUE(button->registeredDraggedTypes().empty());
    EXPECT_TRUE(image->mouseDownCanMoveWindow());
    EXPECT_TRUE(button->mouseDownCanMoveWindow());
    // An image view made in code takes no drops either, so this does not depend on the loader.
    EXPECT_TRUE(make<BackgroundImageView>()->registeredDraggedTypes().empty());
}

TEST_F(SmallViewsTest, aClickOnTheBackgroundButtonSendsNothing) {
    auto button = contents.object<BackgroundButton>("button");
    // The click is delivered, and the interface text gave the button both an action and a target,
    // so a count of 0 shows that the button itself holds the action back.
    ASSERT_TRUE(driver().click(button));
    EXPECT_EQ(owner->presses, 0);
    auto inCode = make<BackgroundButton>();
    // An empty mask means that no kind of event sends the action; here it holds for a button made
    // in code.
    EXPECT_EQ(inCode->sendActionMask(), 0u);
}

TEST_F(SmallViewsTest, theControlColourFillsTheWholeBounds) {
    auto fill = contents.object<BackgroundControlColor>("fill");
    graphics::RecordingContext context;
    // Asks for a 2 by 2 piece only. The view must still record one fill over its whole bounds, not
    // over the piece it was asked to redraw.
    fill->draw(context, graphics::Rect{5, 5, 2, 2});
    auto items = context.items(graphics::DisplayItem::Kind::fill);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rect, fill->bounds());
    EXPECT_EQ(items[0].color, graphics::Color::controlBackgroundColor());
}

} // namespace small_views_tests
