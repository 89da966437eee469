#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

typedef struct _XDisplay Display;

namespace screentest {

class XServer;

// The X clipboard (the CLIPBOARD selection) as another program uses it, through xclip: a copy there,
// which an xclip of the test's own serves until the next copy or the object's end (it is ended by its
// pid), and a paste of what the clipboard's owner, whoever it is, answers.
class XClip {
public:
    XClip(const XServer& server, std::string folder);
    ~XClip();
    XClip(const XClip&) = delete;
    XClip& operator=(const XClip&) = delete;

    // Puts the bytes on the clipboard under the target ("UTF8_STRING", "text/uri-list", "image/png");
    // true once the X server says xclip owns the clipboard, within the time.
    bool copy(const std::string& bytes, const std::string& target = "UTF8_STRING", double seconds = 30);
    // The owner's answer for the target; none when nobody owns the clipboard, the owner has no such
    // target or does not answer within the time.
    std::optional<std::string> paste(const std::string& target = "UTF8_STRING", double seconds = 30);

private:
    void endServing();

    std::string m_display;
    std::string m_folder;
    Display* m_connection{nullptr};
    int m_fixesEvent{0};
    pid_t m_serving{-1};
    int m_files{0};
};

} // namespace screentest
