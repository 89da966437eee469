#pragma once

#include <appkit/Forward.h>

namespace appkit {

// Whoever shows the view tree to assistive technologies (a screen reader, voice control) watches it
// through this: the screen's accessible objects follow the views they stand for. The notices come after
// the model's own state changed. None is installed until an assistive technology first asks, so that a
// notice costs one test of a pointer while nobody listens.
//
// Every call is on the main thread.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;

    static AccessibilityObserver* current();
    // The caller keeps it alive while it is installed; none uninstalls.
    static void install(AccessibilityObserver* observer);

    // A subview was added to the view or removed from it.
    virtual void viewDidChangeSubviews(View& view) = 0;
    // The view was hidden or shown.
    virtual void viewDidChangeHidden(View& view) = 0;
    // The view moved or changed size within its superview.
    virtual void viewDidMove(View& view) = 0;
    // What the view shows may have changed (its title, value, state, text or selection): it asked to be
    // drawn again.
    virtual void viewNeedsUpdate(View& view) = 0;
    // The window's first responder changed.
    virtual void firstResponderDidChange(Window& window) = 0;
};

} // namespace appkit
