/*
 * Exercises the small view helpers: filling a container with a subview, showing and hiding with
 * animation, and converting an event's location. The results are read from the views straight
 * after each call, so the final frame and the hidden state have to be in place when a helper
 * returns.
 */
#include <quillet/ui/ViewHelpers.h>

#include <testkit/UITest.h>

#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

using foundation::make;

namespace {

class ViewHelpersTest : public testkit::UITest {};

} // namespace

TEST_F(ViewHelpersTest, theFilledSubviewIsTheOnlyOneAndFollowsTheContainer) {
    auto container = make<appkit::View>(graphics::Rect{10, 10, 200, 100});
    container->addSubview(make<appkit::View>(graphics::Rect{0, 0, 5, 5}));
    auto pane = make<appkit::View>(graphics::Rect{3, 3, 20, 20});
    // The 5 by 5 view added earlier is removed, and the pane's own frame gives way to the
    // container's size, with its origin at 0, 0 because a subview's frame is in its container's
    // coordinates.
    quillet::setFilledSubview(*container, pane);
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(container->subviews()[0], pane);
    EXPECT_EQ(pane->frame(), (graphics::Rect{0, 0, 200, 100}));
    container->setFrameSize({300, 150});
    EXPECT_EQ(pane->frame(), (graphics::Rect{0, 0, 300, 150}));

    auto overlay = make<appkit::View>();
    // Adding, unlike setting, keeps the pane that is already there.
    quillet::addFilledSubview(*container, overlay);
    EXPECT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(overlay->frame(), (graphics::Rect{0, 0, 300, 150}));

    quillet::removeAllSubviews(*container);
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_EQ(pane->superview(), nullptr);
}

TEST_F(ViewHelpersTest, showingAndHidingWithAnimationEndsInTheFinalState) {
    auto view = make<appkit::View>(graphics::Rect{0, 0, 10, 10});
    // Starting from a transparent view shows that the helper restores the alpha to 1 as well as
    // unhiding it.
    view->setAlphaValue(0);
    quillet::setWithAnimation(*view, 0.3, true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_DOUBLE_EQ(appkit::AnimationContext::lastDuration(), 0.3);
    quillet::setWithAnimation(*view, 0.2, false);
    EXPECT_FALSE(view->isHidden());
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1);
}

TEST_F(ViewHelpersTest, anEventsLocationIsGivenInTheViewsCoordinates) {
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 200, 200}, appkit::windowStyle::standard);
    window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 200, 200}));
    auto view = make<appkit::View>(graphics::Rect{50, 40, 100, 100});
    window->contentView()->addSubview(view);
    // The event is in window coordinates. Taking away the view's origin gives 60 - 50 = 10 and 45
    // - 40 = 5.
    auto event = appkit::Event::mouse(appkit::EventType::rightMouseDown, {60, 45});
    EXPECT_EQ(quillet::location(*view, event), (graphics::Point{10, 5}));
}
