/*
 * Drives an X screen as a person at the mouse and keyboard would, and reads back what it shows.
 * Input goes through the XTest extension, so programs get it from the server like a device's, and
 * the input methods sync before they return. The window methods start from a point on the screen:
 * topLevelAt finds the top window there and clientOf goes from a window manager's frame to the
 * program's own window, which is then resized, moved, closed or described. Keysyms that the
 * keyboard lacks borrow empty keycodes, which the destructor gives back. Positions are in pixels
 * of the root window.
 */
#include "XDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace screentest {

namespace {

// Rounds to the nearest pixel, with halves away from zero: 10.4 gives 10 and 10.5 gives 11.
int pixel(double coordinate) {
    return static_cast<int>(std::lround(coordinate));
}

// Takes X's own names, where case matters: "Return", "Control_L", "a".
KeySym keysymNamed(const std::string& name) {
    const KeySym keysym = XStringToKeysym(name.c_str());
    if (keysym == NoSymbol) throw std::runtime_error("no X keysym named " + name);
    return keysym;
}

// Xlib has one error handler for the whole process, so the one replaced is kept here for all
// XDisplay objects and not in one of them.
XErrorHandler defaultErrorHandler = nullptr;

// A program's window can go between listing the windows and asking about one (a sheet that closed):
// the question fails, which the caller sees, and is no fault of the test. Other errors stop it as before.
int ignoreWindowsGone(Display* display, XErrorEvent* error) {
    // Returning makes the failed call give its failure value, which the window methods test for.
    if (error->error_code == BadWindow) return 0;
    return defaultErrorHandler ? defaultErrorHandler(display, error) : 0;
}

} // namespace

XDisplay::XDisplay(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) throw std::runtime_error("cannot open the X display " + display);
    // A second XDisplay finds this handler already set. Were it stored as the default, the handler
    // would call itself without end on the first other error.
    if (auto* previous = XSetErrorHandler(ignoreWindowsGone); previous != ignoreWindowsGone)
        defaultErrorHandler = previous;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
}

XDisplay::~XDisplay() {
    if (!m_display) return;
    // Spare keys lent to keysyms go back to being empty.
    for (unsigned keycode : m_borrowedKeycodes) {
        // One empty symbol for the keycode leaves it without a meaning, as it was found.
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, static_cast<int>(keycode), 1, &none, 1);
    }
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

void XDisplay::moveTo(graphics::Point point) {
    // The position is absolute on the screen, not relative to where the pointer is.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), pixel(point.x), pixel(point.y), CurrentTime);
    XSync(m_display, False);
}

void XDisplay::press(int button) {
    // Buttons have X's numbers: 1 is left, 2 middle, 3 right. The button stays down until
    // release() is called with the same number.
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(m_display, False);
}

void XDisplay::release(int button) {
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(m_display, False);
}

void XDisplay::moveInSteps(graphics::Point from, graphics::Point to, int steps) {
    // Begins at step 1, so the starting point itself is not visited, and the last step lands
    // exactly on the end. From 0 to 10 in 4 steps gives 2.5, 5, 7.5 and 10, sent as pixels 3, 5, 8
    // and 10. With no steps the pointer does not move.
    for (int step = 1; step <= steps; ++step) {
        const double part = static_cast<double>(step) / steps;
        moveTo({from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part});
    }
}

void XDisplay::click(graphics::Point point, int button, int count) {
    moveTo(point);
    // The clicks follow one another without a pause, so a count of 2 can be taken as a double
    // click.
    for (int i = 0; i < count; ++i) {
        press(button);
        release(button);
    }
}

void XDisplay::scroll(graphics::Point point, int notches) {
    moveTo(point);
    // X has the wheel as buttons: 4 turns it up, 5 down. So -3 is three clicks of button 5, and 0
    // only moves the pointer.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        press(button);
        release(button);
    }
}

