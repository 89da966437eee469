#pragma once

#include <ledgerine/Forward.h>

#include <tagwright/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Object.h>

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

// What an opener sets its window up from: the files (read on first use, through the engine, as the
// system reads them) and the tag asked for.
class WindowOpenerContext {
public:
    WindowOpenerContext(std::vector<std::string> files, const tagwright::TagItem* tag)
        : m_files(std::move(files)), m_tag(tag) {}

    const std::vector<std::string>& files() const { return m_files; }
    // None when no --tag was given.
    const tagwright::TagItem* tag() const { return m_tag; }
    // The tag editors of the files, in order; throws WindowOpenerError when one cannot be read.
    const std::vector<foundation::Ref<ledgerine::TagEditor>>& editors();

private:
    std::vector<std::string> m_files;
    const tagwright::TagItem* m_tag{nullptr};
    std::optional<std::vector<foundation::Ref<ledgerine::TagEditor>>> m_editors;
};

// An opened window and what keeps it alive: its controller, and for a sheet the window it is on.
struct OpenedWindow {
    foundation::Ref<appkit::Window> window;
    foundation::Ref<foundation::Object> owner;
    foundation::Ref<appkit::Window> parent;
};

// The windows, sheets and views the host can show by the name of their interface file. Each entry
// makes its window and sets it up as the system would when it opens it: a sheet as its opener seeds
// it, an editor view in a plain window loaded with the value set of the tag across the files. A later
// window joins with one entry in windowOpeners() (WindowOpeners.cpp): its name and a function that
// returns the opened window, throwing WindowOpenerError for a request it cannot serve.
struct WindowOpener {
    std::string name;
    // Whether the window needs --tag.
    bool needsTag{false};
    std::function<OpenedWindow(WindowOpenerContext& context)> open;
};

std::span<const WindowOpener> windowOpeners();
const WindowOpener* findWindowOpener(std::string_view name);

} // namespace host
