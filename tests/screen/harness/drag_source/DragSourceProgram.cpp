// A stand-in for a file manager in the screen tests: one small window, placed where it is told, that
// offers the files named on its command line as a drag source (text/uri-list, to be copied), as a file
// manager's icons do. It says on its standard output, a line each, what its drag goes through:
//   ready X Y WIDTH HEIGHT   its window shows there (screen points)
//   begin                    a drag started from it
//   action copy|move|link|none   what the window under the pointer said a drop would do
//   failed                   the drag ended with no drop taken
//   end                      the drag is over
//
//   screen-drag-source X Y FILE...
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const char* actionName(GdkDragAction action) {
    if (action & GDK_ACTION_COPY) return "copy";
    if (action & GDK_ACTION_MOVE) return "move";
    if (action & GDK_ACTION_LINK) return "link";
    return "none";
}

void onActionChanged(GdkDragContext*, GdkDragAction action, gpointer) {
    say(std::string("action ") + actionName(action));
}

void onBegin(GtkWidget*, GdkDragContext* context, gpointer) {
    say("begin");
    g_signal_connect(context, "action-changed", G_CALLBACK(onActionChanged), nullptr);
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    std::vector<gchar*> list;
    for (auto& uri : uris)
        list.push_back(uri.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

gboolean onFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
    say("failed");
    // No animation of the icon flying back: the drag is over at once.
    return TRUE;
}

void onEnd(GtkWidget*, GdkDragContext*, gpointer) {
    say("end");
}

gboolean onMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    say("ready " + std::to_string(x) + " " + std::to_string(y) + " " +
        std::to_string(gtk_widget_get_allocated_width(widget)) + " " +
        std::to_string(gtk_widget_get_allocated_height(widget)));
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: screen-drag-source X Y FILE...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
        if (!uri) {
            std::fprintf(stderr, "not an absolute path: %s\n", argv[i]);
            return 2;
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Files");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 100);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("Files"));
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-begin", G_CALLBACK(onBegin), nullptr);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
    g_signal_connect(box, "drag-failed", G_CALLBACK(onFailed), nullptr);
    g_signal_connect(box, "drag-end", G_CALLBACK(onEnd), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(onMapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
