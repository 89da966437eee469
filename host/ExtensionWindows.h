#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

class PhotosHost;

// The windows a program on the desktop opens beside its first one: a later command on another file hands
// the file to the program already running (through the session bus, under the application id), which
// opens the extension on it in a window of its own, with GTK and the engine already started. Each
// window's editing ends by itself; the run ends when the last window has closed.
class ExtensionWindows {
public:
    // Reverse-DNS, as the desktop names running programs and their desktop entries.
    static constexpr const char* applicationID = VL_APPLICATION_ID;

    ExtensionWindows();
    ~ExtensionWindows();
    ExtensionWindows(const ExtensionWindows&) = delete;
    ExtensionWindows& operator=(const ExtensionWindows&) = delete;

    // Opens the extension on the file, at once: only its own import runs now, and no task another window
    // queued waits on it. A file that cannot be read says so in its window, as the extension's alert.
    void open(const std::string& path);
    // Ends each editing still going as the library does when it quits, and lets the tasks run.
    void finish();

    std::size_t count() const { return m_hosts.size(); }

private:
    std::vector<std::unique_ptr<PhotosHost>> m_hosts;
};

} // namespace host
