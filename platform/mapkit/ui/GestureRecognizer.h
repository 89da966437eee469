#pragma once

#include <mapkit/Forward.h>

#include <appkit/Event.h>
#include <appkit/Forward.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <graphics/Geometry.h>

namespace mapkit {

// States with the platform's values; a discrete gesture goes straight from possible to recognized.
enum class GestureRecognizerState : int {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5,
    recognized = 3,
};

// What a recogniser asks of its delegate; any object can be the delegate, asked when it derives from this.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// Turns mouse events on a view into one action sent to a target. The view that holds recognisers hands
// each its mouse events; a recogniser that recognises sends its action through the application, with
// itself as the sender, to its target only: one whose target is gone sends nothing.
//
// FIXME: belongs with the views in appkit; it lives here because the map is its only user so far.
class GestureRecognizer : public foundation::Object {
    VL_OBJECT(GestureRecognizer, foundation::Object)
public:
    Ref<foundation::Object> target() const { return m_target.lock(); }
    void setTarget(const Ref<foundation::Object>& target) { m_target = target; }
    foundation::Selector action() const { return m_action; }
    void setAction(foundation::Selector action) { m_action = action; }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    GestureRecognizerState state() const { return m_state; }
    Ref<appkit::View> view() const { return m_view.lock(); }

    // The last event's place in the view's coordinates (window coordinates for none).
    graphics::Point location(const appkit::View* view) const;

    // For the view that holds the recogniser. handle() answers whether the event completes the gesture;
    // the view then lets it recognise, or not when another recogniser got there first and neither
    // delegate allows both.
    void attach(const Ref<appkit::View>& view) { m_view = view; }
    virtual bool handle(const appkit::Event& event);
    // Asks the delegate, then sends the action; false when the delegate refused.
    bool recognize();
    void reset() { m_state = GestureRecognizerState::possible; }

protected:
    GestureRecognizer() = default;
    GestureRecognizer(const Ref<foundation::Object>& target, foundation::Selector action)
        : m_target(target), m_action(action) {}

private:
    Weak<foundation::Object> m_target;
    foundation::Selector m_action;
    Weak<foundation::Object> m_delegate;
    Weak<appkit::View> m_view;
    bool m_enabled{true};
    GestureRecognizerState m_state{GestureRecognizerState::possible};
    graphics::Point m_locationInWindow;
};

// Recognises a click of the given count, on release of the left button.
class ClickGestureRecognizer : public GestureRecognizer {
    VL_OBJECT(ClickGestureRecognizer, GestureRecognizer)
public:
    int numberOfClicksRequired() const { return m_clicks; }
    void setNumberOfClicksRequired(int clicks) { m_clicks = clicks; }

    bool handle(const appkit::Event& event) override;

protected:
    ClickGestureRecognizer() = default;
    ClickGestureRecognizer(const Ref<foundation::Object>& target, foundation::Selector action)
        : GestureRecognizer(target, action) {}

private:
    int m_clicks{1};
};

} // namespace mapkit
