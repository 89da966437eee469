#pragma once

#include <appkit/Forward.h>

#include <vector>

namespace appkit {

// A window's key view loop: the views that Tab and Shift-Tab stop at, in reading order (top to bottom,
// then left to right, by their frames in the window). A stop is a control that accepts the focus: an
// editable field or text, a table, outline or collection view, a button, a check box, a pop-up, a date
// picker. A stop's own subviews (a table's cells, a field's parts) are not stops of their own.
class KeyViewLoop {
public:
    explicit KeyViewLoop(const Window& window);

    const std::vector<Ref<View>>& views() const { return m_views; }
    // Where the focus goes from `from` (none: from outside the loop), forward or back, round the window;
    // none when the loop is empty.
    Ref<View> following(const Ref<View>& from, bool forward) const;
    // Where a window opening with nothing focused puts the focus: the first stop that takes typing or a
    // selection, else the first stop.
    Ref<View> initialView() const;
    // Gives a window opening with nothing focused the focus: to the initial first responder it names, or
    // its content controller or one of that one's children (depth first) names, else to the loop's
    // initial view, as the desktop does.
    static void focusInitially(Window& window);

    static bool isStop(const View& view);

private:
    std::vector<Ref<View>> m_views;
};

} // namespace appkit
