#include <appkit/LayoutGrowth.h>

#include <appkit/OverflowRowView.h>

#include <algorithm>

namespace appkit {

bool subviewsGrowAlong(const View& view, LayoutOrientation orientation) {
    const auto& subviews = view.subviews();
    return std::any_of(subviews.begin(), subviews.end(),
                       [&](const Ref<View>& subview) { return growsAlong(*subview, orientation); });
}

bool growsAlong(const View& view, LayoutOrientation orientation) {
    if (view.isHidden()) return false;
    const auto sizable = orientation == LayoutOrientation::horizontal ? autoresizing::widthSizable
                                                                      : autoresizing::heightSizable;
    // Pinned views fill what their pins leave them.
    if (view.translatesAutoresizingMaskIntoConstraints() && !(view.autoresizingMask() & sizable))
        return false;
    // A row of controls fits more of them as it widens, and nothing as it grows taller.
    if (dynamic_cast<const OverflowRowView*>(&view)) return orientation == LayoutOrientation::horizontal;
    // A plain container grows around what it holds; an empty one is a place its controller fills.
    if (view.className() == View::staticClassName())
        return view.subviews().empty() || subviewsGrowAlong(view, orientation);
    return true;
}

} // namespace appkit