// Finds the key that gives a keysym, and says through shifted whether Shift must be held for it.
// When the keyboard has none, an unused keycode is given the keysym for as long as this object
// lives.
unsigned XDisplay::keycodeFor(unsigned long keysym, bool& shifted) {
    shifted = false;
    if (KeyCode code = XKeysymToKeycode(m_display, keysym)) {
        // True only when the keysym is missing from the plain level and present on the shifted
        // one: on a US keyboard "A" needs Shift, "a" does not.
        shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym &&
                  XkbKeycodeToKeysym(m_display, code, 0, 1) == keysym;
        return code;
    }
    // A keycode that no key uses, lent to the keysym at every level.
    int minimum = 0;
    int maximum = 0;
    XDisplayKeycodes(m_display, &minimum, &maximum);
    int perCode = 0;
    // One flat table, with perCode symbols for each keycode from the minimum on. With a minimum of
    // 8 and 7 symbols a code, level 1 of code 10 is at (10 - 8) * 7 + 1 = 15.
    KeySym* map =
        XGetKeyboardMapping(m_display, static_cast<KeyCode>(minimum), maximum - minimum + 1, &perCode);
    unsigned spare = 0;
    // Searched from the highest keycode down, stopping at the first with no symbol at any level.
    for (int code = maximum; code >= minimum && !spare; --code) {
        bool empty = true;
        for (int level = 0; level < perCode; ++level)
            if (map[(code - minimum) * perCode + level] != NoSymbol) empty = false;
        if (empty) spare = static_cast<unsigned>(code);
    }
    XFree(map);
    if (!spare) throw std::runtime_error("no spare key for a keysym");
    // The same symbol with and without Shift, so shifted can stay false and a held Shift does not
    // change what is typed.
    KeySym levels[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, static_cast<int>(spare), 2, levels, 1);
    // The server must have the new mapping before a key event uses the keycode.
    XSync(m_display, False);
    m_borrowedKeycodes.push_back(spare);
    return spare;
}

// Presses one key with modifiers held. The keycodes are looked up before the first event is sent,
// so an unknown name throws while no key is down, and a keycode is not borrowed halfway through a
// press.
void XDisplay::key(const std::string& name, const std::vector<std::string>& modifiers) {
    bool shifted = false;
    const unsigned code = keycodeFor(keysymNamed(name), shifted);
    std::vector<unsigned> held;
    for (const auto& modifier : modifiers) {
        bool unused = false;
        held.push_back(keycodeFor(keysymNamed(modifier), unused));
    }
    // Added to the caller's modifiers when the symbol itself needs it: key("A") on a US keyboard
    // is Shift and the A key.
    if (shifted) held.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
    for (unsigned modifier : held)
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    // Let go in the opposite order, as fingers do, so that the first modifier pressed is the last
    // one released.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    XSync(m_display, False);
}

// Types byte by byte, with a full press and release for each one. A byte becomes a keysym name
// first, as key() takes names; keys that need Shift are worked out there.
void XDisplay::type(const std::string& text) {
    for (char c : text) {
        if (c == ' ') {
            key("space");
        } else {
            // Latin-1 keysyms are the characters' own codes.
            char name[2] = {c, 0};
            // Letters and digits are named by themselves. A character such as "/" has no such
            // name, so its code 0x2f is used, which is the keysym called "slash".
            KeySym keysym = XStringToKeysym(name);
            if (keysym == NoSymbol) keysym = static_cast<unsigned char>(c);
            key(XKeysymToString(keysym));
        }
    }
}

// A click with keys held, as for adding to a selection with Control. As in key(), names are
// resolved before anything is pressed, and the modifiers are released only after the button is.
void XDisplay::clickWith(graphics::Point point, const std::vector<std::string>& modifiers, int button) {
    std::vector<unsigned> held;
    for (const auto& modifier : modifiers) {
        bool unused = false;
        held.push_back(keycodeFor(keysymNamed(modifier), unused));
    }
    for (unsigned modifier : held)
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    click(point, button);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    XSync(m_display, False);
}

