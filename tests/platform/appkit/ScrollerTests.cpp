// A scroll view's scrollers: the knob's size and place follow what is in view, the knob and the track
// scroll the document, overlay indicators show while the content scrolls or the pointer moves and fade
// out on timers that end, and legacy bars show at rest, beside the content.
#include "AppKitFixture.h"

#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/ScrollView.h>
#include <appkit/Scroller.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/RunLoop.h>

#include <string>

namespace scroller_tests {

using namespace appkit;
using foundation::make;
using graphics::Point;
using graphics::Rect;

namespace {

class Document : public View {
    VL_OBJECT(Document, View)
public:
    bool isFlipped() const override { return true; }

protected:
    using View::View;
};

// A scroll view 100 points wide and 200 tall filling a window, over a document of the given height:
// its vertical track is 196 points long (2 short of each end).
class ScrollerTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        Scroller::setPreferredScrollerStyle(ScrollerStyle::overlay);
        Scroller::setClickJumpsToSpot(true);
    }
    void TearDown() override {
        if (window) window->close();
        Scroller::setPreferredScrollerStyle(ScrollerStyle::overlay);
        Scroller::setClickJumpsToSpot(true);
        AppKitTest::TearDown();
    }

    void build(double documentHeight) {
        window = make<Window>(Rect(0, 0, 100, 200), windowStyle::standard);
        auto content = make<View>(Rect(0, 0, 100, 200));
        window->setContentView(content);
        scroll = make<ScrollView>(Rect(0, 0, 100, 200));
        document = make<Document>(Rect(0, 0, 100, documentHeight));
        scroll->setDocumentView(document);
        content->addSubview(scroll);
        window->orderFront();
    }
    Ref<Scroller> bar() const { return scroll->verticalScroller(); }
    double position() const { return scroll->scrollPosition().y; }
    // A point of the scroller's own (flipped) coordinates, where the window gets it.
    Point inWindow(double alongTrack) const { return bar()->convertPointTo({7, alongTrack}, nullptr); }
    void send(EventType type, double alongTrack, ModifierFlags flags = 0) {
        window->sendEvent(Event::mouse(type, inWindow(alongTrack), flags));
    }
    void moveThePointerTo(Point locationInWindow) {
        window->sendEvent(Event::mouse(EventType::mouseMoved, locationInWindow, 0, 0));
    }
    bool timersPending() const { return foundation::RunLoop::main().secondsUntilNextTimer() >= 0; }

    Ref<Window> window;
    Ref<ScrollView> scroll;
    Ref<Document> document;
};

} // namespace

TEST_F(ScrollerTest, theKnobsSizeAndPlaceFollowWhatIsInView) {
    struct Case {
        const char* what;
        double documentHeight;
        double scrollTo;
        bool canScroll;
        double knobTop;
        double knobLength;
    };
    const Case cases[] = {
        {"at the top", 800, 0, true, 2, 49},
        {"in the middle", 800, 300, true, 2 + (196 - 49) * 0.5, 49},
        {"at the bottom", 800, 600, true, 198 - 49, 49},
        {"past the bottom, held at it", 800, 5000, true, 198 - 49, 49},
        {"a document as tall as the view", 200, 0, false, 0, 0},
        {"a point taller than the view", 201, 1, true, 198 - 196 * 200 / 201.0, 196 * 200 / 201.0},
        {"a document shorter than the view", 120, 0, false, 0, 0},
        {"a document so long the knob keeps its least length", 100000, 0, true, 2, 32},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        build(row.documentHeight);
        scroll->scrollToPoint({0, row.scrollTo});
        ASSERT_TRUE(bar());
        EXPECT_EQ(bar()->canScroll(), row.canScroll);
        const auto knob = bar()->rectForKnob();
        if (!row.canScroll) {
            EXPECT_TRUE(knob.isEmpty());
            EXPECT_EQ(bar()->testPart(bar()->bounds().center()), Scroller::Part::none);
            // Nothing to scroll: the wheel shows no indicator either.
            window->sendEvent(Event::scroll(inWindow(100), 0, -40));
            EXPECT_TRUE(bar()->isHidden());
            continue;
        }
        EXPECT_NEAR(knob.minY(), row.knobTop, 1e-9);
        EXPECT_NEAR(knob.height(), row.knobLength, 1e-9);
        EXPECT_EQ(bar()->testPart(knob.center()), Scroller::Part::knob);
    }
}

