#pragma once

#include "Forward.h"

#include <foundation/Data.h>
#include <foundation/URL.h>

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screen {

// The general pasteboard as the desktop's clipboard (the CLIPBOARD selection), both ways.
//
// What the model puts on the general pasteboard is offered to other programs once the turn's writes
// are done: its text as UTF-8 text (and the older text targets), its file URLs as text/uri-list, its PNG
// and TIFF images under their MIME types, each converted only when another program asks for it. What
// another program puts on the clipboard is brought into the pasteboard, through its own writing calls,
// as soon as the desktop says the clipboard changed hands: its text, its files and its PNG image, each
// within a size limit, since it is outside input. Text that is too large, holds a NUL or is no UTF-8 is
// refused whole: the pasteboard holds why (refusedText) in its place, which a paste tells the person.
//
// What the model offered last stays pasteable after the program ends where the desktop runs a clipboard
// manager: the program hands it over as it ends (keepAfterExit).
//
// Until that has arrived, keys and clicks wait (at most holdLimitMilliseconds), so that a paste typed
// right after copying in another program pastes what was copied there and not what the pasteboard held
// before. They are handled afterwards in the order they came.
class ScreenClipboard {
public:
    explicit ScreenClipboard(ScreenServices& server);
    ~ScreenClipboard();
    ScreenClipboard(const ScreenClipboard&) = delete;
    ScreenClipboard& operator=(const ScreenClipboard&) = delete;

    // The model changed the general pasteboard.
    void pasteboardDidChange();
    // What the model offers is handed to the desktop's clipboard manager (the owner of the
    // CLIPBOARD_MANAGER selection), which keeps it once the program has ended; waits for it, as long as
    // GTK lets it. Nothing happens where no manager runs or another program owns the clipboard.
    void keepAfterExit();

    static constexpr unsigned holdLimitMilliseconds = 1500;
    // What is brought in from another program, at most.
    static constexpr std::size_t maxTextBytes = std::size_t{16} << 20;
    static constexpr std::size_t maxImageBytes = std::size_t{64} << 20;
    static constexpr std::size_t maxFiles = 10000;

private:
    // What another program's clipboard holds, gathered from its answers before it goes in at once.
    struct Incoming {
        std::uint64_t serial{0};
        int pending{0};
        std::optional<std::string> text;
        // Why text that came cannot be pasted.
        std::optional<std::string> refusedText;
        std::vector<foundation::URL> files;
        std::optional<foundation::Data> png;
    };

    void claim();
    void fetch();
    void arrived();
    void bringIn(const Incoming& incoming);
    void hold();
    void release();
    void replayHeld();

    static void onOwnerChange(GtkClipboard*, GdkEvent* event, gpointer self);
    static void onGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer self);
    static void onClear(GtkClipboard*, gpointer self);
    static void onTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer token);
    static void onText(GtkClipboard*, const gchar* text, gpointer token);
    static void onUTF8Text(GtkClipboard*, GtkSelectionData* data, gpointer token);
    // Text of another program, taken whole or refused whole.
    void takeText(const char* bytes, std::size_t length);
    static void onURIs(GtkClipboard*, gchar** uris, gpointer token);
    static void onPNG(GtkClipboard*, GtkSelectionData* data, gpointer token);
    static void onEvent(GdkEvent* event, gpointer self);

    ScreenServices& m_server;
    GtkClipboard* m_clipboard{nullptr};
    // The clipboard is the model's: other programs' requests are answered from the general pasteboard.
    bool m_owned{false};
    // The server's own writes of another program's clipboard, which are not offered back.
    bool m_bringingIn{false};
    unsigned m_claimIdle{0};
    std::uint64_t m_serial{0};
    Incoming m_incoming;
    // A fetch is on its way: input waits.
    bool m_waiting{false};
    unsigned m_holdTimeout{0};
    unsigned m_replayIdle{0};
    std::vector<GdkEvent*> m_held;
};

} // namespace screen