// Copies a rectangle of the screen as it is shown, with whatever windows lie over one another
// there. The rectangle is rounded to whole pixels and must lie wholly on the screen, or the method
// throws.
graphics::Bitmap XDisplay::capture(const graphics::Rect& rect) {
    const int x = pixel(rect.minX());
    const int y = pixel(rect.minY());
    const int width = pixel(rect.width());
    const int height = pixel(rect.height());
    // The X server refuses pixels past its screen with an error that ends this process: say which.
    ::Window root = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned rootWidth = 0;
    unsigned rootHeight = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Asks the server for the root window's size as it is now.
    XGetGeometry(m_display, DefaultRootWindow(m_display), &root, &rootX, &rootY, &rootWidth, &rootHeight,
                 &border, &depth);
    // The far edges may touch the screen's but not pass them: on a screen 1024 wide, x 1000 with
    // width 24 is taken, and width 25 throws.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > static_cast<int>(rootWidth) ||
        y + height > static_cast<int>(rootHeight))
        throw std::runtime_error("a capture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " at " + std::to_string(x) + ", " + std::to_string(y) +
                                 " reaches past the " + std::to_string(rootWidth) + " x " +
                                 std::to_string(rootHeight) + " screen");
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    graphics::Bitmap bitmap(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image, column, row);
            auto* out = bitmap.pixel(column, row);
            // The value is read as 0xRRGGBB, so 0xff8000 becomes 255, 128, 0. The screen has no
            // transparency, so alpha is set to full.
            out[0] = static_cast<std::uint8_t>((value >> 16) & 0xff);
            out[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
            out[2] = static_cast<std::uint8_t>(value & 0xff);
            out[3] = 0xff;
        }
    }
    // Frees the pixels together with the image; they have been copied into the bitmap.
    XDestroyImage(image);
    return bitmap;
}

// Gives the program's window under a point, or 0 when no visible window is there. The search runs
// over the root's direct children, which are frames when a window manager adds them, and clientOf
// turns the one found into the program's window.
unsigned long XDisplay::topLevelAt(graphics::Point point) {
    ::Window root = DefaultRootWindow(m_display);
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return false;
    ::Window found = 0;
    // Front to back: the last child is on top.
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        // Hidden windows still appear in the list. One that closed after it was listed fails the
        // question, which the error handler allows.
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        // The left and top edges belong to the window, the right and bottom ones do not: x 100
        // with width 50 covers 100 to 149.
        if (point.x >= attributes.x && point.y >= attributes.y && point.x < attributes.x + attributes.width &&
            point.y < attributes.y + attributes.height)
            found = children[i];
    }
    if (children) XFree(children);
    return found ? clientOf(found) : 0;
}

unsigned long XDisplay::clientOf(unsigned long frame) {
    // A window manager marks the program's own window with WM_STATE and puts its frame around it, as
    // the ICCCM says; with none, the top-level window is the program's.
    const Atom state = XInternAtom(m_display, "WM_STATE", False);
    // Searched level by level, so the marked window nearest to the frame is the one returned.
    std::vector<::Window> level{frame};
    while (!level.empty()) {
        std::vector<::Window> next;
        for (::Window window : level) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // A length of 0 fetches no contents, as only the type matters: it stays None when the
            // window lacks the property. Xlib may still hand out a buffer, which has to be freed.
            if (XGetWindowProperty(m_display, window, state, 0, 0, False, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data)
                XFree(data);
            if (type != None) return window;
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned childCount = 0;
            // A window that has gone fails here and simply adds no children to the next level.
            if (XQueryTree(m_display, window, &root, &parent, &children, &childCount)) {
                next.insert(next.end(), children, children + childCount);
                if (children) XFree(children);
            }
        }
        level = std::move(next);
    }
    // No window below carries the mark, so the one given is the program's own.
    return frame;
}

