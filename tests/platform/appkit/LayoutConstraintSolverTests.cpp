/*
 * Checks that LayoutConstraintSolver turns anchor constraints into a child's frame, in superviews
 * whose y axis runs up or down. Each case builds a fresh 200 by 100 parent and a 10 by 10 child,
 * activates the constraints its function returns, runs the solver directly and compares the whole
 * frame. An axis without usable constraints must therefore keep its starting 0 and 10.
 */
#include "AppKitFixture.h"

#include <appkit/LayoutConstraint.h>
#include <appkit/LayoutConstraintSolver.h>
#include <appkit/View.h>

#include <functional>
#include <vector>

namespace layout_constraint_solver_tests {

using namespace appkit;
using foundation::make;
using graphics::Rect;

namespace {

// Its y axis runs down from the top, so the same pins must give another y than in a plain View.
class SolverFlippedView : public View {
    VL_OBJECT(SolverFlippedView, View)
public:
    bool isFlipped() const override { return true; }

protected:
    using View::View;
};

} // namespace

using LayoutConstraintSolverTest = AppKitTest;

TEST_F(LayoutConstraintSolverTest, placesPinnedSubviewsWhicheverWayTheirSuperviewsAxisPoints) {
    using Pins = std::function<std::vector<Ref<LayoutConstraint>>(View & parent, View & child)>;
    struct Case {
        const char* name;
        bool flipped;
        graphics::Point boundsOrigin;
        Pins pins;
        Rect expected;
    };
    const Pins centred = [](View& parent, View& child) {
        return std::vector<Ref<LayoutConstraint>>{
            child.centerXAnchor().constraintEqualTo(parent.centerXAnchor()),
            child.centerYAnchor().constraintEqualTo(parent.centerYAnchor(), 10),
            child.widthAnchor().constraintEqualToConstant(40),
            child.heightAnchor().constraintEqualToConstant(20),
        };
    };
    const Case cases[] = {
        // 10 below the middle of a 100-high view: 30 up from its bottom, or 50 down from its top.
        {"centred", false, {0, 0}, centred, Rect(80, 30, 40, 20)},
        {"centred, flipped", true, {0, 0}, centred, Rect(80, 50, 40, 20)},
        {"5 above the bottom, the other axis as it was",
         false,
         {0, 0},
         [](View& parent, View& child) {
             // The parent's anchor comes first here: parent bottom = child bottom + 5, which puts
             // the child's bottom edge 5 above the parent's. The solver has to read the pin from
             // the child's side as well.
             return std::vector<Ref<LayoutConstraint>>{
                 parent.bottomAnchor().constraintEqualTo(child.bottomAnchor(), 5),
                 child.heightAnchor().constraintEqualToConstant(20),
             };
         },
         Rect(0, 5, 10, 20)},
        {"a scaled pin is passed by",
         false,
         {0, 0},
         [](View& parent, View& child) {
             // If this pin were applied, its constant alone would move the child away from x = 0,
             // so an untouched frame shows that it was skipped.
             return std::vector<Ref<LayoutConstraint>>{
                 child.leadingAnchor().constraintEqualTo(parent.leadingAnchor(), 2, 8)};
         },
         Rect(0, 0, 10, 10)},
        {"in a scrolled superview",
         true,
         {0, 30},
         [](View& parent, View& child) {
             // Frames are in the superview's bounds coordinates, where the visible top is at y =
             // 30, so a pin 10 below it gives 40. The x origin is 0, which leaves x at 5.
             return std::vector<Ref<LayoutConstraint>>{
                 child.leadingAnchor().constraintEqualTo(parent.leadingAnchor(), 5),
                 child.topAnchor().constraintEqualTo(parent.topAnchor(), 10),
                 child.widthAnchor().constraintEqualToConstant(40),
                 child.heightAnchor().constraintEqualToConstant(20),
             };
         },
         Rect(5, 40, 40, 20)},
    };
    for (const auto& c : cases) {
        Ref<View> parent = c.flipped ? Ref<View>(make<SolverFlippedView>(Rect(0, 0, 200, 100)))
                                     : make<View>(Rect(0, 0, 200, 100));
        parent->setBoundsOrigin(c.boundsOrigin);
        auto child = make<View>(Rect(0, 0, 10, 10));
        parent->addSubview(child);
        // The child joins its parent before the pins are made, since they relate the two views.
        // With the translation left on, the starting frame would supply constraints of its own
        // beside the pins.
        child->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activate(c.pins(*parent, *child));
        LayoutConstraintSolver::placeSubviews(*parent);
        EXPECT_EQ(child->frame(), c.expected) << c.name;
    }
}

} // namespace layout_constraint_solver_tests
