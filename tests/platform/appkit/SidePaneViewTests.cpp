// Two panes that give the main one its width first: the side pane shrinks to its least, then the main
// pane to its own, and narrower still the side pane goes above the main pane; neither is ever hidden,
// and what each holds follows it there and back.
#include "AppKitFixture.h"

#include <appkit/SidePaneView.h>
#include <appkit/View.h>

#include <string>

namespace side_pane_tests {

using namespace appkit;
using foundation::make;
using graphics::Rect;

namespace {

using SidePaneViews = AppKitTest;

struct Panes {
    Ref<SidePaneView> view;
    Ref<View> side;
    Ref<View> main;
    Ref<View> preview;
};

// As the extension has them: a side pane of 436 points beside a main pane that wants 640.
Panes makePanes() {
    Panes panes;
    panes.view = make<SidePaneView>(Rect(0, 0, 1084, 596));
    panes.view->setSideMinWidth(180);
    panes.view->setMainMinWidth(360);
    panes.view->setSpacing(8);
    panes.side = make<View>(Rect(0, 0, 436, 596));
    panes.main = make<View>(Rect(444, 0, 640, 596));
    panes.preview = make<View>(Rect(8, 292, 420, 296));
    panes.preview->setAutoresizingMask(autoresizing::widthSizable | autoresizing::heightSizable |
                                       autoresizing::minYMargin);
    panes.side->addSubview(panes.preview);
    panes.view->addSubview(panes.side);
    panes.view->addSubview(panes.main);
    return panes;
}

} // namespace

TEST_F(SidePaneViews, giveTheMainPaneItsWidthFirstThenStackTheSidePaneAboveIt) {
    struct Case {
        const char* name;
        double width;
        Rect side;
        Rect main;
    } cases[] = {
        {"wider than designed: the main pane takes the room", 1400, {0, 0, 436, 596}, {444, 0, 956, 596}},
        {"as designed", 1084, {0, 0, 436, 596}, {444, 0, 640, 596}},
        {"narrower: the side pane gives up width", 900, {0, 0, 252, 596}, {260, 0, 640, 596}},
        {"the side pane at its least", 828, {0, 0, 180, 596}, {188, 0, 640, 596}},
        {"then the main pane gives up width", 700, {0, 0, 180, 596}, {188, 0, 512, 596}},
        {"both at their least, still side by side", 548, {0, 0, 180, 596}, {188, 0, 360, 596}},
        {"a point narrower: the side pane above", 547, {0, 361, 547, 235}, {0, 0, 547, 353}},
        {"a phone's width", 320, {0, 361, 320, 235}, {0, 0, 320, 353}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto panes = makePanes();
        panes.view->setFrameSize({each.width, 596});
        EXPECT_EQ(panes.side->frame(), each.side);
        EXPECT_EQ(panes.main->frame(), each.main);
        EXPECT_EQ(panes.view->isStacked(), each.side.width() == each.width);
        EXPECT_FALSE(panes.side->isHidden() || panes.main->isHidden());
    }
}

TEST_F(SidePaneViews, whatThePanesHoldComesBackAsItWasWhenTheViewWidensAgain) {
    auto panes = makePanes();
    const auto before = panes.preview->frame();
    for (double width : {900.0, 500.0, 320.0, 700.0, 1084.0})
        panes.view->setFrameSize({width, 596});
    EXPECT_FALSE(panes.view->isStacked());
    EXPECT_EQ(panes.side->frame(), Rect(0, 0, 436, 596));
    EXPECT_EQ(panes.preview->frame(), before);
}

TEST_F(SidePaneViews, sayTheLeastWidthAtWhichThePanesStaySideBySide) {
    auto panes = makePanes();
    EXPECT_EQ(panes.view->minimumLayoutSize().width, 180 + 8 + 360);
}

} // namespace side_pane_tests
