#pragma once

#include "Forward.h"
#include "ViewDump.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace screen {

// A save or open panel on the desktop: the desktop's own file chooser (GtkFileChooserNative, a portal's
// dialog where the desktop has one, GTK's dialog in the process otherwise), set up from the panel: its
// action (save, open files, choose a folder), the allowed types as a filter, the folder, the name, several
// files or one, hidden files, new folders, the prompt on its accept button. It is transient for the
// window the panel is a sheet of (or the main window), and modal.
//
// The person's answer goes to SavePanel::answer. An answer the panel refuses (a type it does not take,
// typed past the filter) does not lose the panel: the chooser opens again in the folder of the refused
// file, with the desktop's beep.
class ScreenFileChooser {
public:
    ScreenFileChooser(ScreenServices& server, const Ref<appkit::SavePanel>& panel, GtkWindow* parent);
    ~ScreenFileChooser();
    ScreenFileChooser(const ScreenFileChooser&) = delete;
    ScreenFileChooser& operator=(const ScreenFileChooser&) = delete;

    void show();
    void hide();

    // What the view dump says of it: GTK's own dialog, when the chooser is one in this process and shows.
    std::optional<ViewDump::ShownChooser> shown() const;

private:
    enum class Visibility { any, mapped };

    static void onResponse(GtkNativeDialog*, gint response, gpointer self);
    static void onDialogEvent(GtkWidget*, GdkEvent*, gpointer self);
    static void onAcceptChanged(gpointer self);
    void answer(gint response);
    // GTK's dialog behind the chooser, when it is one in this process: found among the toplevels by
    // its parent and title, since the chooser does not give it out.
    GtkWindow* dialogWindow(Visibility visibility) const;

    ScreenServices& m_server;
    Weak<appkit::SavePanel> m_panel;
    GtkFileChooserNative* m_chooser{nullptr};
    GtkWindow* m_parent{nullptr};
    GtkWindow* m_watchedDialog{nullptr};
    GtkWidget* m_watchedAccept{nullptr};
    std::string m_title;
    bool m_selectsFolders{false};
    int m_refusals{0};
};

} // namespace screen
