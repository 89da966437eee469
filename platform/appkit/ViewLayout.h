#pragma once

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

namespace appkit {

class View;

// How views follow their superview by their autoresizing masks: a change of the superview's size is
// shared among the flexible parts of each axis (a margin, the length, the other margin), and the least
// size of a view is the one at which every view of its subtree keeps its minimum size and whole title and
// stays inside its superview, through their masks as they stand now. Views pinned by constraints are
// placed by LayoutConstraintSolver instead.
class ViewLayout {
public:
    // The view's frame after its superview changed from the old size to the one it has.
    static graphics::Rect autoresized(const View& view, graphics::Size oldSuperviewSize);
    // What scroll, split and stack views place themselves is left out: they place it at any size.
    static graphics::Size minimumSize(const View& view);
};

} // namespace appkit
