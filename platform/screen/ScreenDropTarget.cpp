/*
 * Follows a drag from another program by one GdkDragContext at a time and feeds it to a
 * DraggingSession. Motion or drop over the area first asks for the URI list; its arrival fills the
 * drag pasteboard, starts the session and replays the point that was waiting, as a move or as a
 * drop. From then on motions and the drop go straight to the session. Whichever way a drag
 * finishes, end() puts the shared state back, so the next context starts afresh.
 */
#include "ScreenDropTarget.h"

#include "ScreenServices.h"

#include <appkit/DraggingSession.h>
#include <appkit/Pasteboard.h>
#include <appkit/Window.h>

#include <foundation/URL.h>

#include <utility>
#include <vector>

namespace screen {

namespace {

const char* const uriListTarget = "text/uri-list";
// Files taken from one drop, at most.
constexpr std::size_t maxDroppedFiles = 10000;

// Only copy, move and link carry over; other GDK action bits are dropped. An offer of
// GDK_ACTION_COPY | GDK_ACTION_LINK becomes copy | link.
appkit::DragOperationMask maskOf(GdkDragAction actions) {
    appkit::DragOperationMask mask = 0;
    if (actions & GDK_ACTION_COPY) mask |= appkit::maskOf(appkit::DragOperation::copy);
    if (actions & GDK_ACTION_MOVE) mask |= appkit::maskOf(appkit::DragOperation::move);
    if (actions & GDK_ACTION_LINK) mask |= appkit::maskOf(appkit::DragOperation::link);
    return mask;
}

// The reply to the other program is one action or 0, which tells it that a drop here would be
// refused.
GdkDragAction actionFor(appkit::DragOperation operation, GdkDragContext* context) {
    const GdkDragAction offered = gdk_drag_context_get_actions(context);
    GdkDragAction action = static_cast<GdkDragAction>(0);
    switch (operation) {
    case appkit::DragOperation::copy:
        action = GDK_ACTION_COPY;
        break;
    case appkit::DragOperation::move:
        action = GDK_ACTION_MOVE;
        break;
    case appkit::DragOperation::link:
        action = GDK_ACTION_LINK;
        break;
    // These two have no GDK action of their own, so the one GDK suggests for this drag stands in.
    case appkit::DragOperation::generic:
    case appkit::DragOperation::private_:
        action = gdk_drag_context_get_suggested_action(context);
        break;
    case appkit::DragOperation::none:
    case appkit::DragOperation::delete_:
        break;
    }
    // Masked by the offer, so an action the other program did not offer is never reported: move
    // against an offer of copy alone gives 0.
    return static_cast<GdkDragAction>(action & offered);
}

} // namespace

ScreenDropTarget::ScreenDropTarget(ScreenServices& server, GtkWidget* area, const Ref<appkit::Window>& window)
    : m_server(server), m_area(area), m_window(window) {
    // The defaults stay off: whether a point takes the drop is the model's to say, point by point.
    GtkTargetEntry targets[] = {{const_cast<gchar*>(uriListTarget), 0, 0}};
    // With no default flags GTK neither asks for the data, sends a status nor finishes the drag
    // itself; the handlers below must do all three.
    gtk_drag_dest_set(area, static_cast<GtkDestDefaults>(0), targets, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(area, "drag-motion", G_CALLBACK(onMotion), this);
    g_signal_connect(area, "drag-leave", G_CALLBACK(onLeave), this);
    g_signal_connect(area, "drag-drop", G_CALLBACK(onDrop), this);
    g_signal_connect(area, "drag-data-received", G_CALLBACK(onDataReceived), this);
}

ScreenDropTarget::~ScreenDropTarget() {
    // The handlers and the idle hold a bare pointer to this object, so both must be gone before it
    // is.
    g_signal_handlers_disconnect_by_data(m_area, this);
    end();
}

// Turns y from top-down to bottom-up: in a window 600 high, y = 20 becomes 580. With the window
// gone the height counts as 0.
graphics::Point ScreenDropTarget::toBase(gint x, gint y) const {
    auto window = m_window.lock();
    const double height = window ? window->displaySize().height : 0;
    return {static_cast<double>(x), height - y};
}

void ScreenDropTarget::begin(GdkDragContext* context) {
    end();
    // The reference keeps the context's address from being reused by a later drag, which the
    // comparisons with m_context in the handlers rely on.
    m_context = GDK_DRAG_CONTEXT(g_object_ref(context));
}

// May be called with no drag in progress, as begin() and the destructor do; each step then does
// nothing.
void ScreenDropTarget::end() {
    if (m_leaveIdle) g_source_remove(m_leaveIdle);
    m_leaveIdle = 0;
    // The member is emptied before cancel() runs, so nothing reached from there finds the old
    // session.
    if (auto session = std::exchange(m_session, nullptr); session && !session->isEnded()) session->cancel();
    if (m_context) g_object_unref(m_context);
    m_context = nullptr;
    m_asked = false;
    m_dropWaits = false;
}

gboolean ScreenDropTarget::onMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                    gpointer data) {
    auto* self = static_cast<ScreenDropTarget*>(data);
    auto window = self->m_window.lock();
    if (!window) return FALSE;
    if (context != self->m_context) self->begin(context);
    // The pointer is back over the area, so the pending end of the drag is called off.
    if (self->m_leaveIdle) {
        g_source_remove(self->m_leaveIdle);
        self->m_leaveIdle = 0;
    }
    const auto point = self->toBase(x, y);
    if (self->m_session) {
        self->moveTo(context, point, time);
        return TRUE;
    }
    // Until the files are here, the point is tested with the file URL type alone; elsewhere the
    // drag is refused without asking for its data.
    if (!appkit::DraggingSession::destinationAt(*window, point, {appkit::PasteboardTypes::fileURL})) {
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    // Over a view that takes files: what the drag holds decides, so it is asked for; the answer
    // brings the status.
    self->m_waitingPoint = point;
    // Motions keep coming while the answer is on its way; they only update the waiting point, and
    // the request goes out once per drag.
    if (!self->m_asked) {
        self->m_asked = true;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uriListTarget), time);
    }
    return TRUE;
}

