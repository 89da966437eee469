/*
 * Mirrors a model menu as GTK menus, built once in the constructor, so later changes to the
 * model's items do not alter the widgets. Each widget is paired with its item's index in the
 * model, which is how an activation finds its item and how the view dump matches titles with
 * frames. popUp shows the menu at a rectangle; when GTK dismisses it, onDeactivate closes the
 * model's menu on idle, after onActivate has had its turn. Menus are held weakly, so a callback
 * that comes after the model's menu is gone does nothing.
 */
#include "ScreenMenu.h"

#include "ScreenServices.h"
#include "ScreenWindow.h"

#include <appkit/Event.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>

#include <cmath>

namespace screen {

namespace {

// Command is shown as Ctrl and Option as Alt, so Command with Shift reads Ctrl+Shift. Other flags
// are dropped.
GdkModifierType acceleratorModifiers(appkit::ModifierFlags flags) {
    int mods = 0;
    if (flags & appkit::modifier::command) mods |= GDK_CONTROL_MASK;
    if (flags & appkit::modifier::option) mods |= GDK_MOD1_MASK;
    if (flags & appkit::modifier::shift) mods |= GDK_SHIFT_MASK;
    return static_cast<GdkModifierType>(mods);
}

// What the item reads as: its title, or the text of its styled title.
std::string shownTitle(const appkit::MenuItem& item) {
    // A styled title is used only when the plain one is empty.
    if (item.title().empty() && item.attributedTitle()) return item.attributedTitle()->string();
    return item.title();
}

// An item whose submenu has nothing to show would open an empty sliver: it shows, and opens nothing.
bool isChoosable(const appkit::MenuItem& item) {
    return item.isEnabled() && (!item.submenu() || item.submenu()->hasItemToShow());
}

// On idle, after the activation that GTK runs next, if any: a chosen item closes the menu itself.
void closeAfterActivation(appkit::Menu& menu) {
    // The callback holds a weak reference of its own, so the menu may go away before idle comes.
    // The open check covers a menu that onActivate has already closed, and the last function frees
    // the reference whether or not the callback ran.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto* held = static_cast<Weak<appkit::Menu>*>(data);
            if (auto menu = held->lock(); menu && menu->isOpen()) menu->close();
            return G_SOURCE_REMOVE;
        },
        new Weak<appkit::Menu>(menu.selfRef<appkit::Menu>()),
        [](gpointer data) { delete static_cast<Weak<appkit::Menu>*>(data); });
}

} // namespace

ScreenMenu::ScreenMenu(ScreenServices& server, const Ref<appkit::Menu>& menu)
    : m_server(server), m_menu(menu) {
    m_widget = build(menu, true);
    // A new menu has a floating reference; sinking it makes this object the owner until the
    // destructor releases it.
    g_object_ref_sink(m_widget);
    g_signal_connect(m_widget, "deactivate", G_CALLBACK(onDeactivate), this);
    noteMapped(m_widget);
    // Has to follow build, which fills the list of submenus.
    for (const auto& submenu : m_submenus)
        noteMapped(submenu.shell);
}

// A GtkMenu sits in a toplevel window of its own, and that window is the one that maps.
void ScreenMenu::noteMapped(GtkWidget* shell) {
    // Where the items are is known once the menu maps: the view dump says it then.
    g_signal_connect_swapped(gtk_widget_get_toplevel(shell), "map-event",
                             G_CALLBACK(+[](gpointer self) -> gboolean {
                                 static_cast<ScreenMenu*>(self)->m_server.noteActivity();
                                 return FALSE;
                             }),
                             this);
}

// The handlers go first, so that popping down does not run onDeactivate on an object being
// destroyed. Destroying the widget takes the submenus attached to its items with it; the last
// unref gives back the reference sunk in the constructor.
ScreenMenu::~ScreenMenu() {
    g_signal_handlers_disconnect_by_data(m_widget, this);
    gtk_menu_popdown(GTK_MENU(m_widget));
    gtk_widget_destroy(m_widget);
    g_object_unref(m_widget);
}