// Gives the places of the visible top-level windows on the screen, from the bottom one to the top
// one. Despite the name, these are the areas of the programs' own windows, without the frame a
// manager puts around them.
std::vector<graphics::Rect> XDisplay::topLevelFrames() {
    std::vector<graphics::Rect> frames;
    ::Window root = DefaultRootWindow(m_display);
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return frames;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const ::Window client = clientOf(children[i]);
        XWindowAttributes shown;
        int x = 0;
        int y = 0;
        ::Window child = 0;
        // A framed window's own x and y count from its frame, so its corner is translated to the
        // root: at 4, 24 in a frame at 100, 100 it is at 104, 124. A window that closed meanwhile
        // is left out.
        if (!XGetWindowAttributes(m_display, client, &shown) ||
            !XTranslateCoordinates(m_display, client, root, 0, 0, &x, &y, &child))
            continue;
        frames.push_back({static_cast<double>(x), static_cast<double>(y), static_cast<double>(shown.width),
                          static_cast<double>(shown.height)});
    }
    if (children) XFree(children);
    return frames;
}

// True means that a window was found and the request sent, not that it has the new size: a window
// manager may get the request in its place and choose another.
bool XDisplay::resizeWindowAt(graphics::Point point, int width, int height) {
    const ::Window window = topLevelAt(point);
    if (!window) return false;
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
    return true;
}

// Moves by a distance and not to a place, so the present position on the root is asked for first.
// As with resizing, a window manager may have the last word.
bool XDisplay::moveWindowAt(graphics::Point point, int dx, int dy) {
    const ::Window window = topLevelAt(point);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!window ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        return false;
    XMoveWindow(m_display, window, x + dx, y + dy);
    XSync(m_display, False);
    return true;
}

// Asks the program to close its window, as a desktop's close button does, and does not destroy it.
// The program may first ask about unsaved work, so true says only that the message was sent.
bool XDisplay::closeWindowAt(graphics::Point point) {
    const ::Window window = topLevelAt(point);
    if (!window) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_PROTOCOLS messages carry the protocol in the first item and a time in the second.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
    return true;
}

// Gathers what the window tells the desktop about itself: names, size limits and the area with its
// frame. A fact that the window does not supply keeps its initial value, and none is returned only
// when no window is at the point.
std::optional<XDisplay::WindowFacts> XDisplay::windowFactsAt(graphics::Point point) {
    const ::Window window = topLevelAt(point);
    if (!window) return std::nullopt;
    WindowFacts facts;
    XTextProperty text{};
    if (XGetWMName(m_display, window, &text) && text.value) {
        // The raw bytes of WM_NAME are kept, in whatever encoding the property has.
        facts.name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for up to 4096 units of four bytes, so 16384 bytes of title. A property of another type
    // than UTF8_STRING comes back without contents.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 4096, False,
                           XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8) facts.netName.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // First the window's own area on the screen; the frame, if a manager announces one, is added
    // below.
    if (XGetWindowAttributes(m_display, window, &attributes) &&
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        facts.framed = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(attributes.width),
                        static_cast<double>(attributes.height)};
    // Cleared because it may still point at the buffer freed above.
    data = nullptr;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
        // The four are left, right, top and bottom. A window at 104, 124 of 400 x 300 with 4, 4,
        // 24, 4 becomes 100, 100 with 408 x 328. Without exactly four values the area stays the
        // window's own.
        if (format == 32 && count == 4) {
            const auto* extents = reinterpret_cast<const long*>(data);
            facts.framed = {facts.framed.minX() - static_cast<double>(extents[0]),
                            facts.framed.minY() - static_cast<double>(extents[2]),
                            facts.framed.width() + static_cast<double>(extents[0] + extents[1]),
                            facts.framed.height() + static_cast<double>(extents[2] + extents[3])};
        }
        XFree(data);
    }
    facts.framedSize = facts.framed.size;
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(m_display, window, &hints, &supplied)) {
        // The flags say which hints the program has set; the fields of the others mean nothing.
        if (hints.flags & PMinSize)
            facts.minSize =
                graphics::Size{static_cast<double>(hints.min_width), static_cast<double>(hints.min_height)};
        if (hints.flags & PMaxSize)
            facts.maxSize =
                graphics::Size{static_cast<double>(hints.max_width), static_cast<double>(hints.max_height)};
    }
    return facts;
}

} // namespace screentest
