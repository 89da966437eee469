/*
 * Remembers where the last mouse event fell and turns a finished gesture into one action. The
 * holding view feeds handle(), then calls recognize() when it answers true.
 */
#include <mapkit/ui/GestureRecognizer.h>

#include <appkit/Application.h>
#include <appkit/View.h>

namespace mapkit {

graphics::Point GestureRecognizer::location(const appkit::View* view) const {
    if (!view) return m_locationInWindow;
    return view->convertPointFrom(m_locationInWindow, nullptr);
}

bool GestureRecognizer::handle(const appkit::Event& event) {
    if (event.isMouse()) m_locationInWindow = event.locationInWindow;
    return false;
}

bool GestureRecognizer::recognize() {
    // A delegate that is gone or of another type isn't asked, and the gesture goes ahead.
    if (auto* delegate = dynamic_cast<GestureRecognizerDelegate*>(m_delegate.lock().get())) {
        if (!delegate->gestureRecognizerShouldBegin(*this)) {
            m_state = GestureRecognizerState::failed;
            return false;
        }
    }
    // Set before sending, so the target can read it from the sender.
    m_state = GestureRecognizerState::recognized;
    auto target = m_target.lock();
    if (target && m_action) appkit::Application::shared()->sendAction(m_action, target, selfRef());
    return true;
}

bool ClickGestureRecognizer::handle(const appkit::Event& event) {
    GestureRecognizer::handle(event);
    // The count must match exactly: with 1 required, a double click's second release (count 2)
    // doesn't complete the gesture.
    return event.type == appkit::EventType::leftMouseUp && event.clickCount == m_clicks;
}

} // namespace mapkit