// Calls itself for each submenu with something to show. The index kept with a widget is the item's
// place in the model, not in the GTK menu: with the second of three items hidden, the pairs hold 0
// and 2.
GtkWidget* ScreenMenu::build(const Ref<appkit::Menu>& menu, bool topLevel) {
    GtkWidget* shell = gtk_menu_new();
    std::vector<std::pair<GtkWidget*, std::size_t>> shownItems;
    const auto& items = menu->items();
    // A pull-down button's first item is its title, shown on the button and not in the menu.
    const std::size_t first = topLevel ? menu->anchor().firstShownItem : 0;
    for (std::size_t index = first; index < items.size(); ++index) {
        const auto& item = items[index];
        if (item->isHidden()) continue;
        GtkWidget* widget = nullptr;
        if (item->isSeparatorItem()) {
            // Separators get a widget and a pair as well, but no key, submenu or activation.
            widget = gtk_separator_menu_item_new();
        } else if (item->state() != appkit::ControlStateValue::off) {
            widget = gtk_check_menu_item_new_with_label(shownTitle(*item).c_str());
            // Setting the check emits "activate", so it must come before the handler is connected
            // further down; otherwise building the menu would perform the item's action.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
            gtk_check_menu_item_set_inconsistent(GTK_CHECK_MENU_ITEM(widget),
                                                 item->state() == appkit::ControlStateValue::mixed);
        } else {
            widget = gtk_menu_item_new_with_label(shownTitle(*item).c_str());
        }
        if (!item->isSeparatorItem()) {
            gtk_widget_set_sensitive(widget, isChoosable(*item));
            if (auto key = item->keyEquivalent(); !key.empty()) {
                // Only the first character of the key equivalent is used. It is shown in its
                // lower-case form, with Shift coming from the modifier mask.
                const guint keyval = gdk_unicode_to_keyval(g_utf8_get_char(key.c_str()));
                // The label only displays the shortcut; no accelerator is registered with GTK
                // here.
                if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget)); GTK_IS_ACCEL_LABEL(label))
                    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), gdk_keyval_to_lower(keyval),
                                              acceleratorModifiers(item->keyEquivalentModifierMask()));
            }
            if (auto submenu = item->submenu()) {
                // A submenu with nothing to show is neither attached nor given an activation, and
                // its item is already insensitive.
                if (submenu->hasItemToShow())
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build(submenu, false));
            } else {
                // Allocated on its own, because GTK keeps the pointer: the vector may move its
                // elements as it grows, but the activation stays where it is.
                auto& activation = m_activations.emplace_back(
                    std::make_unique<Activation>(Activation{this, menu, index, topLevel}));
                g_signal_connect(widget, "activate", G_CALLBACK(onActivate), activation.get());
            }
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
        shownItems.emplace_back(widget, index);
    }
    // For a GtkMenu this shows the items and not the menu itself, which waits for popUp.
    gtk_widget_show_all(shell);
    if (topLevel)
        m_topItems = std::move(shownItems);
    else
        m_submenus.push_back({shell, menu, std::move(shownItems)});
    return shell;
}

