#pragma once

#include <graphics/Bitmap.h>
#include <graphics/Geometry.h>

#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace screentest {

// A connection of the test's own to its X server, through which it acts as a person: real input
// through the XTest extension (the program cannot tell it from a keyboard and a mouse), the screen's
// pixels through XGetImage, and a window manager's one gesture, a resize. Every call waits (XSync) until
// the server has taken it.
class XDisplay {
public:
    explicit XDisplay(const std::string& display);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Mouse, at screen points.
    void moveTo(graphics::Point point);
    void click(graphics::Point point, int button = 1, int count = 1);
    void press(int button);
    void release(int button);
    // From one point to another in even steps (the first step lands one step away from `from`), as a
    // hand carries the pointer, so that a drag passes the points between.
    void moveInSteps(graphics::Point from, graphics::Point to, int steps);
    // A wheel's notches at the point: positive scrolls up (button 4), negative down (button 5).
    void scroll(graphics::Point point, int notches);

    // Keys by their X keysym name ("Return", "a", "eacute", "dead_acute"), held with the modifiers
    // ("Control_L", "Shift_L"); a keysym the keyboard lacks is given a spare key first, as a person's
    // keymap would have it.
    void key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
    // Printable ASCII, a key each.
    void type(const std::string& text);
    // A click with the modifier keys held ("Shift_L", "Control_L"), as a Shift-click extends a selection.
    void clickWith(graphics::Point point, const std::vector<std::string>& modifiers, int button = 1);

    // The screen's pixels in the rectangle (screen points, y down).
    graphics::Bitmap capture(const graphics::Rect& rect);
    // Resizes the top-level window that holds the point, as a window manager's drag would end.
    bool resizeWindowAt(graphics::Point point, int width, int height);
    // Moves the top-level window that holds the point by so much, as a window manager's drag of its title
    // bar would end.
    bool moveWindowAt(graphics::Point point, int dx, int dy);
    // Asks the top-level window that holds the point to close, as a window manager's close button does
    // (WM_DELETE_WINDOW).
    bool closeWindowAt(graphics::Point point);
    // Where the programs' top-level windows are on the screen now, bottom to top: under a window manager
    // each inside the frame it gave it.
    std::vector<graphics::Rect> topLevelFrames();

    // What a window manager and a task bar read of a program's top-level window: its names (WM_NAME and
    // the UTF-8 _NET_WM_NAME) and the limits of its size that WM_NORMAL_HINTS give, in pixels.
    struct WindowFacts {
        std::string name;
        std::string netName;
        std::optional<graphics::Size> minSize;
        std::optional<graphics::Size> maxSize;
        // What it takes on the screen with the frame a window manager puts around it (_NET_FRAME_EXTENTS).
        graphics::Size framedSize;
        // Where, in screen pixels: what a person sees of it.
        graphics::Rect framed;
    };
    // Of the program's window at the point; none where there is none.
    std::optional<WindowFacts> windowFactsAt(graphics::Point point);

private:
    unsigned keycodeFor(unsigned long keysym, bool& shifted);
    // The program's window at the point: under a window manager, the one inside its frame there.
    unsigned long topLevelAt(graphics::Point point);
    unsigned long clientOf(unsigned long frame);

    Display* m_display{nullptr};
    std::vector<unsigned> m_borrowedKeycodes;
};

} // namespace screentest
