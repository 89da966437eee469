#pragma once

#include <graphics/Geometry.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace screentest {

class XServer;

// The tests' file manager: the screen-drag-source program (drag_source/), a small window at a point of
// the screen that drags the files given, told apart from the program under test, as text/uri-list. What
// it says of its drag (see the program) is read line by line, each wait bounded. Ended, by its pid, with
// the object.
class DragSource {
public:
    DragSource(const XServer& server, graphics::Point at, const std::vector<std::string>& files);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // Where its window shows, once it does.
    std::optional<graphics::Rect> waitUntilShown(double seconds = 30);
    // The next line it says that starts with the text (lines before it are passed over); none when none
    // comes within the time.
    std::optional<std::string> waitForLine(const std::string& start, double seconds = 30);

private:
    pid_t m_pid{-1};
    int m_output{-1};
    std::string m_pending;
};

} // namespace screentest
