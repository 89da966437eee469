#include "ScreenClipboard.h"

#include "ScreenServices.h"

#include <appkit/Pasteboard.h>

#include <cstring>
#include <memory>
#include <utility>

namespace screen {

namespace {

enum TargetInfo : guint { textInfo = 1, fileInfo, pngInfo, tiffInfo };

const char* const pngTarget = "image/png";
const char* const tiffTarget = "image/tiff";

// A clipboard request's answer belongs to the fetch that asked; a later change of hands makes it stale.
struct Token {
    ScreenClipboard* clipboard;
    std::uint64_t serial;
};

bool isInput(GdkEventType type) {
    switch (type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
        return true;
    default:
        return false;
    }
}

} // namespace

ScreenClipboard::ScreenClipboard(ScreenServices& server) : m_server(server) {
    m_clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    g_signal_connect(m_clipboard, "owner-change", G_CALLBACK(onOwnerChange), this);
    gdk_event_handler_set(&ScreenClipboard::onEvent, this, nullptr);
    // What another program copied before this one started is there to paste too.
    fetch();
}

ScreenClipboard::~ScreenClipboard() {
    gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    g_signal_handlers_disconnect_by_data(m_clipboard, this);
    for (unsigned source : {m_claimIdle, m_holdTimeout, m_replayIdle})
        if (source) g_source_remove(source);
    for (GdkEvent* event : m_held)
        gdk_event_free(event);
    if (m_owned) gtk_clipboard_clear(m_clipboard);
}

// The model's copies

void ScreenClipboard::pasteboardDidChange() {
    if (m_bringingIn || m_claimIdle) return;
    // A copy clears and then writes: the clipboard is claimed once, for what the writes leave.
    m_claimIdle = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ScreenClipboard*>(data);
            self->m_claimIdle = 0;
            self->claim();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void ScreenClipboard::claim() {
    auto pasteboard = appkit::Pasteboard::general();
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    if (pasteboard->canReadItem({appkit::PasteboardTypes::plainText}))
        gtk_target_list_add_text_targets(targets, textInfo);
    if (!pasteboard->fileURLs().empty()) gtk_target_list_add_uri_targets(targets, fileInfo);
    if (pasteboard->canReadItem({appkit::PasteboardTypes::png}))
        gtk_target_list_add(targets, gdk_atom_intern_static_string(pngTarget), 0, pngInfo);
    if (pasteboard->canReadItem({appkit::PasteboardTypes::tiff}))
        gtk_target_list_add(targets, gdk_atom_intern_static_string(tiffTarget), 0, tiffInfo);
    int count = 0;
    GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
    gtk_target_list_unref(targets);
    // What the model wrote is newer than anything still on its way in.
    ++m_serial;
    release();
    if (count == 0) {
        if (m_owned) gtk_clipboard_clear(m_clipboard);
        m_owned = false;
    } else {
        m_owned = gtk_clipboard_set_with_data(m_clipboard, table, static_cast<guint>(count), &onGet, &onClear,
                                              this);
        // Every target, so that a paste after the program has ended gets what one before would.
        if (m_owned) gtk_clipboard_set_can_store(m_clipboard, nullptr, 0);
    }
    gtk_target_table_free(table, count);
}

void ScreenClipboard::keepAfterExit() {
    // A copy of the last turn, not yet offered, is what must be kept.
    if (m_claimIdle) {
        g_source_remove(m_claimIdle);
        m_claimIdle = 0;
        claim();
    }
    if (m_owned) gtk_clipboard_store(m_clipboard);
}

void ScreenClipboard::onGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
    auto pasteboard = appkit::Pasteboard::general();
    switch (static_cast<TargetInfo>(info)) {
    case textInfo:
        if (auto text = pasteboard->string(appkit::PasteboardTypes::plainText))
            gtk_selection_data_set_text(data, text->data(), static_cast<gint>(text->size()));
        return;
    case fileInfo: {
        std::vector<std::string> uris;
        for (const auto& url : pasteboard->fileURLs())
            uris.push_back(url.absoluteString());
        std::vector<gchar*> list;
        for (auto& uri : uris)
            list.push_back(uri.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
        return;
    }
    case pngInfo:
    case tiffInfo: {
        auto bytes =
            pasteboard->data(info == pngInfo ? appkit::PasteboardTypes::png : appkit::PasteboardTypes::tiff);
        if (bytes)
            gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                   reinterpret_cast<const guchar*>(bytes->data()),
                                   static_cast<gint>(bytes->size()));
        return;
    }
    }
}

void ScreenClipboard::onClear(GtkClipboard*, gpointer data) {
    static_cast<ScreenClipboard*>(data)->m_owned = false;
}

// Other programs' copies

void ScreenClipboard::onOwnerChange(GtkClipboard*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScreenClipboard*>(data);
    // Taking the clipboard for the model's own copy changes hands too.
    if (self->m_owned) return;
    self->fetch();
}

void ScreenClipboard::fetch() {
    m_incoming = Incoming{};
    m_incoming.serial = ++m_serial;
    hold();
    gtk_clipboard_request_targets(m_clipboard, &onTargets, new Token{this, m_serial});
}

void ScreenClipboard::onTargets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer data) {
    std::unique_ptr<Token> token(static_cast<Token*>(data));
    auto* self = token->clipboard;
    if (token->serial != self->m_serial) return;
    const bool text = atoms && gtk_targets_include_text(atoms, count);
    const bool files = atoms && gtk_targets_include_uri(atoms, count);
    bool png = false;
    GdkAtom utf8 = GDK_NONE;
    for (gint i = 0; atoms && i < count; ++i) {
        png = png || atoms[i] == gdk_atom_intern_static_string(pngTarget);
        for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8"})
            if (utf8 == GDK_NONE && atoms[i] == gdk_atom_intern_static_string(name)) utf8 = atoms[i];
    }
    self->m_incoming.pending = int(text) + int(files) + int(png);
    if (self->m_incoming.pending == 0) {
        // Nothing the model reads: a paste must not bring back what the pasteboard held before.
        self->arrived();
        return;
    }
    // UTF-8 text is taken whole, as its bytes: the toolkit's conversion would keep only a part of text
    // that holds a NUL or bytes that are no UTF-8.
    if (text && utf8 != GDK_NONE)
        gtk_clipboard_request_contents(clipboard, utf8, &onUTF8Text, new Token{self, token->serial});
    else if (text)
        gtk_clipboard_request_text(clipboard, &onText, new Token{self, token->serial});
    if (files) gtk_clipboard_request_uris(clipboard, &onURIs, new Token{self, token->serial});
    if (png)
        gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string(pngTarget), &onPNG,
                                       new Token{self, token->serial});
}

