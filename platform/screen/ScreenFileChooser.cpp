#include "ScreenFileChooser.h"

#include "ScreenServices.h"

#include <appkit/SavePanel.h>

#include <foundation/Joined.h>
#include <foundation/URL.h>

#include <cctype>
#include <string>
#include <vector>

namespace screen {

namespace {

// "*.jpg" matching JPG and Jpg too, as the panel's own check does, whether or not the chooser (GTK's
// dialog or a portal's) folds case itself.
std::string caseFreePattern(const std::string& extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // Glob characters in a type name match themselves.
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// A button label in GTK's mnemonic syntax, where an underscore marks the access key.
std::string buttonLabel(const std::string& text) {
    std::string label;
    for (char c : text) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

std::string chooserTitle(const appkit::SavePanel& panel) {
    if (!panel.title().empty()) return panel.title();
    if (!panel.message().empty()) return panel.message();
    return panel.prompt();
}

} // namespace

ScreenFileChooser::ScreenFileChooser(ScreenServices& server, const Ref<appkit::SavePanel>& panel,
                                     GtkWindow* parent)
    : m_server(server), m_panel(panel), m_parent(parent), m_title(chooserTitle(*panel)) {
    auto open = foundation::dynamicCast<appkit::OpenPanel>(panel);
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
    if (open) {
        m_selectsFolders = open->canChooseDirectories() && !open->canChooseFiles();
        action = m_selectsFolders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    }
    const std::string accept = buttonLabel(panel->prompt());
    m_chooser = gtk_file_chooser_native_new(m_title.c_str(), parent, action,
                                            accept.empty() ? nullptr : accept.c_str(), nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_chooser), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(m_chooser);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_show_hidden(chooser, panel->showsHiddenFiles());
    if (open) {
        gtk_file_chooser_set_select_multiple(chooser, open->allowsMultipleSelection());
    } else {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_create_folders(chooser, panel->canCreateDirectories());
    }
    // A panel that names no folder opens in the home folder, as the platform's do when they have none
    // to remember: GTK's own start, its recent files, lists no folders and takes no typed one.
    const auto& folder = panel->directoryURL();
    gtk_file_chooser_set_current_folder(chooser, folder ? folder->path().c_str()
                                                        : foundation::homeDirectory().c_str());
    if (!open && !panel->nameFieldStringValue().empty())
        gtk_file_chooser_set_current_name(chooser, panel->nameFieldStringValue().c_str());
    const auto& types = panel->allowedFileTypes();
    if (!types.empty() && !m_selectsFolders) {
        GtkFileFilter* filter = gtk_file_filter_new();
        for (const auto& type : types)
            gtk_file_filter_add_pattern(filter, caseFreePattern(type).c_str());
        gtk_file_filter_set_name(filter, foundation::joined(types, ", ").c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    g_signal_connect(m_chooser, "response", G_CALLBACK(onResponse), this);
}

ScreenFileChooser::~ScreenFileChooser() {
    g_signal_handlers_disconnect_by_data(m_chooser, this);
    if (m_watchedDialog) g_signal_handlers_disconnect_by_data(m_watchedDialog, this);
    if (m_watchedAccept) g_signal_handlers_disconnect_by_data(m_watchedAccept, this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(m_chooser));
    g_object_unref(m_chooser);
}

void ScreenFileChooser::show() {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_chooser));
    // GTK's dialog maps, moves, takes the focus and the keys on its own; the view dump follows it.
    if (GtkWindow* dialog = dialogWindow(Visibility::any)) {
        if (dialog != m_watchedDialog) {
            m_watchedDialog = dialog;
            g_signal_connect(dialog, "event-after", G_CALLBACK(onDialogEvent), this);
            // Greyed and ungreyed with no event of its own.
            if (GTK_IS_DIALOG(dialog))
                m_watchedAccept = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
            if (m_watchedAccept)
                g_signal_connect_swapped(m_watchedAccept, "notify::sensitive", G_CALLBACK(onAcceptChanged),
                                         this);
        }
        // Only shown by the chooser: the keys go to it, as the panel is the key window now.
        gtk_window_present(dialog);
    }
    m_server.noteActivity();
}

void ScreenFileChooser::onDialogEvent(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<ScreenFileChooser*>(self)->m_server.noteActivity();
}

void ScreenFileChooser::onAcceptChanged(gpointer self) {
    static_cast<ScreenFileChooser*>(self)->m_server.noteActivity();
}

void ScreenFileChooser::hide() {
    if (gtk_native_dialog_get_visible(GTK_NATIVE_DIALOG(m_chooser)))
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(m_chooser));
}

void ScreenFileChooser::onResponse(GtkNativeDialog*, gint response, gpointer self) {
    static_cast<ScreenFileChooser*>(self)->answer(response);
}

void ScreenFileChooser::answer(gint response) {
    auto panel = m_panel.lock();
    m_server.noteActivity();
    if (!panel || !panel->isRunning()) return;
    if (response != GTK_RESPONSE_ACCEPT) {
        panel->cancel();
        return;
    }
    std::vector<foundation::URL> urls;
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(m_chooser));
    for (GSList* entry = files; entry; entry = entry->next) {
        auto* file = static_cast<GFile*>(entry->data);
        if (gchar* path = g_file_get_path(file)) {
            urls.push_back(m_selectsFolders ? foundation::URL::fileURL(path, true)
                                            : foundation::URL::fileURL(path));
            g_free(path);
        }
    }
    g_slist_free_full(files, g_object_unref);
    // The chooser answered for the panel; the panel decides whether the answer stands.
    if (!urls.empty() && panel->answer(appkit::modalResponseOK, urls)) return;
    ++m_refusals;
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
    if (!urls.empty()) {
        auto* chooser = GTK_FILE_CHOOSER(m_chooser);
        gtk_file_chooser_set_current_folder(chooser, urls.front().deletingLastPathComponent().path().c_str());
        // The refused name stays to be mended, its extension apart from the rest as GTK selects it.
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE)
            gtk_file_chooser_set_current_name(chooser, urls.front().lastPathComponent().c_str());
    }
    show();
}

