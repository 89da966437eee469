#pragma once

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <cstdint>
#include <string>

namespace appkit {

// Event types with the platform's raw values, which code compares against.
enum class EventType : int {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    rotate = 18,
    scrollWheel = 22,
    magnify = 30,
};

using ModifierFlags = std::uint64_t;
namespace modifier {
inline constexpr ModifierFlags capsLock = 1ull << 16;
inline constexpr ModifierFlags shift = 1ull << 17;
inline constexpr ModifierFlags control = 1ull << 18;
inline constexpr ModifierFlags option = 1ull << 19;
inline constexpr ModifierFlags command = 1ull << 20;
inline constexpr ModifierFlags numericPad = 1ull << 21;
inline constexpr ModifierFlags function = 1ull << 23;
inline constexpr ModifierFlags deviceIndependentMask = 0xffff0000ull;
} // namespace modifier

// Virtual key codes of the platform's keyboard.
namespace keycode {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteBackward = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t enter = 76;
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t pageUp = 116;
inline constexpr std::uint16_t deleteForward = 117;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t pageDown = 121;
inline constexpr std::uint16_t f1 = 122;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
} // namespace keycode

// Send-action masks: the events on which a control sends its action.
using EventMask = std::uint64_t;
inline constexpr EventMask eventMaskFor(EventType type) {
    return 1ull << static_cast<int>(type);
}

// One user input, as a value. The driver builds these and hands them to the window, which makes the
// event current for as long as it is being handled.
struct Event {
    EventType type{EventType::leftMouseDown};
    ModifierFlags modifierFlags{0};
    graphics::Point locationInWindow;
    int clickCount{1};
    std::uint16_t keyCode{0};
    std::string characters;
    std::string charactersIgnoringModifiers;
    double timestamp{0};
    Weak<Window> window;
    // A scroll wheel's movement in points: positive y moves the content down (towards its top), positive
    // x moves it right. A wheel's notch gives coarse deltas; a touchpad's are precise.
    double scrollingDeltaX{0};
    double scrollingDeltaY{0};
    bool hasPreciseScrollingDeltas{false};
    // A touchpad's pinch: how much the content grows since the last event (0.1 is a tenth larger),
    // and its turn in degrees, counterclockwise positive.
    double magnification{0};
    double rotation{0};

    static Event mouse(EventType type, graphics::Point locationInWindow, ModifierFlags flags = 0,
                       int clicks = 1);
    static Event key(std::uint16_t keyCode, std::string characters, ModifierFlags flags = 0);
    static Event scroll(graphics::Point locationInWindow, double deltaX, double deltaY, bool precise = false);
    static Event magnify(graphics::Point locationInWindow, double magnification);
    static Event rotate(graphics::Point locationInWindow, double degrees);

    bool has(ModifierFlags flag) const { return (modifierFlags & flag) == flag; }
    bool isMouse() const;
    bool isKey() const { return type == EventType::keyDown || type == EventType::keyUp; }
};

} // namespace appkit
