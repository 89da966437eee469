#pragma once

namespace appkit {

class View;

// Resolves the constraints that pin a view's subviews to it: for each subview that does not translate
// its autoresizing mask, the required, equal, unscaled constraints (held by the view or the subview)
// between an edge or centre of the subview and the same of the view, and the fixed widths and heights
// of the subview. Both edges of an axis set its origin and length; one edge or the centre sets the origin,
// with the length fixed, intrinsic, or as it was.
class LayoutConstraintSolver {
public:
    static void placeSubviews(View& view);
};

} // namespace appkit
