/*
 * Places the subviews of one view from the constraints between them and the view. For each subview
 * that opts out of autoresizing masks, placeSubviews gathers the usable constraints into one set
 * of pins per axis, and solveAxis turns each set into an origin and a length. The vertical axis is
 * solved as a distance from the top and converted to and from the view's own coordinates around
 * that step. Only direct subviews are handled, and nothing is kept between calls.
 */
#include <appkit/LayoutConstraintSolver.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/View.h>

#include <algorithm>
#include <optional>

namespace appkit {

namespace {

// Pins of one axis in the attribute space of constraints, where y grows downward whatever the view's
// flipping: distances inward from the low (left, top) and high (right, bottom) edges, a centre offset
// and a fixed length.
struct AxisPins {
    std::optional<double> low, high, center, length;
    bool any() const { return low || high || center || length; }
};

// Pins are tried in order: both edges, low, high, centre, length alone; with none, origin and
// length stay as passed in. A negative intrinsic size means there is none, so the current length
// is kept.
void solveAxis(const AxisPins& pins, double total, double intrinsic, double& origin, double& length) {
    double fixed = pins.length ? *pins.length : (intrinsic >= 0 ? intrinsic : length);
    if (pins.low && pins.high) {
        origin = *pins.low;
        // Edges win over a fixed length. With total 200, low 20 and high 30 the length is 150;
        // insets larger than the total give 0, not a negative length.
        length = std::max(0.0, total - *pins.low - *pins.high);
    } else if (pins.low) {
        origin = *pins.low;
        length = fixed;
    } else if (pins.high) {
        length = fixed;
        origin = total - *pins.high - fixed;
    } else if (pins.center) {
        length = fixed;
        // With total 200, length 50 and a centre offset of 5, the origin is 75 + 5 = 80.
        origin = (total - fixed) / 2 + *pins.center;
    } else if (pins.length) {
        length = fixed;
    }
}

} // namespace

void LayoutConstraintSolver::placeSubviews(View& view) {
    const auto size = view.bounds().size;
    for (auto& subview : view.subviews()) {
        if (subview->translatesAutoresizingMaskIntoConstraints()) continue;
        AxisPins xs, ys;
        // subview.attribute = view.attribute + offset
        auto pin = [&](LayoutAttribute attribute, double offset) {
            switch (attribute) {
            case LayoutAttribute::left:
            case LayoutAttribute::leading:
                xs.low = offset;
                break;
            case LayoutAttribute::right:
            case LayoutAttribute::trailing:
                // Offsets point right and down while high pins measure inward, hence the sign:
                // right = view.right - 10 gives a high pin of 10.
                xs.high = -offset;
                break;
            case LayoutAttribute::centerX:
                xs.center = offset;
                break;
            case LayoutAttribute::top:
                ys.low = offset;
                break;
            case LayoutAttribute::bottom:
                ys.high = -offset;
                break;
            case LayoutAttribute::centerY:
                ys.center = offset;
                break;
            case LayoutAttribute::width:
            case LayoutAttribute::height:
            case LayoutAttribute::notAnAttribute:
                break;
            }
        };
        // The view's constraints are read before the subview's own, and a later one overwrites an
        // earlier one on the same pin.
        for (const View* holder :
             {static_cast<const View*>(&view), static_cast<const View*>(subview.get())}) {
            for (auto& constraint : holder->constraints()) {
                if (!constraint->isActive() || constraint->relation() != LayoutRelation::equal ||
                    constraint->priority() < layoutPriority::required || constraint->multiplier() != 1)
                    continue;
                auto first = constraint->firstItem();
                auto second = constraint->secondItem();
                if (first == subview && !second) {
                    if (constraint->firstAttribute() == LayoutAttribute::width)
                        xs.length = constraint->constant();
                    else if (constraint->firstAttribute() == LayoutAttribute::height)
                        ys.length = constraint->constant();
                } else if (constraint->firstAttribute() == constraint->secondAttribute()) {
                    // With the view as first item the equation is turned round: view.right =
                    // subview.right + 12 becomes an offset of -12, so a high pin of 12.
                    if (first == subview && second.get() == &view)
                        pin(constraint->firstAttribute(), constraint->constant());
                    else if (first.get() == &view && second == subview)
                        pin(constraint->firstAttribute(), -constraint->constant());
                }
            }
        }
        if (!xs.any() && !ys.any()) continue;
        const auto origin = view.bounds().origin;
        auto frame = subview->frame();
        auto intrinsic = subview->intrinsicContentSize();
        // In an unflipped view of height 100, a frame at y 10 with height 20 lies 70 from the top.
        double fromTop = view.isFlipped() ? frame.origin.y - origin.y
                                          : size.height - (frame.origin.y - origin.y) - frame.size.height;
        double x = frame.origin.x - origin.x;
        solveAxis(xs, size.width, intrinsic.width, x, frame.size.width);
        solveAxis(ys, size.height, intrinsic.height, fromTop, frame.size.height);
        frame.origin.x = origin.x + x;
        // Converting back must use the solved height, so that a pinned top edge stays put when the
        // height changes.
        frame.origin.y = origin.y + (view.isFlipped() ? fromTop : size.height - fromTop - frame.size.height);
        subview->setFrame(frame);
    }
}

} // namespace appkit
