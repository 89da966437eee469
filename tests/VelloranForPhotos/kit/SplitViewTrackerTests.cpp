#include <VelloranForPhotos/kit/SplitViewTracker.h>

#include <testkit/UITest.h>

#include <appkit/Application.h>
#include <appkit/SplitView.h>
#include <appkit/View.h>

#include <foundation/NotificationCenter.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::SplitViewTracker;

namespace {

class SplitViewTrackerTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        splitView = make<appkit::SplitView>(graphics::Rect{0, 0, 400, 200});
        splitView->addArrangedSubview(make<appkit::View>(graphics::Rect{0, 0, 200, 200}));
        splitView->addArrangedSubview(make<appkit::View>(graphics::Rect{201, 0, 199, 200}));
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const auto* name : {&SplitViewTracker::willStartResizingNotification(),
                                 &SplitViewTracker::didEndResizingNotification()}) {
            tokens.push_back(
                center.addObserver(*name, nullptr, nullptr, [this](const foundation::Notification& note) {
                    notices.push_back((note.name == SplitViewTracker::willStartResizingNotification()
                                           ? "will-start"
                                           : "did-end") +
                                      std::string(note.object == splitView ? "" : " (other object)"));
                }));
        }
        tracker = make<SplitViewTracker>(splitView);
    }
    void TearDown() override {
        for (auto& token : tokens)
            foundation::NotificationCenter::defaultCenter().removeObserver(token);
        UITest::TearDown();
    }

    // The user drags the divider to the position: the current event is a left-mouse drag.
    void dragTo(double position) {
        appkit::Application::shared()->setCurrentEvent(
            appkit::Event::mouse(appkit::EventType::leftMouseDragged, {position, 100}));
        splitView->dragDivider(0, position);
    }
    void releaseMouse() {
        appkit::Application::shared()->setCurrentEvent(
            appkit::Event::mouse(appkit::EventType::leftMouseUp, {0, 0}));
    }

    Ref<appkit::SplitView> splitView;
    Ref<SplitViewTracker> tracker;
    std::vector<std::string> notices;
    std::vector<Ref<foundation::ObserverToken>> tokens;
};

} // namespace

TEST_F(SplitViewTrackerTest, aDragPostsWillStartOnceAndDidEndAfterTheLastResize) {
    // The user drags the divider in three steps, 0.1 s apart, then lets go.
    dragTo(180);
    EXPECT_EQ(notices, std::vector<std::string>{"will-start"});
    advance(0.1);
    dragTo(160);
    advance(0.1);
    dragTo(140);
    // Two resizes at the same instant arm two checks for the same time; only one may end the drag.
    dragTo(130);
    releaseMouse();
    advance(0.29);
    EXPECT_EQ(notices, std::vector<std::string>{"will-start"})
        << "the checks of the earlier resizes do nothing";
    advance(0.02);
    EXPECT_EQ(notices, (std::vector<std::string>{"will-start", "did-end"}));
    EXPECT_FALSE(tracker->isResizingSplitView());
    advance(1);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SplitViewTrackerTest, aMouseHeldStillInADragDelaysTheEndBySteps) {
    dragTo(150);
    advance(0.31);
    EXPECT_EQ(notices, std::vector<std::string>{"will-start"}) << "still dragging: the check comes back";
    advance(0.3);
    EXPECT_EQ(notices.size(), 1u);
    releaseMouse();
    advance(0.3);
    EXPECT_EQ(notices, (std::vector<std::string>{"will-start", "did-end"}));
}

TEST_F(SplitViewTrackerTest, resizesMadeByCodePostNothing) {
    appkit::Application::shared()->setCurrentEvent(std::nullopt);
    splitView->setPosition(120, 0);
    advance(1);
    releaseMouse();
    splitView->setPosition(100, 0);
    advance(1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SplitViewTrackerTest, aResizeWithNoDragRightAfterADragStillEndsIt) {
    // Regression: a resize with no drag in progress within 0.3 s of a drag's last resize turned the
    // drag off without a word, and its did-end never came.
    struct Case {
        const char* name;
        std::optional<appkit::Event> event;
    };
    const Case cases[] = {
        {"byCode", std::nullopt},
        {"afterMouseUp", appkit::Event::mouse(appkit::EventType::leftMouseUp, {0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        dragTo(150);
        advance(0.1);
        appkit::Application::shared()->setCurrentEvent(c.event);
        splitView->setPosition(120, 0);
        advance(0.29);
        EXPECT_EQ(notices, std::vector<std::string>{"will-start"});
        advance(0.02);
        EXPECT_EQ(notices, (std::vector<std::string>{"will-start", "did-end"}))
            << "the end comes 0.3 s after the last resize";
        EXPECT_FALSE(tracker->isResizingSplitView());
        advance(1);
        EXPECT_EQ(notices.size(), 2u);
    }
    // A drag that resumes before the end of the one it interrupted is the same drag: one notice each.
    notices.clear();
    dragTo(150);
    releaseMouse();
    splitView->setPosition(140, 0);
    dragTo(130);
    advance(0.1);
    releaseMouse();
    advance(0.31);
    EXPECT_EQ(notices, (std::vector<std::string>{"will-start", "did-end"}));
}

TEST_F(SplitViewTrackerTest, aPendingCheckKeepsTheTrackerUntilItHasRun) {
    // The owner drops the tracker in the middle of a drag: the drag's end is still announced once.
    dragTo(150);
    releaseMouse();
    foundation::Weak<SplitViewTracker> weak = tracker;
    tracker.reset();
    EXPECT_FALSE(weak.expired());
    advance(0.3);
    EXPECT_EQ(notices, (std::vector<std::string>{"will-start", "did-end"}));
    EXPECT_TRUE(weak.expired());
    // Gone, it observes nothing more.
    dragTo(120);
    advance(1);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SplitViewTrackerTest, anIdleTrackerGoesWithItsLastReference) {
    foundation::Weak<SplitViewTracker> weak = tracker;
    tracker.reset();
    EXPECT_TRUE(weak.expired());
    dragTo(150);
    advance(1);
    EXPECT_TRUE(notices.empty());
}
