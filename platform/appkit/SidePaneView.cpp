/*
 * Places two panes side by side, or one above the other when the view is too narrow for both least
 * widths. Each pane's wanted width is noted when it is added, and arrange works from these numbers
 * on every resize. The property setters only store their values, so a change shows at the next
 * call of arrange.
 */
#include <appkit/SidePaneView.h>

#include <appkit/PropertyTable.h>

#include <algorithm>
#include <cmath>

namespace appkit {

using graphics::Rect;

void SidePaneView::registerProperties(PropertyTable& table) {
    table.add("sideWidth", &SidePaneView::setSideWidth);
    table.add("sideMinWidth", &SidePaneView::setSideMinWidth);
    table.add("mainWidth", &SidePaneView::setMainWidth);
    table.add("mainMinWidth", &SidePaneView::setMainMinWidth);
    table.add("spacing", &SidePaneView::setSpacing);
    table.add("stackedSideShare", &SidePaneView::setStackedSideShare);
}

Ref<View> SidePaneView::pane(std::size_t index) const {
    return index < subviews().size() ? subviews()[index] : nullptr;
}

double SidePaneView::sideWidth() const {
    // A negative width means that none has been set or noted yet, and the pane's present frame
    // stands in.
    if (m_sideWidth >= 0) return m_sideWidth;
    auto side = pane(0);
    return side ? side->frame().width() : 0;
}

double SidePaneView::mainWidth() const {
    if (m_mainWidth >= 0) return m_mainWidth;
    auto main = pane(1);
    return main ? main->frame().width() : 0;
}

void SidePaneView::didAddSubview(const Ref<View>& view) {
    View::didAddSubview(view);
    // Each pane's first width is the one it wants, unless the interface file says otherwise.
    if (view == pane(0) && m_sideWidth < 0) m_sideWidth = view->frame().width();
    // Noting the width once keeps it apart from the frame, which arrange overwrites; a pane that
    // had been narrowed could not otherwise regain its width.
    if (view == pane(1) && m_mainWidth < 0) m_mainWidth = view->frame().width();
}

void SidePaneView::resizeSubviews(graphics::Size) {
    arrange();
}

void SidePaneView::arrange() {
    auto side = pane(0);
    auto main = pane(1);
    if (!side || !main) return;
    const double width = bounds().width();
    const double height = bounds().height();
    const double wanted = mainWidth();
    // With the default values the limit is 160 + 8 + 320 = 488, so a view 487 points wide stacks
    // its panes.
    m_stacked = width < m_sideMinWidth + m_spacing + m_mainMinWidth;
    if (m_stacked) {
        // With a height of 508, spacing 8 and a share of 0.4, the side pane gets 200 and the main
        // pane 300.
        const double sideHeight = std::round(std::max(0.0, height - m_spacing) * m_stackedSideShare);
        const double mainHeight = std::max(0.0, height - m_spacing - sideHeight);
        // Above the main pane: in the view's upward coordinates, at the top.
        side->setFrame(Rect(0, isFlipped() ? 0 : height - sideHeight, width, sideHeight));
        main->setFrame(Rect(0, isFlipped() ? sideHeight + m_spacing : 0, width, mainHeight));
        return;
    }
    double sideShown = sideWidth();
    // Say the side pane wants 240, the main pane 500, and the spacing is 8. At 700 points the side
    // pane shrinks to 192 and the main pane keeps 500; at 600 the side pane stops at its least,
    // 160, and the main pane gets 432.
    if (width - m_spacing - sideShown < wanted)
        sideShown = std::max(m_sideMinWidth, std::min(sideShown, width - m_spacing - wanted));
    sideShown = std::round(sideShown);
    side->setFrame(Rect(0, 0, sideShown, height));
    main->setFrame(Rect(sideShown + m_spacing, 0, std::max(0.0, width - sideShown - m_spacing), height));
}

graphics::Size SidePaneView::minimumLayoutSize() const {
    // Side by side, the taller pane decides the height, so the heights are compared and not added.
    double height = minSize().height;
    for (const auto& each : {pane(0), pane(1)})
        if (each) height = std::max(height, each->minimumLayoutSize().height);
    return {std::max(minSize().width, m_sideMinWidth + m_spacing + m_mainMinWidth), height};
}

} // namespace appkit
