#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

namespace screen {

// Files dragged from another program (a file manager) onto a window on the desktop: GTK's drop of
// text/uri-list on the window's drawing area, turned into a drag of the model from outside (no source,
// the file URLs on the drag pasteboard, the operations the other program offers) and carried through the
// model's own destination path, DraggingSession, so that the view under the pointer decides as it does
// for any drag: only a view registered for file URLs hears of it, and its own checks (a readable image,
// the size limits) say whether it takes the drop.
//
// The files are asked of the other program once the pointer is over such a view, and the answer is kept
// for the rest of that drag. GTK tells of a drop by leaving and then dropping: the leave ends the drag
// only if no drop follows in the same turn.
class ScreenDropTarget {
public:
    ScreenDropTarget(ScreenServices& server, GtkWidget* area, const Ref<appkit::Window>& window);
    ~ScreenDropTarget();
    ScreenDropTarget(const ScreenDropTarget&) = delete;
    ScreenDropTarget& operator=(const ScreenDropTarget&) = delete;

private:
    static gboolean onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    static void onLeave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
    static gboolean onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    static void onDataReceived(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                               guint info, guint time, gpointer self);

    graphics::Point toBase(gint x, gint y) const;
    // Moves the model's drag to the point and tells GTK what a drop there would do.
    void moveTo(GdkDragContext* context, graphics::Point point, guint time);
    void dropAt(GdkDragContext* context, graphics::Point point, guint time);
    void begin(GdkDragContext* context);
    void end();

    ScreenServices& m_server;
    GtkWidget* m_area{nullptr};
    Weak<appkit::Window> m_window;
    // The drag in progress, once its files have arrived.
    GdkDragContext* m_context{nullptr};
    Ref<appkit::DraggingSession> m_session;
    bool m_asked{false};
    // A motion or a drop that waits for the files.
    bool m_dropWaits{false};
    graphics::Point m_waitingPoint;
    guint m_leaveIdle{0};
};

} // namespace screen
