/*
 * Shows the progress overlay over a window holding a button and a table, and checks that it blocks
 * input, restores focus and keeps its panel within the line limits. The fixture builds the window
 * and an overlay that is not yet in it; show() adds it to the content view and hide() takes it out
 * of use. Clicks go through the application as mouse events, so whichever view is on top receives
 * them, and the Clicks counter tells whether the button did. The drawing test uses a recording
 * context and compares panel heights instead of pixels.
 */
#include <veilcraft/ProgressOverlay.h>

#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/Registration.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

using foundation::make;
using foundation::Ref;
using veilcraft::ProgressOverlay;

namespace {

// Serves as the button's target and counts the presses that reach it. The name in the action table
// must equal the one given to setAction.
class Clicks : public foundation::Object {
    VL_OBJECT(Clicks, foundation::Object)
public:
    int count{0};
    void press(const Ref<foundation::Object>&) { ++count; }
    static void registerActions(foundation::ActionTable& table) { table.add("press:", &Clicks::press); }

protected:
    Clicks() = default;
};

class ProgressOverlayTest : public testkit::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        appkit::registerClasses();
        window = make<appkit::Window>(graphics::Rect{0, 0, 500, 300}, appkit::windowStyle::standard);
        window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 500, 300}));
        button = make<appkit::Button>(graphics::Rect{20, 20, 100, 30});
        button->setTitle("Press");
        clicks = make<Clicks>();
        button->setTarget(clicks);
        button->setAction("press:");
        list = make<appkit::TableView>(graphics::Rect{20, 100, 200, 100});
        window->contentView()->addSubview(button);
        window->contentView()->addSubview(list);
        window->makeKeyAndOrderFront();
        overlay = make<ProgressOverlay>();
    }

    Ref<appkit::Window> window;
    Ref<appkit::Button> button;
    Ref<appkit::TableView> list;
    Ref<Clicks> clicks;
    Ref<ProgressOverlay> overlay;

    // A click at the button's place, routed by the window as the user's would be.
    void clickWhereTheButtonIs() {
        // The middle of the 100 by 30 button, converted to window coordinates by passing no view.
        // With the button at {20, 20} this is {70, 35} in the content view, the point the hit test
        // below uses.
        auto point = button->convertPointTo({50, 15}, nullptr);
        // A click needs both events, the press and then the release, at the same point.
        for (auto type : {appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp}) {
            auto event = appkit::Event::mouse(type, point);
            event.window = window;
            appkit::Application::shared()->sendEvent(event);
        }
    }
};

} // namespace

// While the work runs the window's content cannot be used; afterwards it is as it was.
TEST_F(ProgressOverlayTest, coversTheContentWhileShownAndGivesItBackWhenHidden) {
    // A click before the overlay is shown proves that the helper really hits the button, so a
    // count that stays at 1 later means the click was blocked.
    clickWhereTheButtonIs();
    EXPECT_EQ(clicks->count, 1);
    // Gives the table the focus, so that hide() has a known first responder to return to.
    ASSERT_TRUE(window->makeFirstResponder(list));

    overlay->setTitle("Importing");
    overlay->show(window);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_TRUE(overlay->isAnimating());
    // The last subview lies on top, which is what lets the overlay catch the clicks.
    EXPECT_EQ(window->contentView()->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), window->contentView()->bounds());
    EXPECT_EQ(window->contentView()->hitTest({70, 35}), overlay);
    clickWhereTheButtonIs();
    EXPECT_EQ(clicks->count, 1) << "the click stops at the veil";
    EXPECT_EQ(window->firstResponder(), overlay) << "and so do the keys";

    // Resized while the overlay is up, since the size it took in show() would no longer fit.
    window->setFrame({0, 0, 800, 500});
    EXPECT_EQ(overlay->frame().size, window->contentView()->bounds().size) << "it follows the window's size";

    overlay->hide();
    EXPECT_FALSE(overlay->isShown());
    EXPECT_FALSE(overlay->isAnimating());
    EXPECT_EQ(window->firstResponder(), list);
    clickWhereTheButtonIs();
    EXPECT_EQ(clicks->count, 2);
    overlay->hide(); // hiding twice is harmless
}

TEST_F(ProgressOverlayTest, drawsTheTextsWithinTheirLineLimitsOnItsPanel) {
    // Scale, limits, shadow, corners and backdrop are set explicitly, so the result does not rest
    // on the overlay's defaults.
    overlay->setScale(1.0);
    overlay->setLineLimits(1, 4);
    overlay->setShowsShadow(false);
    overlay->setCornerRadius(0.0);
    overlay->setBackdropOpacity(1.0);
    overlay->setDimsContent(true);
    overlay->setTitle("Importing Keywords");
    overlay->setSubtitle("Reading the keyword file.");
    overlay->show(window);
    overlay->layoutSubtreeIfNeeded();

    graphics::RecordingContext context(true);
    overlay->displayHierarchy(context);
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"Importing Keywords", "Reading the keyword file."}));
    const auto panel = overlay->panelRect();
    EXPECT_TRUE(overlay->bounds().contains(panel.origin));
    EXPECT_NEAR(panel.origin.x + panel.size.width / 2, overlay->bounds().size.width / 2, 1);

    // A long title keeps to one line, a long subtitle to four: the panel does not grow past them.
    std::string longText;
    // Makes 400 characters, meant to be far more than the panel can fit on one line.
    for (int n = 0; n < 80; ++n)
        longText += "word ";
    overlay->setSubtitle("");
    // The height with a short title and no subtitle; the long title must match it within 1, which
    // shows that it did not wrap.
    const double withoutSubtitle = overlay->panelRect().size.height;
    overlay->setTitle(longText);
    EXPECT_NEAR(overlay->panelRect().size.height, withoutSubtitle, 1);
    overlay->setSubtitle("x");
    // A subtitle of one letter takes a single line, so subtracting this height leaves only what
    // the further lines add.
    const double oneLine = overlay->panelRect().size.height;
    overlay->setSubtitle(longText);
    // Holds the height of the lines after the first: up to three under the limit of 4. With a
    // limit of 8 there may be up to seven, so the difference must be larger.
    const double subtitleLine = overlay->panelRect().size.height - oneLine;
    overlay->setLineLimits(1, 8);
    EXPECT_GT(overlay->panelRect().size.height - oneLine, subtitleLine) << "more lines allowed, more taken";
    overlay->hide();
}
