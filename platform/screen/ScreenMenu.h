#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace screen {

// An open model menu as a native GtkMenu, built from it when it opens: titles, enabled state, check
// marks, separators, submenus and the key equivalents shown beside the titles. Hidden items are left
// out. Activating an item goes through the menu's own choice (MenuAnchor::choose, or the submenu's
// performActionForItemAt); dismissing the GtkMenu closes the model's menu. The menu pops up relative
// to the anchor view's window, never at screen coordinates, so that it works on Wayland too.
class ScreenMenu {
public:
    ScreenMenu(ScreenServices& server, const Ref<appkit::Menu>& menu);
    ~ScreenMenu();
    ScreenMenu(const ScreenMenu&) = delete;
    ScreenMenu& operator=(const ScreenMenu&) = delete;

    // False when the anchor's view is not on the screen.
    bool popUp(ScreenWindow& over, const graphics::Rect& anchorInBase, bool dropsDown);
    void popDown();

    struct ShownItem {
        std::string title;
        bool enabled{false};
        bool checked{false};
        bool separator{false};
        // On the screen, y down; empty before the menu maps.
        graphics::Rect frame;
    };
    // The top level's items as shown, for the view dump.
    std::vector<ShownItem> shownItems() const;
    graphics::Rect screenFrame() const;
    // The submenus open on the screen, from the top level down, each with its items as shown.
    struct ShownSubmenu {
        graphics::Rect frame;
        std::vector<ShownItem> items;
    };
    std::vector<ShownSubmenu> shownSubmenus() const;
    Ref<appkit::Menu> menu() const { return m_menu.lock(); }

private:
    struct Activation {
        ScreenMenu* owner;
        Weak<appkit::Menu> menu;
        std::size_t index;
        bool topLevel;
    };
    struct Submenu {
        GtkWidget* shell;
        Weak<appkit::Menu> menu;
        std::vector<std::pair<GtkWidget*, std::size_t>> items;
    };
    GtkWidget* build(const Ref<appkit::Menu>& menu, bool topLevel);
    void noteMapped(GtkWidget* shell);
    static void onActivate(GtkMenuItem*, gpointer activation);
    static void onDeactivate(GtkMenuShell*, gpointer self);

    ScreenServices& m_server;
    Weak<appkit::Menu> m_menu;
    GtkWidget* m_widget{nullptr};
    std::vector<std::pair<GtkWidget*, std::size_t>> m_topItems;
    std::vector<Submenu> m_submenus;
    std::vector<std::unique_ptr<Activation>> m_activations;
};

} // namespace screen