GtkWindow* ScreenFileChooser::dialogWindow(Visibility visibility) const {
    GtkWindow* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* entry = toplevels; entry && !found; entry = entry->next) {
        auto* window = GTK_WINDOW(entry->data);
        if (!GTK_IS_FILE_CHOOSER_DIALOG(window)) continue;
        if (visibility == Visibility::mapped && !gtk_widget_get_mapped(GTK_WIDGET(window))) continue;
        if (gtk_window_get_transient_for(window) != m_parent) continue;
        const char* title = gtk_window_get_title(window);
        if (title && m_title == title) found = window;
    }
    g_list_free(toplevels);
    return found;
}

std::optional<ViewDump::ShownChooser> ScreenFileChooser::shown() const {
    GtkWindow* window = dialogWindow(Visibility::mapped);
    GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (!gdk) return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    ViewDump::ShownChooser shown;
    shown.title = m_title;
    shown.frame = {static_cast<double>(x), static_cast<double>(y),
                   static_cast<double>(gdk_window_get_width(gdk)),
                   static_cast<double>(gdk_window_get_height(gdk))};
    shown.key = gtk_window_is_active(window);
    shown.refusals = m_refusals;
    shown.acceptEnabled = m_watchedAccept && gtk_widget_is_sensitive(m_watchedAccept);
    // The field that takes the keys: the name, or the location a person opens with Ctrl-L.
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus && GTK_IS_ENTRY(focus) && gtk_widget_get_mapped(focus))
        shown.focusedText = gtk_entry_get_text(GTK_ENTRY(focus));
    return shown;
}

} // namespace screen
