#pragma once

#include "Forward.h"

#include <appkit/Cursor.h>
#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <optional>

namespace screen {

// A window's input: GTK's events on its drawing area (and, for a toplevel, its keys and focus) become
// the model's events, sent through Application::sendEvent. Buttons come with click counts counted here
// (GTK's own double-click events are ignored), then motion, crossing, wheels with their deltas, keys
// with their modifiers. Typing goes through an input method context when the first responder edits
// text: its commits become Window::inputText and its preedit inputMarkedText. The pointer's cursor and
// tooltips come from the views under it.
class ScreenInput {
public:
    // A popover's drawing area takes the focus and its own keys while it shows.
    enum class Keys { fromToplevel, ownFocus };

    ScreenInput(ScreenServices& server, const Weak<appkit::Window>& window, GtkWidget* area, Keys keys);
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    // Takes the toplevel's keys and focus changes.
    void attachToplevel(GtkWidget* toplevel);

private:
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
    static gboolean onGesture(GtkWidget*, GdkEvent* event, gpointer self);
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    static gboolean onQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                   gpointer self);
    static void onCommit(GtkIMContext*, const gchar* text, gpointer self);
    static void onPreeditChanged(GtkIMContext*, gpointer self);

    graphics::Point toBase(double x, double y) const;
    graphics::Rect toArea(const graphics::Rect& base) const;
    void send(const appkit::Event& event);
    void updateCursor(graphics::Point base);
    bool firstResponderEditsText() const;
    void placeInputMethod();

    ScreenServices& m_server;
    Weak<appkit::Window> m_window;
    GtkWidget* m_area{nullptr};
    GtkWidget* m_toplevel{nullptr};
    Keys m_keys{Keys::fromToplevel};
    GtkIMContext* m_inputMethod{nullptr};
    std::optional<appkit::Cursor> m_cursor;
    // The last press, to count clicks as the desktop's settings say.
    guint32 m_lastPressTime{0};
    guint m_lastPressButton{0};
    graphics::Point m_lastPressPoint;
    int m_clickCount{0};
    // The scale of the touchpad's pinch at its last event.
    double m_pinchScale{1};
    guint m_buttonsDown{0};
};

} // namespace screen