TEST_F(ScrollerTest, theKnobFollowsADocumentThatGrowsOrShrinks) {
    build(800);
    scroll->scrollToPoint({0, 600});
    document->setFrameSize({100, 400});
    // The position stays within the shorter document, at its bottom, and the knob shows half of it.
    EXPECT_EQ(position(), 200);
    EXPECT_DOUBLE_EQ(bar()->knobProportion(), 0.5);
    EXPECT_DOUBLE_EQ(bar()->doubleValue(), 1);
    document->setFrameSize({100, 150});
    EXPECT_FALSE(bar()->canScroll());
    EXPECT_EQ(position(), 0);
}

TEST_F(ScrollerTest, draggingTheKnobScrollsTheDocumentAndStopsAtItsEnds) {
    build(800);
    // Shown by the pointer, as a person reaches for it.
    moveThePointerTo(inWindow(20));
    ASSERT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->look(), Scroller::Look::wide);
    send(EventType::leftMouseDown, 20);
    // 49 points of knob travel are a third of its 147: a third of the 600 points the document can move.
    send(EventType::leftMouseDragged, 69);
    EXPECT_NEAR(position(), 200, 1e-9);
    send(EventType::leftMouseDragged, 500);
    EXPECT_DOUBLE_EQ(position(), 600);
    send(EventType::leftMouseDragged, -300);
    EXPECT_DOUBLE_EQ(position(), 0);
    send(EventType::leftMouseUp, -300);
}

TEST_F(ScrollerTest, aClickInTheTrackMovesTheKnobThereOrAPageTowardsIt) {
    build(800);
    moveThePointerTo(inWindow(150));
    // As the desktop's default: the knob's middle under the click, and the press drags it on.
    send(EventType::leftMouseDown, 150);
    EXPECT_NEAR(bar()->rectForKnob().midY(), 150, 1e-9);
    send(EventType::leftMouseDragged, 160);
    EXPECT_NEAR(bar()->rectForKnob().midY(), 160, 1e-9);
    send(EventType::leftMouseUp, 160);

    // Shift gives the other way: a page of nine tenths of the view towards the click.
    scroll->scrollToPoint({0, 0});
    send(EventType::leftMouseDown, 150, modifier::shift);
    send(EventType::leftMouseUp, 150, modifier::shift);
    EXPECT_DOUBLE_EQ(position(), 180);

    // With paging as the desktop's setting, a click above the knob goes back a page, and stops at the top.
    Scroller::setClickJumpsToSpot(false);
    send(EventType::leftMouseDown, 3);
    send(EventType::leftMouseUp, 3);
    EXPECT_DOUBLE_EQ(position(), 0);
    send(EventType::leftMouseDown, 190);
    EXPECT_DOUBLE_EQ(position(), 180);
}

TEST_F(ScrollerTest, aHorizontalScrollerRunsAlongTheBottomAndScrollsSideways) {
    build(100);
    document->setFrameSize({400, 100});
    scroll->setHasHorizontalScroller(true);
    const auto across = scroll->horizontalScroller();
    ASSERT_TRUE(across);
    EXPECT_FALSE(across->isVertical());
    EXPECT_EQ(across->frame(), Rect(0, 0, 100, Scroller::scrollerWidth())) << "inside the bottom edge";
    // A quarter in view: a knob of 24 of the 96-point track, held at its least length.
    EXPECT_EQ(across->rectForKnob(), Rect(2, 0, 32, Scroller::scrollerWidth()));
    EXPECT_FALSE(bar()->canScroll()) << "the document is not taller than the view";

    auto at = [&](double x) { return across->convertPointTo({x, 7}, nullptr); };
    moveThePointerTo(at(18));
    EXPECT_EQ(across->look(), Scroller::Look::wide);
    EXPECT_TRUE(bar()->isHidden());
    window->sendEvent(Event::mouse(EventType::leftMouseDown, at(18)));
    // Half of the knob's 64 points of travel: half of the 300 the document can move.
    window->sendEvent(Event::mouse(EventType::leftMouseDragged, at(50)));
    EXPECT_NEAR(scroll->scrollPosition().x, 150, 1e-9);
    EXPECT_EQ(position(), 0);
    window->sendEvent(Event::mouse(EventType::leftMouseUp, at(50)));
}

