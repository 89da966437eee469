#pragma once

#include <ledgerine/Forward.h>

#include <tagwright/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A request the opener cannot serve: a tag its window does not edit, a file that cannot be read. The
// message is the user's to read.
class WindowOpenerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a sheet that hands its host a result ended: the name of its interface, its modal response, and
// the result in its JSON coding, which the host reads only after OK (null otherwise).
struct SheetEnding {
    std::string interface;
    long response{0};
    nlohmann::json result;

    // One line: {"interface":…,"response":…,"result":…}.
    std::string jsonLine() const;
};

// What an opener sets its window up from: the files (read on first use, through the engine, as the
// system reads them) and the tag asked for; and whom to tell when a sheet with a result ends.
class WindowOpenerContext {
public:
    using SheetEnded = std::function<void(const SheetEnding&)>;

    WindowOpenerContext(std::vector<std::string> files, std::vector<const tagwright::TagItem*> tags,
                        SheetEnded sheetEnded = {})
        : m_files(std::move(files)), m_tags(std::move(tags)), m_sheetEnded(std::move(sheetEnded)) {}
    WindowOpenerContext(std::vector<std::string> files, const tagwright::TagItem* tag,
                        SheetEnded sheetEnded = {})
        : WindowOpenerContext(std::move(files),
                              tag ? std::vector{tag} : std::vector<const tagwright::TagItem*>{},
                              std::move(sheetEnded)) {}

    const std::vector<std::string>& files() const { return m_files; }
    // The first tag asked for; none when no --tag was given.
    const tagwright::TagItem* tag() const { return m_tags.empty() ? nullptr : m_tags.front(); }
    // Every tag asked for, in order: the edit-values sheet edits them together.
    const std::vector<const tagwright::TagItem*>& tags() const { return m_tags; }
    // The tag editors of the files, in order; throws WindowOpenerError when one cannot be read.
    const std::vector<foundation::Ref<ledgerine::TagEditor>>& editors();
    const SheetEnded& sheetEnded() const { return m_sheetEnded; }

private:
    std::vector<std::string> m_files;
    std::vector<const tagwright::TagItem*> m_tags;
    std::optional<std::vector<foundation::Ref<ledgerine::TagEditor>>> m_editors;
    SheetEnded m_sheetEnded;
};

// An opened window and what keeps it alive: its controller, and for a sheet the window it is on: a plain
// window of the host's that closes when the sheet ends, or a host window (the file list) that stays.
struct OpenedWindow {
    foundation::Ref<appkit::Window> window{};
    foundation::Ref<foundation::Object> owner{};
    foundation::Ref<appkit::Window> parent{};
    // The controller of a host window the sheet is on.
    foundation::Ref<foundation::Object> parentOwner{};
};

// The windows, sheets and views the host can show by the name of their interface file. Each entry
// makes its window and sets it up as the system would when it opens it: a sheet as its opener seeds
// it, an editor view in a plain window loaded with the value set of the tag across the files. When a
// sheet ends the host does what the system's host does: it reads the result of a sheet that hands one
// back (and tells the context), saves what the sheet changed where the host is the one to save, and
// applies a file filter or sort to its file list. A later window joins with one entry in windowOpeners()
// (WindowOpeners.cpp): its name and a function that returns the opened window, throwing
// WindowOpenerError for a request it cannot serve.
struct WindowOpener {
    // Whether the window edits a tag, and so opens only with --tag.
    enum class TagArgument { optional, required };

    std::string name;
    TagArgument tagArgument{TagArgument::optional};
    std::function<OpenedWindow(WindowOpenerContext& context)> open;
    // The tags a window that needs --tag opens on; none set means any.
    std::function<bool(const tagwright::TagItem& item)> opensOn{};
};

std::span<const WindowOpener> windowOpeners();
const WindowOpener* findWindowOpener(std::string_view name);

} // namespace host
