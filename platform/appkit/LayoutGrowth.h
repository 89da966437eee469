#pragma once

#include <appkit/Forward.h>
#include <appkit/View.h>

namespace appkit {

// Whether a view shows more as it grows along an axis: it follows its superview's size by its
// autoresizing mask (or its pins) and holds something that takes the room: a view that draws or lists
// (a scroll view, a table, a map, a field), or a plain container through such a view inside it or, while
// it is empty, as a place its controller fills. A container that grows around controls of fixed size
// shows nothing more than empty room.
bool growsAlong(const View& view, LayoutOrientation orientation);
// Whether any of the view's subviews does: what a window's content does as the window grows.
bool subviewsGrowAlong(const View& view, LayoutOrientation orientation);

} // namespace appkit
