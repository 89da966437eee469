#pragma once

#include "MainLoopSource.h"
#include "ScreenAppearance.h"
#include "ScreenClipboard.h"
#include "ScreenNotifications.h"
#include "ScreenServices.h"

#include "Forward.h"

#include <appkit/Forward.h>
#include <appkit/WindowServer.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace screen {

// The window server over GTK 3: each window the model orders front becomes a ScreenWindow, each open
// menu a GtkMenu, each shown popover a GtkPopover over its parent, each running save or open panel the
// desktop's file chooser (ScreenFileChooser); the general pasteboard is the desktop's clipboard
// (ScreenClipboard). The model's main loop runs inside GLib's (MainLoopSource).
//
// A window is drawn again where the model reports damage (windowNeedsDisplay), at GTK's next frame.
// With VL_SCREEN_DUMP=FILE the view dump is rewritten once a frame that shows changes is on the screen,
// and after each turn that handled input or queued work, once GLib is idle (see ViewDump.h). The parts
// it holds reach it only through ScreenServices.
class GtkWindowServer final : public appkit::WindowServer, public ScreenServices {
public:
    GtkWindowServer();
    ~GtkWindowServer() override;

    void windowDidOrderFront(appkit::Window& window) override;
    void windowDidOrderOut(appkit::Window& window) override;
    void windowDidChange(appkit::Window& window, appkit::WindowChange change) override;
    void windowNeedsDisplay(appkit::Window& window, const graphics::Rect& rect) override;
    void windowDidScrollRect(appkit::Window& window, const graphics::Rect& rect,
                             graphics::Size offset) override;
    void windowDisplayIfNeeded(appkit::Window& window) override;
    std::optional<appkit::ScreenArea> screenArea(const appkit::Window* window) const override;
    void menuDidOpen(appkit::Menu& menu) override;
    void menuDidClose(appkit::Menu& menu) override;
    void popoverDidShow(appkit::Popover& popover) override;
    void popoverDidClose(appkit::Popover& popover) override;
    void modalSessionDidBegin(appkit::Window& window) override;
    void modalSessionDidEnd(appkit::Window& window) override;
    void generalPasteboardDidChange(appkit::Pasteboard& pasteboard) override;
    void processWillEnd() override;
    void deliverNotification(const std::string& title, const std::string& informativeText) override;

    // The run loop's host while this server is installed.
    foundation::RunLoop::Host& loopHost() { return m_loop; }

    ScreenScratch& scratch() override { return *m_scratch; }
    ScreenWindow* screenWindow(const appkit::Window& window) const override;
    void noteActivity() override { m_loop.noteActivity(); }
    void didDraw(bool showsChanges) override;

private:
    void idleAfterWork();
    void writeDump();
    // Destroys on the next idle what GTK may still be using now (a menu inside its own activation).
    void retire(std::unique_ptr<ScreenMenu> menu);
    void showChooser(appkit::SavePanel& panel);
    // Every window is drawn again in the desktop's new appearance.
    void appearanceDidChange();

    MainLoopSource m_loop;
    ScreenAppearance m_appearance{[this] { appearanceDidChange(); }};
    std::unique_ptr<ScreenScratch> m_scratch;
    std::map<const appkit::Window*, std::unique_ptr<ScreenWindow>> m_windows;
    std::map<const appkit::Popover*, std::unique_ptr<ScreenWindow>> m_popovers;
    std::map<const appkit::Menu*, std::unique_ptr<ScreenMenu>> m_menus;
    std::vector<std::unique_ptr<ScreenMenu>> m_retired;
    std::vector<std::unique_ptr<ScreenWindow>> m_retiredWindows;
    std::map<const appkit::Window*, std::unique_ptr<ScreenFileChooser>> m_choosers;
    std::vector<std::unique_ptr<ScreenFileChooser>> m_retiredChoosers;
    ScreenClipboard m_clipboard{*this};
    ScreenNotifications m_notifications;
    std::optional<std::string> m_dumpPath;
    std::uint64_t m_dumpSerial{0};
    bool m_inIdle{false};
    // The next dump waits for the frame that shows the turn's changes, so that what it says is on the
    // screen when a test reads it.
    bool m_dumpAfterFrame{false};
    unsigned m_dumpIdle{0};
};

} // namespace screen