TEST_F(ScrollerTest, anOverlayIndicatorShowsWhileScrollingAndFadesOutLeavingNoTimer) {
    build(800);
    EXPECT_TRUE(bar()->isHidden()) << "an overlay scroller at rest shows nothing";
    EXPECT_FALSE(timersPending());
    // The program's own scroll, as it loads, shows nothing.
    scroll->scrollToPoint({0, 10});
    EXPECT_TRUE(bar()->isHidden());
    scroll->scrollToPoint({0, 0});
    const Point overContent = scroll->convertPointTo({30, 100}, nullptr);
    // As the desktop sends it: the wheel's scroll is a person's, which shows the indicator.
    auto wheel = Event::scroll(overContent, 0, -40);
    wheel.window = window;
    Application::shared()->sendEvent(wheel);
    EXPECT_EQ(position(), 40);
    EXPECT_EQ(bar()->look(), Scroller::Look::thin);

    // It stays a moment, fades, and then nothing is left to run: an idle window costs nothing.
    foundation::RunLoop::main().advance(0.9);
    EXPECT_FALSE(bar()->isHidden());
    foundation::RunLoop::main().advance(0.2);
    EXPECT_LT(bar()->alphaValue(), 1);
    foundation::RunLoop::main().advance(1);
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(bar()->alphaValue(), 1);
    EXPECT_FALSE(timersPending());
}

TEST_F(ScrollerTest, theIndicatorWidensUnderThePointerAndStaysUntilThePointerLeaves) {
    build(800);
    const Point overContent = scroll->convertPointTo({30, 100}, nullptr);
    moveThePointerTo(overContent);
    EXPECT_EQ(bar()->look(), Scroller::Look::thin);
    moveThePointerTo(inWindow(100));
    EXPECT_EQ(bar()->look(), Scroller::Look::wide);
    foundation::RunLoop::main().advance(10);
    EXPECT_EQ(bar()->look(), Scroller::Look::wide) << "it faded under the pointer";
    EXPECT_FALSE(timersPending());

    // Off the bar it narrows; out of the window it fades.
    moveThePointerTo(overContent);
    EXPECT_EQ(bar()->look(), Scroller::Look::thin);
    window->sendEvent(Event::mouse(EventType::mouseExited, {-5, -5}, 0, 0));
    foundation::RunLoop::main().advance(3);
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_FALSE(timersPending());
}

TEST_F(ScrollerTest, legacyBarsShowAtRestBesideTheContent) {
    Scroller::setPreferredScrollerStyle(ScrollerStyle::legacy);
    build(800);
    ASSERT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->look(), Scroller::Look::wide);
    EXPECT_EQ(scroll->contentView()->frame().width(), 100 - Scroller::scrollerWidth());
    EXPECT_EQ(bar()->frame().minX(), scroll->contentView()->frame().maxX());
    foundation::RunLoop::main().advance(5);
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_FALSE(timersPending());

    // A document that comes to fit gives the bar's room back, unless the bar is always to show.
    document->setFrameSize({100, 150});
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(scroll->contentView()->frame().width(), 100);
    scroll->setAutohidesScrollers(false);
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_TRUE(bar()->rectForKnob().isEmpty());
    EXPECT_EQ(scroll->contentView()->frame().width(), 100 - Scroller::scrollerWidth());
}

} // namespace scroller_tests
