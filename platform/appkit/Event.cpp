/*
 * Builds input events by kind and tells pointer events from keyboard ones. Each factory starts
 * from a default Event and fills in the fields its kind uses, so the rest keep their defaults.
 * Only mouse() takes a click count; the others set it to 0.
 */
#include <appkit/Event.h>

namespace appkit {

Event Event::mouse(EventType type, graphics::Point locationInWindow, ModifierFlags flags, int clicks) {
    Event event;
    event.type = type;
    event.locationInWindow = locationInWindow;
    event.modifierFlags = flags;
    event.clickCount = clicks;
    return event;
}

Event Event::key(std::uint16_t keyCode, std::string characters, ModifierFlags flags) {
    Event event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode;
    // Copied here because the next line moves the string away; in the other order this field would
    // get a moved-from value. Both fields hold the same text, whatever the flags.
    event.charactersIgnoringModifiers = characters;
    event.characters = std::move(characters);
    event.modifierFlags = flags;
    event.clickCount = 0;
    return event;
}

Event Event::scroll(graphics::Point locationInWindow, double deltaX, double deltaY, bool precise) {
    Event event;
    event.type = EventType::scrollWheel;
    event.locationInWindow = locationInWindow;
    event.clickCount = 0;
    event.scrollingDeltaX = deltaX;
    event.scrollingDeltaY = deltaY;
    event.hasPreciseScrollingDeltas = precise;
    return event;
}

Event Event::magnify(graphics::Point locationInWindow, double magnification) {
    Event event;
    event.type = EventType::magnify;
    event.locationInWindow = locationInWindow;
    event.clickCount = 0;
    event.magnification = magnification;
    return event;
}

Event Event::rotate(graphics::Point locationInWindow, double degrees) {
    Event event;
    event.type = EventType::rotate;
    event.locationInWindow = locationInWindow;
    event.clickCount = 0;
    event.rotation = degrees;
    return event;
}

// Scroll, magnify and rotate count too: like clicks, they carry a place in the window.
bool Event::isMouse() const {
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::mouseEntered:
    case EventType::mouseExited:
    case EventType::scrollWheel:
    case EventType::magnify:
    case EventType::rotate:
        return true;
    case EventType::keyDown:
    case EventType::keyUp:
    case EventType::flagsChanged:
        return false;
    }
    // Reached only by a value outside the cases above, such as an integer cast to EventType.
    return false;
}

} // namespace appkit
