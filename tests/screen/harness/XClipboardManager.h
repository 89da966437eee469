#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

typedef struct _XDisplay Display;

namespace screentest {

class XServer;

// A stand-in for the desktop's clipboard manager on a test's X server: it owns the CLIPBOARD_MANAGER
// selection and answers a program's SAVE_TARGETS request as a desktop's manager does, by fetching the
// clipboard's text (UTF8_STRING) from the program, replying, and then owning the clipboard itself and
// serving that text, so that it can be pasted once the program has ended. It runs on a thread of its own
// with its own X connection until the object ends.
class XClipboardManager {
public:
    explicit XClipboardManager(const XServer& server);
    ~XClipboardManager();
    XClipboardManager(const XClipboardManager&) = delete;
    XClipboardManager& operator=(const XClipboardManager&) = delete;

    // How many SAVE_TARGETS requests it has answered.
    int saves() const { return m_saves.load(); }
    // The text it keeps; none before a save.
    std::optional<std::string> savedText() const;

private:
    void run(Display* display, unsigned long window);

    std::string m_display;
    std::thread m_thread;
    int m_stop[2]{-1, -1};
    std::atomic<int> m_saves{0};
    mutable std::mutex m_mutex;
    std::optional<std::string> m_text;
};

} // namespace screentest