void ScreenDropTarget::onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint,
                                      GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto* self = static_cast<ScreenDropTarget*>(data);
    // An answer for an earlier drag, or a second one for this drag, is ignored.
    if (context != self->m_context || self->m_session) return;
    // The other program's list may hold anything: only local file URLs go on, and only so many.
    std::vector<foundation::URL> urls;
    gchar** uris = selection ? gtk_selection_data_get_uris(selection) : nullptr;
    // The limit counts the URLs accepted, so entries that do not parse use up none of it.
    for (gchar** uri = uris; uri && *uri && urls.size() < maxDroppedFiles; ++uri)
        if (auto url = foundation::URL::fromString(*uri)) urls.push_back(std::move(*url));
    g_strfreev(uris);
    auto pasteboard = appkit::Pasteboard::drag();
    pasteboard->clearContents();
    if (!urls.empty()) pasteboard->writeFileURLs(urls);
    // Begun even when no URL was usable, with an empty pasteboard, so the drag still gets its
    // answer.
    self->m_session =
        appkit::DraggingSession::begin(nullptr, pasteboard, maskOf(gdk_drag_context_get_actions(context)));
    if (self->m_dropWaits)
        self->dropAt(context, self->m_waitingPoint, time);
    else
        self->moveTo(context, self->m_waitingPoint, time);
}

void ScreenDropTarget::moveTo(GdkDragContext* context, graphics::Point point, guint time) {
    auto window = m_window.lock();
    if (!window || !m_session) return;
    const auto operation = m_session->moveOver(*window, point);
    gdk_drag_status(context, actionFor(operation, context), time);
    m_server.noteActivity();
}

void ScreenDropTarget::onLeave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
    auto* self = static_cast<ScreenDropTarget*>(data);
    if (context != self->m_context || self->m_leaveIdle) return;
    // A drop comes right after its leave: only a leave that no drop follows ends the drag.
    self->m_leaveIdle = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ScreenDropTarget*>(data);
            // Cleared first so that end() does not try to remove the source that is running now.
            self->m_leaveIdle = 0;
            self->end();
            self->m_server.noteActivity();
            return G_SOURCE_REMOVE;
        },
        self);
}

gboolean ScreenDropTarget::onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                  gpointer data) {
    auto* self = static_cast<ScreenDropTarget*>(data);
    if (self->m_leaveIdle) {
        g_source_remove(self->m_leaveIdle);
        self->m_leaveIdle = 0;
    }
    if (context != self->m_context) self->begin(context);
    const auto point = self->toBase(x, y);
    if (self->m_session) {
        self->dropAt(context, point, time);
        return TRUE;
    }
    // The button is already up, so no further motion will come: onDataReceived carries out the
    // drop at this point.
    self->m_dropWaits = true;
    self->m_waitingPoint = point;
    if (!self->m_asked) {
        self->m_asked = true;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uriListTarget), time);
    }
    return TRUE;
}

void ScreenDropTarget::dropAt(GdkDragContext* context, graphics::Point point, guint time) {
    auto window = m_window.lock();
    bool taken = false;
    if (window && m_session) {
        // The drop point may differ from the last motion, and a session just begun has had none,
        // so the session is moved there before dropping.
        m_session->moveOver(*window, point);
        taken = m_session->drop();
    }
    // The files stay the other program's: nothing asks it to delete them, whatever the operation.
    gtk_drag_finish(context, taken, FALSE, time);
    // After gtk_drag_finish, which needs the context that end() lets go of. A session that drop()
    // left open is cancelled here.
    end();
    m_server.noteActivity();
}

} // namespace screen
