#pragma once

namespace appkit {

// The pointer's shapes the model asks for: the screen shows the desktop's cursor of the same name.
enum class Cursor : int {
    arrow,
    iBeam,
    // Over what moves sideways (a vertical split view divider, a column's edge), or up and down.
    resizeLeftRight,
    resizeUpDown,
};

// The cursor's name on the desktop ("default", "text", "col-resize", "row-resize").
const char* desktopCursorName(Cursor cursor);

} // namespace appkit
