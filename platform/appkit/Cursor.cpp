/*
 * Maps the pointer shapes to desktop cursor names, falling back to the arrow's name for a value
 * outside the enumeration.
 */
#include <appkit/Cursor.h>

namespace appkit {

const char* desktopCursorName(Cursor cursor) {
    switch (cursor) {
    case Cursor::arrow:
        return "default";
    case Cursor::iBeam:
        return "text";
    case Cursor::resizeLeftRight:
        return "col-resize";
    case Cursor::resizeUpDown:
        return "row-resize";
    }
    return "default";
}

} // namespace appkit
