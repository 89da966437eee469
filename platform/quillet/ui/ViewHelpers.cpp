/*
 * These helpers put a view into a container so that it fills it, show or hide a view, empty a
 * container and ask for a redraw on a later turn. The two functions that add a view share fill(),
 * which sizes it before it is attached, and both do nothing for a null view.
 */
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/View.h>

#include <foundation/Dispatch.h>

namespace quillet {

namespace {

constexpr double filledSubviewAnimationDuration = 0.25;

void fill(appkit::View& container, const foundation::Ref<appkit::View>& view) {
    // The frame starts at the origin, since it is relative to the container: 300 by 200 gives (0,
    // 0, 300, 200). The mask then keeps it filling as the container resizes.
    view->setFrame(graphics::Rect::atOrigin(container.bounds().size));
    view->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
    view->setTranslatesAutoresizingMaskIntoConstraints(true);
}

} // namespace

void setWithAnimation(appkit::View& view, double duration, bool isHidden) {
    appkit::AnimationContext::runAnimationGroup(duration, [&] {
        // A view faded out earlier must come back opaque.
        if (!isHidden) view.setAlphaValue(1);
        view.setHidden(isHidden);
    });
}

void setFilledSubview(appkit::View& container, const foundation::Ref<appkit::View>& view, bool animated) {
    if (!view) return;
    // An unanimated call takes the same path, as a group of duration 0.
    appkit::AnimationContext::runAnimationGroup(animated ? filledSubviewAnimationDuration : 0, [&] {
        fill(container, view);
        container.setSubviews({view});
    });
}

void addFilledSubview(appkit::View& container, const foundation::Ref<appkit::View>& view) {
    if (!view) return;
    fill(container, view);
    container.addSubview(view);
}

void removeAllSubviews(appkit::View& container) {
    container.setSubviews({});
}

graphics::Point location(const appkit::View& view, const appkit::Event& event) {
    return view.convertPointFrom(event.locationInWindow, nullptr);
}

void setAnimating(appkit::ProgressIndicator& indicator, bool animating) {
    if (animating)
        indicator.startAnimation();
    else
        indicator.stopAnimation();
}

void asyncNeedsDiplay(appkit::View& view) {
    // The queued block holds only a weak reference, so a view destroyed before that turn is
    // skipped.
    foundation::Weak<appkit::View> weak = view.weakSelf<appkit::View>();
    foundation::DispatchQueue::main()->async([weak] {
        if (auto strong = weak.lock()) strong->setNeedsDisplay(true);
    });
}

} // namespace quillet
