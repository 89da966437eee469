#include <appkit/ViewLayout.h>

#include <appkit/ClipView.h>
#include <appkit/ScrollView.h>
#include <appkit/SplitView.h>
#include <appkit/StackView.h>
#include <appkit/View.h>

#include <algorithm>

namespace appkit {

namespace {

// Shares a change of the superview's length among the flexible parts of one axis.
void autoresizeAxis(double& origin, double& length, double delta, bool minFlexible, bool sizeFlexible,
                    bool maxFlexible) {
    int parts = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
    if (parts == 0 || delta == 0) return;
    double share = delta / parts;
    if (minFlexible) origin += share;
    if (sizeFlexible) length = std::max(0.0, length + share);
}

// The least length of the superview on one axis at which a subview keeps its least length and both of
// its margins, given how the autoresizing shares a change among its flexible parts.
double leastSuperviewLength(double superLength, double origin, double length, double leastLength,
                            bool minFlexible, bool sizeFlexible, bool maxFlexible) {
    const int parts = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
    const double maxMargin = superLength - origin - length;
    // With nothing flexible the superview's changes pass the view by: only its own place counts.
    if (parts == 0) return std::max(leastLength, origin + length);
    double least = 0;
    if (sizeFlexible) least = std::max(least, superLength + parts * (leastLength - length));
    if (minFlexible) least = std::max(least, superLength - parts * origin);
    if (maxFlexible) least = std::max(least, superLength - parts * maxMargin);
    // A fixed margin or length keeps what it has; the rest shrinks only as far as the parts allow.
    if (!sizeFlexible) least = std::max(least, length);
    return least;
}

} // namespace

graphics::Rect ViewLayout::autoresized(const View& view, graphics::Size oldSuperviewSize) {
    graphics::Rect frame = view.frame();
    auto parent = view.superview();
    if (!parent) return frame;
    const auto newSize = parent->frame().size;
    const auto mask = view.autoresizingMask();
    using namespace autoresizing;
    autoresizeAxis(frame.origin.x, frame.size.width, newSize.width - oldSuperviewSize.width,
                   mask & minXMargin, mask & widthSizable, mask & maxXMargin);
    // The margin bits name the low and high coordinate, whichever way the superview's y axis points.
    autoresizeAxis(frame.origin.y, frame.size.height, newSize.height - oldSuperviewSize.height,
                   mask & minYMargin, mask & heightSizable, mask & maxYMargin);
    return frame;
}

graphics::Size ViewLayout::minimumSize(const View& view) {
    const auto title = view.wholeTitleSize();
    const auto own = view.minSize();
    graphics::Size least{std::max(own.width, title.width), std::max(own.height, title.height)};
    // These place their subviews themselves, at any size.
    if (dynamic_cast<const ClipView*>(&view) || dynamic_cast<const ScrollView*>(&view) ||
        dynamic_cast<const SplitView*>(&view) || dynamic_cast<const StackView*>(&view))
        return least;
    const auto size = view.frame().size;
    for (const auto& subview : view.subviews()) {
        const auto sub = subview->minimumLayoutSize();
        const auto frame = subview->frame();
        if (!subview->translatesAutoresizingMaskIntoConstraints()) {
            // Pinned views fill what their pins leave them: their margins stay.
            least.width = std::max(least.width, size.width - frame.width() + sub.width);
            least.height = std::max(least.height, size.height - frame.height() + sub.height);
            continue;
        }
        using namespace autoresizing;
        const auto mask = subview->autoresizingMask();
        least.width = std::max(least.width, leastSuperviewLength(size.width, frame.minX(), frame.width(),
                                                                 sub.width, mask & minXMargin,
                                                                 mask & widthSizable, mask & maxXMargin));
        least.height = std::max(least.height, leastSuperviewLength(size.height, frame.minY(), frame.height(),
                                                                   sub.height, mask & minYMargin,
                                                                   mask & heightSizable, mask & maxYMargin));
    }
    return least;
}

} // namespace appkit