// Returns false, with nothing shown, while the window's area has no GDK window to place the menu
// against.
bool ScreenMenu::popUp(ScreenWindow& over, const graphics::Rect& anchorInBase, bool dropsDown) {
    GtkWidget* area = over.drawingArea();
    GdkWindow* gdk = area ? gtk_widget_get_window(area) : nullptr;
    if (!gdk) return false;
    auto rect = over.toWidget(anchorInBase);
    // The origin rounds down and the size up: x 10.4 with width 20.2 becomes 10 and 21. An empty
    // anchor still gets one pixel each way.
    GdkRectangle target{static_cast<int>(std::floor(rect.minX())), static_cast<int>(std::floor(rect.minY())),
                        std::max(1, static_cast<int>(std::ceil(rect.width()))),
                        std::max(1, static_cast<int>(std::ceil(rect.height())))};
    // GTK takes the device and time for its grab from the event that led here. This is a copy, to
    // be freed below, and null when no event is being handled.
    GdkEvent* trigger = gtk_get_current_event();
    gtk_menu_attach_to_widget(GTK_MENU(m_widget), area, nullptr);
    // The menu's top left corner meets the anchor's bottom left when it drops down, and the
    // anchor's top left otherwise.
    gtk_menu_popup_at_rect(GTK_MENU(m_widget), gdk, &target,
                           dropsDown ? GDK_GRAVITY_SOUTH_WEST : GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
    return true;
}

// For a close that starts in the model: with the handler gone, GTK's deactivation is not reported
// back as a second close. A later popUp on this object would not report its dismissal either.
void ScreenMenu::popDown() {
    g_signal_handlers_disconnect_by_data(m_widget, this);
    gtk_menu_popdown(GTK_MENU(m_widget));
}

void ScreenMenu::onActivate(GtkMenuItem*, gpointer data) {
    auto* activation = static_cast<Activation*>(data);
    auto menu = activation->menu.lock();
    if (!menu) return;
    auto top = activation->owner->m_menu.lock();
    // The anchor's choose callback takes the place of the item's action, but only for top-level
    // items; an item in a submenu performs its own.
    if (activation->topLevel && menu->anchor().choose)
        menu->anchor().choose(activation->index);
    else
        menu->performActionForItemAt(activation->index);
    // The activation's menu may be a submenu, so the top menu is the one closed. The close queued
    // by onDeactivate then finds it no longer open.
    if (top && top->isOpen()) top->close();
    activation->owner->m_server.noteActivity();
}

void ScreenMenu::onDeactivate(GtkMenuShell*, gpointer data) {
    auto* self = static_cast<ScreenMenu*>(data);
    // GTK deactivates before it activates the chosen item: the model's menu closes after that, on idle.
    auto menu = self->m_menu.lock();
    if (menu) closeAfterActivation(*menu);
}

namespace {

// Gives the frame in the coordinates of the root window, or an empty rectangle while the menu is
// not mapped.
graphics::Rect frameOfShell(GtkWidget* shell) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(shell);
    if (!toplevel || !gtk_widget_get_mapped(toplevel)) return {};
    GdkWindow* gdk = gtk_widget_get_window(toplevel);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(gdk_window_get_width(gdk)),
            static_cast<double>(gdk_window_get_height(gdk))};
}

// Titles and states are read from the model now, while the widgets date from the build; an index
// the model no longer has is skipped.
std::vector<ScreenMenu::ShownItem> itemsOf(GtkWidget* shell, const appkit::Menu& menu,
                                           const std::vector<std::pair<GtkWidget*, std::size_t>>& items) {
    std::vector<ScreenMenu::ShownItem> shown;
    const bool mapped = gtk_widget_get_mapped(shell);
    for (const auto& [widget, index] : items) {
        auto item = menu.item(index);
        if (!item) continue;
        ScreenMenu::ShownItem entry;
        entry.title = shownTitle(*item);
        entry.enabled = isChoosable(*item);
        // A mixed state does not count as checked, though its widget is drawn with a check mark of
        // its own kind.
        entry.checked = item->state() == appkit::ControlStateValue::on;
        entry.separator = item->isSeparatorItem();
        // An item has no window of its own: its allocation is in the window of the menu's scrolled area.
        if (GdkWindow* gdk = gtk_widget_get_window(widget); mapped && gdk) {
            int x = 0;
            int y = 0;
            gdk_window_get_origin(gdk, &x, &y);
            GtkAllocation allocation;
            gtk_widget_get_allocation(widget, &allocation);
            entry.frame = {static_cast<double>(x + allocation.x), static_cast<double>(y + allocation.y),
                           static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
        }
        shown.push_back(std::move(entry));
    }
    return shown;
}

} // namespace

graphics::Rect ScreenMenu::screenFrame() const {
    return frameOfShell(m_widget);
}

std::vector<ScreenMenu::ShownItem> ScreenMenu::shownItems() const {
    auto menu = m_menu.lock();
    if (!menu) return {};
    return itemsOf(m_widget, *menu, m_topItems);
}

std::vector<ScreenMenu::ShownSubmenu> ScreenMenu::shownSubmenus() const {
    std::vector<ShownSubmenu> shown;
    // Built top down, so a submenu comes after the one it opens from.
    for (const auto& submenu : m_submenus) {
        auto menu = submenu.menu.lock();
        // Submenus that are not open at the moment are left out.
        if (!menu || !gtk_widget_get_mapped(submenu.shell)) continue;
        shown.push_back({frameOfShell(submenu.shell), itemsOf(submenu.shell, *menu, submenu.items)});
    }
    return shown;
}

} // namespace screen
