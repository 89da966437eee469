/*
 * Each GTK handler recovers its object from the data pointer, converts the position with toBase,
 * builds a model event and hands it on. Most go through send, which also notes activity with the
 * server; plain moves and crossings go to the application directly, without that note. Keys are
 * offered to the input method first when an editable text view is first responder, and what it
 * makes of them comes back through onCommit and onPreeditChanged instead of as key events. The
 * window is held weakly and locked per event, so input that arrives after it is gone is dropped.
 * Click count, pinch scale and cursor are the state kept between events.
 */
#include "ScreenInput.h"

#include "KeyMap.h"
#include "ScreenCoordinates.h"
#include "ScreenServices.h"

#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <algorithm>
#include <cmath>

namespace screen {

namespace {

// Points a wheel's notch moves the content, near the platform's line scroll.
constexpr double pointsPerWheelNotch = 40;
// How far the pointer may move between the presses of one double click, in points.
constexpr double clickSlop = 4;

// The 400 stands if the property cannot be read. The setting is read again at each press, so a
// change on the desktop applies to the next click.
int doubleClickMilliseconds(GtkWidget* widget) {
    int time = 400;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time, nullptr);
    return time;
}

} // namespace

// The handlers get a raw pointer to this object, which is why the class cannot be copied and the
// destructor disconnects them.
ScreenInput::ScreenInput(ScreenServices& server, const Weak<appkit::Window>& window, GtkWidget* area,
                         Keys keys)
    : m_server(server), m_window(window), m_area(area), m_keys(keys) {
    // GDK delivers only the kinds of event a widget asks for, so a handler connected below stays
    // silent if its mask is missing here.
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK | GDK_TOUCHPAD_GESTURE_MASK);
    // Without this flag GTK never emits query-tooltip for the area.
    gtk_widget_set_has_tooltip(m_area, TRUE);
    g_signal_connect(m_area, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(m_area, "button-release-event", G_CALLBACK(onButtonRelease), this);
    g_signal_connect(m_area, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(m_area, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_area, "leave-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(m_area, "scroll-event", G_CALLBACK(onScroll), this);
    // GTK has no signal of its own for a touchpad's pinch.
    g_signal_connect(m_area, "event", G_CALLBACK(onGesture), this);
    g_signal_connect(m_area, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(m_area, "query-tooltip", G_CALLBACK(onQueryTooltip), this);
    // With Keys::fromToplevel no key handler is connected here: keys arrive only once
    // attachToplevel is called.
    if (m_keys == Keys::ownFocus) {
        gtk_widget_set_can_focus(m_area, TRUE);
        g_signal_connect(m_area, "key-press-event", G_CALLBACK(onKey), this);
        g_signal_connect(m_area, "key-release-event", G_CALLBACK(onKey), this);
        gtk_widget_add_events(m_area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    }
    // The context exists from here on, but it has no window to work with until onRealize gives it
    // one.
    m_inputMethod = gtk_im_multicontext_new();
    g_signal_connect(m_inputMethod, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(m_inputMethod, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
}

// The widgets are borrowed, with no reference taken, so they must still exist when this runs.
ScreenInput::~ScreenInput() {
    if (m_inputMethod) {
        gtk_im_context_set_client_window(m_inputMethod, nullptr);
        // Disconnected before the reference is dropped: if something else still holds the context,
        // it can no longer call into this object.
        g_signal_handlers_disconnect_by_data(m_inputMethod, this);
        g_object_unref(m_inputMethod);
    }
    if (m_toplevel) g_signal_handlers_disconnect_by_data(m_toplevel, this);
    if (m_area) g_signal_handlers_disconnect_by_data(m_area, this);
}

// Shares onKey with the area's own focus mode. One toplevel is remembered, and the destructor
// disconnects from that one.
void ScreenInput::attachToplevel(GtkWidget* toplevel) {
    m_toplevel = toplevel;
    g_signal_connect(m_toplevel, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_toplevel, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(m_toplevel, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(m_toplevel, "focus-out-event", G_CALLBACK(onFocusOut), this);
}

// The conversion needs the height of the window's content; once the window is gone a height of 0
// stands in, and the callers that go on to use the window drop the event themselves.
graphics::Point ScreenInput::toBase(double x, double y) const {
    auto window = m_window.lock();
    return baseFromArea(window ? window->displaySize().height : 0, x, y);
}

graphics::Rect ScreenInput::toArea(const graphics::Rect& base) const {
    auto window = m_window.lock();
    return areaFromBase(window ? window->displaySize().height : 0, base);
}

// Works on a copy, since the caller's event is const and has no window yet. The local lock keeps
// the window alive while the application handles the event, even if the handling closes it.
// Activity is noted afterwards, when the model has already changed.
void ScreenInput::send(const appkit::Event& event) {
    auto window = m_window.lock();
    if (!window) return;
    appkit::Event sent = event;
    sent.window = window;
    appkit::Application::shared()->sendEvent(sent);
    m_server.noteActivity();
}

// Runs on each motion, so a cursor equal to the last one returns early and GDK is called only on a
// change. The optional is empty at first, which makes the first cursor count as a change.
void ScreenInput::updateCursor(graphics::Point base) {
    auto window = m_window.lock();
    if (!window || !m_area) return;
    const auto cursor = window->cursorAt(base);
    if (m_cursor == cursor) return;
    m_cursor = cursor;
    GdkWindow* gdk = gtk_widget_get_window(m_area);
    if (!gdk) return;
    GdkCursor* shape =
        gdk_cursor_new_from_name(gdk_window_get_display(gdk), appkit::desktopCursorName(cursor));
    // GDK takes its own reference to the shape, so ours is dropped below. A name the cursor theme
    // lacks gives null, which makes the area use its parent window's cursor.
    gdk_window_set_cursor(gdk, shape);
    if (shape) g_object_unref(shape);
}

gboolean ScreenInput::onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    // GTK follows each second and third press with an event of its own; the count is kept here.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    // Other buttons are left to GTK and do not disturb the click count.
    if (event->button != 1 && event->button != 3) return FALSE;
    const auto base = self->toBase(event->x, event->y);
    // Compared with the previous press, not the first of the series: with a limit of 400 ms,
    // presses at 0, 300 and 600 ms count 1, 2 and 3, though the third is 600 ms after the first.
    // The times are unsigned 32-bit values, so the difference stays right when the server's clock
    // wraps round. The distance is checked per axis, and exactly 4 points still counts.
    const bool sameClick =
        event->button == self->m_lastPressButton &&
        event->time - self->m_lastPressTime <= static_cast<guint32>(doubleClickMilliseconds(widget)) &&
        std::abs(base.x - self->m_lastPressPoint.x) <= clickSlop &&
        std::abs(base.y - self->m_lastPressPoint.y) <= clickSlop;
    self->m_clickCount = sameClick ? self->m_clickCount + 1 : 1;
    self->m_lastPressTime = event->time;
    self->m_lastPressButton = event->button;
    self->m_lastPressPoint = base;
    self->m_buttonsDown |= 1u << event->button;
    // A popover's area gets key events only while it has the GTK focus, so a press claims it
    // before the model sees the click.
    if (self->m_keys == Keys::ownFocus) gtk_widget_grab_focus(self->m_area);
    auto type = event->button == 1 ? appkit::EventType::leftMouseDown : appkit::EventType::rightMouseDown;
    auto sent = appkit::Event::mouse(type, base, translateModifiers(event->state), self->m_clickCount);
    // GTK's times are in milliseconds, the model's in seconds: 2500 becomes 2.5.
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

// The release carries the count of the press before it, so the up event of a double click also
// says 2.
gboolean ScreenInput::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    if (event->button != 1 && event->button != 3) return FALSE;
    self->m_buttonsDown &= ~(1u << event->button);
    auto type = event->button == 1 ? appkit::EventType::leftMouseUp : appkit::EventType::rightMouseUp;
    auto sent = appkit::Event::mouse(type, self->toBase(event->x, event->y), translateModifiers(event->state),
                                     self->m_clickCount);
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

gboolean ScreenInput::onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    const auto base = self->toBase(event->x, event->y);
    // The cursor follows the pointer during drags too, before the event is sent.
    self->updateCursor(base);
    const auto flags = translateModifiers(event->state);
    // With both buttons held the left one wins, and the move is sent as a left drag.
    if (event->state & GDK_BUTTON1_MASK) {
        self->send(
            appkit::Event::mouse(appkit::EventType::leftMouseDragged, base, flags, self->m_clickCount));
    } else if (event->state & GDK_BUTTON3_MASK) {
        self->send(
            appkit::Event::mouse(appkit::EventType::rightMouseDragged, base, flags, self->m_clickCount));
    } else if (auto window = self->m_window.lock()) {
        // Plain moves change nothing in the model but the cursor: no redraw follows them.
        auto moved = appkit::Event::mouse(appkit::EventType::mouseMoved, base, flags, 0);
        moved.window = window;
        appkit::Application::shared()->sendEvent(moved);
    }
    return TRUE;
}

// Passes the crossing to the application without noting activity, and returns FALSE so that GTK's
// own handling goes on. The cursor is looked up on entering only; from then on motion keeps it
// current.
gboolean ScreenInput::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    const auto base = self->toBase(event->x, event->y);
    if (event->type == GDK_ENTER_NOTIFY) self->updateCursor(base);
    auto type =
        event->type == GDK_ENTER_NOTIFY ? appkit::EventType::mouseEntered : appkit::EventType::mouseExited;
    auto crossing = appkit::Event::mouse(type, base, translateModifiers(event->state), 0);
    crossing.window = window;
    appkit::Application::shared()->sendEvent(crossing);
    return FALSE;
}

gboolean ScreenInput::onGesture(GtkWidget*, GdkEvent* event, gpointer data) {
    // The "event" signal comes before the specific ones for events of every type, so FALSE here is
    // what lets buttons, keys and motion reach their own handlers.
    if (event->type != GDK_TOUCHPAD_PINCH) return FALSE;
    auto* self = static_cast<ScreenInput*>(data);
    const auto& pinch = event->touchpad_pinch;
    if (pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN) self->m_pinchScale = 1;
    // A scale of zero or less is dropped, which also keeps it from becoming the divisor at the
    // next event.
    if (pinch.phase != GDK_TOUCHPAD_GESTURE_PHASE_UPDATE || pinch.scale <= 0) return TRUE;
    const auto base = self->toBase(pinch.x, pinch.y);
    const auto flags = translateModifiers(pinch.state);
    // GTK gives the scale since the pinch began; the platform the growth since the last event.
    auto magnify = appkit::Event::magnify(base, pinch.scale / self->m_pinchScale - 1);
    self->m_pinchScale = pinch.scale;
    magnify.modifierFlags = flags;
    magnify.timestamp = pinch.time / 1000.0;
    self->send(magnify);
    if (pinch.angle_delta != 0) {
        // GTK turns clockwise in radians; the platform counterclockwise in degrees.
        auto rotate = appkit::Event::rotate(base, -pinch.angle_delta * 180 / M_PI);
        rotate.modifierFlags = flags;
        rotate.timestamp = magnify.timestamp;
        self->send(rotate);
    }
    return TRUE;
}

// One notch up gives 40 points and a smooth delta_y of 1.5 gives -60. Only smooth events from a
// touchpad are marked precise; a wheel that reports smooth deltas is not.
gboolean ScreenInput::onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    double dx = 0;
    double dy = 0;
    bool precise = false;
    switch (event->direction) {
    case GDK_SCROLL_UP:
        dy = 1;
        break;
    case GDK_SCROLL_DOWN:
        dy = -1;
        break;
    case GDK_SCROLL_LEFT:
        dx = 1;
        break;
    case GDK_SCROLL_RIGHT:
        dx = -1;
        break;
    case GDK_SCROLL_SMOOTH: {
        // GTK's deltas grow downward and rightward in notches; the platform's move the content.
        dx = -event->delta_x;
        dy = -event->delta_y;
        GdkDevice* device = gdk_event_get_source_device(reinterpret_cast<GdkEvent*>(event));
        precise = device && gdk_device_get_source(device) == GDK_SOURCE_TOUCHPAD;
        break;
    }
    }
    // A smooth event can come with both deltas zero, as at the end of a touchpad scroll; it moves
    // nothing and is not sent.
    if (dx == 0 && dy == 0) return TRUE;
    auto sent = appkit::Event::scroll(self->toBase(event->x, event->y), dx * pointsPerWheelNotch,
                                      dy * pointsPerWheelNotch, precise);
    sent.modifierFlags = translateModifiers(event->state);
    sent.timestamp = event->time / 1000.0;
    self->send(sent);
    return TRUE;
}

// A text view that is not editable answers false, so its keys skip the input method and arrive as
// plain key events.
bool ScreenInput::firstResponderEditsText() const {
    auto window = m_window.lock();
    auto editor = window ? std::dynamic_pointer_cast<appkit::TextView>(window->firstResponder()) : nullptr;
    return editor && editor->isEditable();
}

// Tells the input method where to put its candidate window. The place is the first responder's
// whole bounds, not the caret, in the area's coordinates and whole pixels.
void ScreenInput::placeInputMethod() {
    auto window = m_window.lock();
    auto view = window ? std::dynamic_pointer_cast<appkit::View>(window->firstResponder()) : nullptr;
    if (!view) return;
    auto rect = toArea(view->convertRectTo(view->bounds(), nullptr)).integral();
    GdkRectangle area{static_cast<int>(rect.minX()), static_cast<int>(rect.minY()),
                      static_cast<int>(rect.width()), static_cast<int>(rect.height())};
    gtk_im_context_set_cursor_location(m_inputMethod, &area);
}

gboolean ScreenInput::onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    const auto press = translateKey(event->keyval, event->state);
    const bool commandKey = (press.modifiers & (appkit::modifier::command | appkit::modifier::option)) != 0;
    // Text goes through the input method, so that dead keys and compositions work; keys with Command or
    // Option are the model's key equivalents and bindings.
    if (!commandKey && self->firstResponderEditsText()) {
        self->placeInputMethod();
        // Releases are offered as well as presses, since some input methods follow both. A key
        // that is taken here may already have caused a commit or preedit change, and no key event
        // follows it.
        if (gtk_im_context_filter_keypress(self->m_inputMethod, event)) {
            self->m_server.noteActivity();
            return TRUE;
        }
    }
    auto sent = appkit::Event::key(press.keyCode, press.characters, press.modifiers);
    sent.charactersIgnoringModifiers = press.charactersIgnoringModifiers;
    sent.type = event->type == GDK_KEY_PRESS ? appkit::EventType::keyDown : appkit::EventType::keyUp;
    sent.timestamp = event->time / 1000.0;
    // A key that translates to no characters and the code 0xFFFF is swallowed: the model gets no
    // event, and TRUE keeps GTK from acting on it.
    if (press.characters.empty() && press.keyCode == 0xFFFF) return TRUE;
    self->send(sent);
    return TRUE;
}

// Bypasses send, so it notes the activity itself.
void ScreenInput::onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    if (auto window = self->m_window.lock()) window->inputText(text);
    self->m_server.noteActivity();
}

void ScreenInput::onPreeditChanged(GtkIMContext* context, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    gchar* text = nullptr;
    gint caret = 0;
    gtk_im_context_get_preedit_string(context, &text, nullptr, &caret);
    // The caret is clamped at 0 before the cast, as a negative value would turn into a huge
    // unsigned one. An empty string is passed on too, which is how the end of a composition
    // reaches the window.
    if (auto window = self->m_window.lock())
        window->inputMarkedText(text ? text : "", static_cast<std::size_t>(std::max(0, caret)));
    g_free(text);
    self->m_server.noteActivity();
}

// The input method is told of the focus in each case, even when the window is hidden or already
// key.
gboolean ScreenInput::onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    gtk_im_context_focus_in(self->m_inputMethod);
    // The focus the window manager gives a window just ordered out (a sheet closed as it was focused)
    // is stale: the window it went back to stays key.
    if (auto window = self->m_window.lock(); window && window->isVisible() && !window->isKeyWindow()) {
        window->makeKeyWindow();
        window->makeMainWindow();
        self->m_server.noteActivity();
    }
    return FALSE;
}

gboolean ScreenInput::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    gtk_im_context_focus_out(static_cast<ScreenInput*>(data)->m_inputMethod);
    return FALSE;
}

// The area has a GDK window only once it is realized, so the input method cannot be given one in
// the constructor.
void ScreenInput::onRealize(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    gtk_im_context_set_client_window(self->m_inputMethod, gtk_widget_get_window(widget));
}

gboolean ScreenInput::onQueryTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                                     gpointer data) {
    auto* self = static_cast<ScreenInput*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    // Climbs from the view under the pointer to the nearest ancestor with a tooltip, so a plain
    // label inside a button shows the button's.
    for (auto view = window->viewAt(self->toBase(x, y)); view; view = view->superview()) {
        if (view->toolTip().empty()) continue;
        gtk_tooltip_set_text(tooltip, view->toolTip().c_str());
        auto rect = self->toArea(view->convertRectTo(view->bounds(), nullptr)).integral();
        GdkRectangle area{static_cast<int>(rect.minX()), static_cast<int>(rect.minY()),
                          static_cast<int>(rect.width()), static_cast<int>(rect.height())};
        // Ties the tooltip to that view's rectangle: GTK asks again when the pointer leaves it,
        // which lets a neighbour show its own text.
        gtk_tooltip_set_tip_area(tooltip, &area);
        return TRUE;
    }
    return FALSE;
}

} // namespace screen
