/*
 * Mirrors the application's windows, popovers, menus and save panels as GTK objects, kept in maps
 * keyed by the model object's address. Showing one fills a map; closing it takes the object off
 * the screen and moves it to a retired list, since GTK may still be inside one of its handlers.
 * Closing also calls noteActivity, which schedules the idle turn. That turn empties the retired
 * lists, lets the window models update, and decides whether the view dump is written now or only
 * after the next frame, when didDraw queues it.
 */
#include "GtkWindowServer.h"

#include "ScreenFileChooser.h"
#include "ScreenMenu.h"
#include "ScreenPlacement.h"
#include "ScreenSurface.h"
#include "ScreenWindow.h"
#include "ViewDump.h"

#include <appkit/Application.h>
#include <appkit/Menu.h>
#include <appkit/Popover.h>
#include <appkit/SavePanel.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Log.h>

#include <nlohmann/json.hpp>

#include <gtk/gtk.h>

#include <cstdlib>

namespace screen {

GtkWindowServer::GtkWindowServer()
    : m_loop([this] { idleAfterWork(); }), m_scratch(std::make_unique<ScreenScratch>()) {
    // A test-only switch: the screen tests read where everything is from this file.
    if (const char* path = std::getenv("VL_SCREEN_DUMP"); path && *path) m_dumpPath = path;
}

// The queued dump holds a bare pointer to this server, so it is removed before anything is
// destroyed. The maps and lists are then emptied by hand: choosers, menus and popovers go before
// the open windows they were put over, and all of them while the server's other members still
// exist.
GtkWindowServer::~GtkWindowServer() {
    if (m_dumpIdle) g_source_remove(m_dumpIdle);
    m_choosers.clear();
    m_retiredChoosers.clear();
    m_menus.clear();
    m_retired.clear();
    m_retiredWindows.clear();
    m_popovers.clear();
    m_windows.clear();
}

void GtkWindowServer::appearanceDidChange() {
    for (const auto& [window, shown] : m_windows)
        shown->invalidateAll();
    for (const auto& [popover, shown] : m_popovers)
        shown->invalidateAll();
    // The idle turn looks at the new damage and holds the dump back while a frame is due.
    noteActivity();
}

// Ordinary windows are found by key. A popover is keyed by the popover and not by its window, so
// those are walked and their windows compared. The result is null for a window that is not shown,
// and the callbacks below then do nothing.
ScreenWindow* GtkWindowServer::screenWindow(const appkit::Window& window) const {
    if (auto it = m_windows.find(&window); it != m_windows.end()) return it->second.get();
    for (const auto& [popover, shown] : m_popovers)
        if (shown->window().get() == &window) return shown.get();
    return nullptr;
}

// Windows

void GtkWindowServer::windowDidOrderFront(appkit::Window& window) {
    // A save panel gets a file chooser in place of a ScreenWindow, so it never enters m_windows.
    if (auto* panel = dynamic_cast<appkit::SavePanel*>(&window)) {
        showChooser(*panel);
        return;
    }
    // The lookup leaves an empty slot for a window seen for the first time. One that is ordered
    // front again while shown keeps its ScreenWindow.
    auto& shown = m_windows[&window];
    if (!shown) shown = std::make_unique<ScreenWindow>(*this, window.selfRef<appkit::Window>());
    shown->show();
    noteActivity();
}

void GtkWindowServer::windowDidOrderOut(appkit::Window& window) {
    // Panels live in their own map, so it is searched before the windows.
    if (auto chooser = m_choosers.find(&window); chooser != m_choosers.end()) {
        // Perhaps from inside the chooser's own answer: destroyed once GTK is done with it.
        chooser->second->hide();
        m_retiredChoosers.push_back(std::move(chooser->second));
        m_choosers.erase(chooser);
        noteActivity();
        return;
    }
    auto it = m_windows.find(&window);
    if (it == m_windows.end()) return;
    // Off the screen now; destroyed once GTK is done with the event that closed it, which may be one of
    // the window's own.
    it->second->hide();
    // Moved out before the erase, which would otherwise destroy the window right here.
    m_retiredWindows.push_back(std::move(it->second));
    m_windows.erase(it);
    noteActivity();
}

void GtkWindowServer::windowDidChange(appkit::Window& window, appkit::WindowChange change) {
    if (auto* shown = screenWindow(window)) shown->update(change);
}

void GtkWindowServer::windowNeedsDisplay(appkit::Window& window, const graphics::Rect& rect) {
    if (auto* shown = screenWindow(window)) shown->invalidate(rect);
}

void GtkWindowServer::windowDidScrollRect(appkit::Window& window, const graphics::Rect& rect,
                                          graphics::Size offset) {
    if (auto* shown = screenWindow(window)) shown->scroll(rect, offset);
}

void GtkWindowServer::windowDisplayIfNeeded(appkit::Window& window) {
    if (auto* shown = screenWindow(window)) shown->displayNow();
}

std::optional<appkit::ScreenArea> GtkWindowServer::screenArea(const appkit::Window* window) const {
    const auto* shown = window ? screenWindow(*window) : nullptr;
    // Without a window, or with one that is not shown, the monitor is picked with no window to go
    // by. An empty frame means that no area is known.
    auto area = shown ? shown->screenArea() : ScreenPlacement::monitorFor(nullptr, nullptr);
    if (area.frame.isEmpty()) return std::nullopt;
    return area;
}

void GtkWindowServer::modalSessionDidBegin(appkit::Window& window) {
    if (auto* shown = screenWindow(window)) shown->setModal(true);
}

void GtkWindowServer::modalSessionDidEnd(appkit::Window& window) {
    if (auto* shown = screenWindow(window)) shown->setModal(false);
}

// Panels and the clipboard

void GtkWindowServer::showChooser(appkit::SavePanel& panel) {
    // A panel that is not running gets no chooser, and ordering it front again while its chooser
    // is up changes nothing.
    if (!panel.isRunning() || m_choosers.count(&panel)) return;
    // Over the window it is a sheet of, or the main one for a panel of the application.
    auto parent = panel.sheetParent();
    if (!parent) parent = appkit::Application::shared()->mainWindow();
    // A parent that is not shown counts as none: the chooser then gets a null parent window.
    auto* over = parent ? screenWindow(*parent) : nullptr;
    auto chooser = std::make_unique<ScreenFileChooser>(*this, panel.selfRef<appkit::SavePanel>(),
                                                       over ? over->gtkWindow() : nullptr);
    chooser->show();
    m_choosers[&panel] = std::move(chooser);
}

void GtkWindowServer::generalPasteboardDidChange(appkit::Pasteboard&) {
    m_clipboard.pasteboardDidChange();
}

void GtkWindowServer::processWillEnd() {
    m_notifications.flush();
    m_clipboard.keepAfterExit();
}

void GtkWindowServer::deliverNotification(const std::string& title, const std::string& informativeText) {
    m_notifications.deliver(title, informativeText);
}

// Menus

void GtkWindowServer::menuDidOpen(appkit::Menu& menu) {
    // The menu is placed from its anchor view. If that view is gone, is in no window, or its
    // window is not shown, nothing opens.
    const auto& anchor = menu.anchor();
    auto view = anchor.view.lock();
    auto window = view ? view->window() : nullptr;
    auto* over = window ? screenWindow(*window) : nullptr;
    if (!over) return;
    auto shown = std::make_unique<ScreenMenu>(*this, menu.selfRef<appkit::Menu>());
    // An anchor rectangle with an area asks for a drop-down; an empty one has nothing to drop down
    // from.
    const bool dropsDown = !anchor.rect.isEmpty();
    // The map changes only once popUp has succeeded. On failure the new menu is destroyed here and
    // an earlier entry for the same menu stays.
    if (!shown->popUp(*over, view->convertRectTo(anchor.rect, nullptr), dropsDown)) return;
    // Assigning over the earlier entry would destroy it at once; retiring it first keeps it until
    // the idle turn.
    if (auto previous = m_menus.find(&menu); previous != m_menus.end()) retire(std::move(previous->second));
    m_menus[&menu] = std::move(shown);
    noteActivity();
}

void GtkWindowServer::menuDidClose(appkit::Menu& menu) {
    auto it = m_menus.find(&menu);
    // A menu that was never put up has no entry, so closing it does nothing.
    if (it == m_menus.end()) return;
    it->second->popDown();
    retire(std::move(it->second));
    m_menus.erase(it);
    noteActivity();
}

void GtkWindowServer::retire(std::unique_ptr<ScreenMenu> menu) {
    m_retired.push_back(std::move(menu));
    noteActivity();
}

// Popovers

void GtkWindowServer::popoverDidShow(appkit::Popover& popover) {
    auto view = popover.positioningView();
    auto window = view ? view->window() : nullptr;
    auto* parent = window ? screenWindow(*window) : nullptr;
    // The popover needs a shown window to hang from and a window of its own to draw.
    if (!parent || !popover.window()) return;
    // An empty positioning rectangle stands for the whole view.
    auto rect = view->convertRectTo(
        popover.positioningRect().isEmpty() ? view->bounds() : popover.positioningRect(), nullptr);
    auto shown = std::make_unique<ScreenWindow>(*this, popover.selfRef<appkit::Popover>(), *parent, rect);
    shown->show();
    m_popovers[&popover] = std::move(shown);
    noteActivity();
}

void GtkWindowServer::popoverDidClose(appkit::Popover& popover) {
    auto it = m_popovers.find(&popover);
    if (it == m_popovers.end()) return;
    it->second->hide();
    m_retiredWindows.push_back(std::move(it->second));
    m_popovers.erase(it);
    noteActivity();
}

// Idle

void GtkWindowServer::idleAfterWork() {
    // If an update below runs a nested main loop, the idle callback can come round again. That
    // inner call returns at once instead of emptying the lists and walking the windows a second
    // time.
    if (m_inIdle) return;
    m_inIdle = true;
    m_retired.clear();
    m_retiredWindows.clear();
    m_retiredChoosers.clear();
    for (auto& [window, shown] : m_windows)
        if (auto model = shown->window()) model->update();
    // What the turn changed was reported as damage; a frame is due where there is some, else the screen
    // shows the turn already.
    auto drawing = [](const ScreenWindow& shown) { return shown.isMapped() && shown.hasPendingDamage(); };
    bool pending = false;
    for (auto& [popover, shown] : m_popovers)
        pending = pending || drawing(*shown);
    for (auto& [window, shown] : m_windows)
        pending = pending || drawing(*shown);
    // With damage pending, the dump waits for didDraw; without any, no frame is due and it is
    // written now. For example, a change in one mapped window gives pending = true, and nothing is
    // written until that window has been drawn.
    m_dumpAfterFrame = pending;
    if (!pending) writeDump();
    m_inIdle = false;
}

void GtkWindowServer::didDraw(bool showsChanges) {
    // What the frame shows is said at once, not at the next idle turn, which a busy X server delays.
    if (showsChanges) m_dumpAfterFrame = true;
    // Either no dump is waiting for a frame, or one is queued already and will read the state as
    // it stands when it runs.
    if (!m_dumpAfterFrame || m_dumpIdle) return;
    // Every window shows the turn's changes, not only the first one drawn.
    auto pending = [](const ScreenWindow& window) { return window.isMapped() && window.hasPendingDamage(); };
    // With two damaged windows, the call after the first is drawn finds the second still pending
    // and returns with m_dumpAfterFrame set. The call after the second clears the flag and queues
    // the dump.
    for (const auto& [key, window] : m_windows)
        if (pending(*window)) return;
    for (const auto& [key, window] : m_popovers)
        if (pending(*window)) return;
    m_dumpAfterFrame = false;
    // After the frame's other windows, and after GTK has handed the frame to the server.
    m_dumpIdle = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkWindowServer*>(data);
            // Forgotten before the dump is written: the source ends with this call, so the
            // destructor must not remove it again, and a later frame can queue another.
            self->m_dumpIdle = 0;
            self->writeDump();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkWindowServer::writeDump() {
    // No path is kept when VL_SCREEN_DUMP is unset or empty.
    if (!m_dumpPath) return;
    // What was drawn has reached the X server before a reader of the dump looks at the screen.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    std::vector<ViewDump::ShownChooser> choosers;
    for (const auto& [panel, chooser] : m_choosers)
        if (auto shown = chooser->shown()) choosers.push_back(std::move(*shown));
    std::vector<ViewDump::ShownWindow> windows;
    // Front to back, as the application orders them; popovers above all.
    for (const auto& [popover, shown] : m_popovers) {
        auto origin = shown->screenOrigin();
        if (auto window = shown->window(); window && origin) windows.push_back({window, "popover", *origin});
    }
    for (const auto& window : appkit::Application::shared()->windows()) {
        auto* shown = screenWindow(*window);
        auto origin = shown ? shown->screenOrigin() : std::nullopt;
        // A window that is not shown, or has no position on the screen, is left out.
        if (!origin) continue;
        windows.push_back({window, window->isSheet() ? "sheet" : "window", *origin});
    }
    std::vector<ViewDump::ShownMenu> menus;
    for (const auto& [menu, shown] : m_menus) {
        ViewDump::ShownMenu entry;
        entry.frame = shown->screenFrame();
        for (const auto& item : shown->shownItems())
            entry.items.push_back({item.title, item.enabled, item.checked, item.separator, item.frame});
        menus.push_back(std::move(entry));
        // Open submenus become entries of their own, directly after the menu they belong to.
        for (const auto& submenu : shown->shownSubmenus()) {
            ViewDump::ShownMenu opened{submenu.frame, {}};
            for (const auto& item : submenu.items)
                opened.items.push_back({item.title, item.enabled, item.checked, item.separator, item.frame});
            menus.push_back(std::move(opened));
        }
    }
    // The serial starts at 1 and goes up with each attempt, even one that fails, so two dumps
    // never share a number. A failed write is only logged.
    if (!ViewDump::write(*m_dumpPath, ViewDump::make(++m_dumpSerial, windows, menus, choosers)))
        foundation::Log::warning("The view dump could not be written to " + *m_dumpPath);
}

} // namespace screen