void ScreenClipboard::onText(GtkClipboard*, const gchar* text, gpointer data) {
    std::unique_ptr<Token> token(static_cast<Token*>(data));
    auto* self = token->clipboard;
    if (token->serial != self->m_serial) return;
    if (text) self->takeText(text, std::strlen(text));
    --self->m_incoming.pending;
    self->arrived();
}

void ScreenClipboard::onUTF8Text(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
    std::unique_ptr<Token> token(static_cast<Token*>(data));
    auto* self = token->clipboard;
    if (token->serial != self->m_serial) return;
    const gint length = selection ? gtk_selection_data_get_length(selection) : -1;
    if (length >= 0)
        self->takeText(reinterpret_cast<const char*>(gtk_selection_data_get_data(selection)),
                       static_cast<std::size_t>(length));
    --self->m_incoming.pending;
    self->arrived();
}

void ScreenClipboard::takeText(const char* bytes, std::size_t length) {
    // Some programs end their text with the C string's NUL.
    if (length > 0 && bytes[length - 1] == '\0') --length;
    if (length > maxTextBytes)
        m_incoming.refusedText = "The text is " + std::to_string(length / 1000000) +
                                 " MB long, more than the " + std::to_string(maxTextBytes / 1000000) +
                                 " MB a paste takes.";
    else if (std::memchr(bytes, '\0', length))
        m_incoming.refusedText = "The text holds a NUL character.";
    else if (!g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
        m_incoming.refusedText = "The text is not UTF-8 text.";
    else
        m_incoming.text = std::string(bytes, length);
}

void ScreenClipboard::onURIs(GtkClipboard*, gchar** uris, gpointer data) {
    std::unique_ptr<Token> token(static_cast<Token*>(data));
    auto* self = token->clipboard;
    if (token->serial != self->m_serial) return;
    // Only local files: another scheme, a host or a NUL is left out, as the pasteboard's reader does.
    for (gchar** uri = uris; uri && *uri && self->m_incoming.files.size() < maxFiles; ++uri)
        if (auto url = foundation::URL::fromString(*uri)) self->m_incoming.files.push_back(std::move(*url));
    g_strfreev(uris);
    --self->m_incoming.pending;
    self->arrived();
}

void ScreenClipboard::onPNG(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
    std::unique_ptr<Token> token(static_cast<Token*>(data));
    auto* self = token->clipboard;
    if (token->serial != self->m_serial) return;
    const gint length = selection ? gtk_selection_data_get_length(selection) : -1;
    if (length > 0 && static_cast<std::size_t>(length) <= maxImageBytes) {
        const guchar* bytes = gtk_selection_data_get_data(selection);
        self->m_incoming.png = foundation::Data(bytes, bytes + length);
    }
    --self->m_incoming.pending;
    self->arrived();
}

void ScreenClipboard::arrived() {
    if (m_incoming.pending > 0) return;
    bringIn(m_incoming);
    m_incoming = Incoming{};
    m_incoming.serial = m_serial;
    release();
}

void ScreenClipboard::bringIn(const Incoming& incoming) {
    auto pasteboard = appkit::Pasteboard::general();
    m_bringingIn = true;
    pasteboard->clearContents();
    if (!incoming.files.empty()) pasteboard->writeFileURLs(incoming.files);
    if (incoming.text) pasteboard->setString(*incoming.text, appkit::PasteboardTypes::plainText);
    if (incoming.refusedText)
        pasteboard->setString(*incoming.refusedText, appkit::PasteboardTypes::refusedText);
    if (incoming.png) pasteboard->setData(*incoming.png, appkit::PasteboardTypes::png);
    m_bringingIn = false;
    // The Edit menu's paste may have changed.
    m_server.noteActivity();
}

// Input that waits for the clipboard

void ScreenClipboard::hold() {
    m_waiting = true;
    if (m_holdTimeout) g_source_remove(m_holdTimeout);
    // A program that never answers keeps the keyboard only for a moment.
    m_holdTimeout = g_timeout_add(
        holdLimitMilliseconds,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ScreenClipboard*>(data);
            self->m_holdTimeout = 0;
            self->release();
            return G_SOURCE_REMOVE;
        },
        this);
}

void ScreenClipboard::release() {
    if (m_holdTimeout) g_source_remove(m_holdTimeout);
    m_holdTimeout = 0;
    m_waiting = false;
    if (m_held.empty() || m_replayIdle) return;
    // Handled from a source of their own, outside the clipboard's callback, before any event that comes
    // after them.
    m_replayIdle = g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ScreenClipboard*>(data);
            self->m_replayIdle = 0;
            self->replayHeld();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void ScreenClipboard::replayHeld() {
    // Another change of hands began meanwhile: they wait for that one too.
    if (m_waiting) return;
    auto held = std::exchange(m_held, {});
    for (GdkEvent* event : held) {
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

void ScreenClipboard::onEvent(GdkEvent* event, gpointer data) {
    auto* self = static_cast<ScreenClipboard*>(data);
    if ((self->m_waiting || self->m_replayIdle) && isInput(event->type)) {
        self->m_held.push_back(gdk_event_copy(event));
        return;
    }
    gtk_main_do_event(event);
}

} // namespace screen
