/*
 * Copies to and pastes from the X clipboard by running xclip, with files in one folder carrying
 * the bytes. An X connection of its own listens for changes of the clipboard's owner, which is how
 * a copy learns that xclip has taken over. The copying xclip stays alive as the clipboard's owner
 * until the next copy or the destructor, while a pasting one is waited for and its output file
 * read back.
 */
#include "XClip.h"

#include "ProcessWait.h"
#include "Spawn.h"
#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace screentest {

XClip::XClip(const XServer& server, std::string folder)
    : m_display(server.display()), m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
    m_connection = XOpenDisplay(m_display.c_str());
    if (!m_connection) throw std::runtime_error("cannot open the X display " + m_display);
    int error = 0;
    // Extension events are numbered from a base that the server picks; it is kept to recognise the
    // owner change in copy().
    if (!XFixesQueryExtension(m_connection, &m_fixesEvent, &error))
        throw std::runtime_error("the X server has no XFIXES extension");
    // Told of every change of the clipboard's owner, to know when a copy has landed.
    XFixesSelectSelectionInput(m_connection, DefaultRootWindow(m_connection),
                               XInternAtom(m_connection, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(m_connection, False);
}

XClip::~XClip() {
    endServing();
    if (m_connection) XCloseDisplay(m_connection);
}

void XClip::endServing() {
    if (m_serving > 0) endProcess(m_serving);
    // Back to -1, so that a second call, as from the destructor after a copy, does not end an
    // unrelated process.
    m_serving = -1;
}

bool XClip::copy(const std::string& bytes, const std::string& target, double seconds) {
    endServing();
    // One counter names the files of both directions, so a copy then a paste give copy-1 and
    // paste-2, and no file is reused by this object.
    const std::string path = m_folder + "/copy-" + std::to_string(++m_files);
    std::ofstream(path, std::ios::binary) << bytes;
    // Owner changes before this copy are not its.
    while (XPending(m_connection)) {
        XEvent event;
        XNextEvent(m_connection, &event);
    }
    // -quiet keeps it in the foreground, as a child of the test that the test can end.
    m_serving = spawn({"xclip", "-selection", "clipboard", "-t", target, "-i", path, "-quiet"}, m_display);
    const ::Window serverRoot = DefaultRootWindow(m_connection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd entry{ConnectionNumber(m_connection), POLLIN, 0};
    for (;;) {
        while (XPending(m_connection)) {
            XEvent event;
            XNextEvent(m_connection, &event);
            if (event.type != m_fixesEvent + XFixesSelectionNotify) continue;
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            // A notice without an owner only says that the clipboard was given up, so the wait
            // goes on.
            if (notify.owner != None && notify.owner != serverRoot) return true;
        }
        // Worked out anew in each round, so other events do not lengthen the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
    }
}

std::optional<std::string> XClip::paste(const std::string& target, double seconds) {
    const std::string path = m_folder + "/paste-" + std::to_string(++m_files);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot write " + path);
    // The answer goes to a file and not a pipe: a large image cannot fill it and block xclip while
    // the test waits for its exit.
    const pid_t reader = spawn({"xclip", "-selection", "clipboard", "-t", target, "-o"}, m_display, -1, out);
    ::close(out);
    const bool ended = waitForExit(reader, seconds);
    if (!ended) {
        endProcess(reader);
        return std::nullopt;
    }
    // A failed xclip means no answer; one that succeeds with no bytes gives an empty string, which
    // is not the same as none.
    if (reap(reader) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace screentest
