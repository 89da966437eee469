#pragma once

#include <appkit/View.h>

namespace appkit {

// Two panes, a side pane (the first subview) and a main pane (the second), that give the main pane its
// width first. Wide, the side pane has its own width beside the main pane, which takes the rest; as the
// view narrows the side pane gives up width down to its least while the main pane keeps the width it
// wants, then the main pane gives up width down to its least; narrower still, the side pane goes above
// the main pane across the whole width, with a share of the height. Neither pane is ever hidden: what
// each holds follows its pane by its autoresizing masks.
class SidePaneView : public View {
    VL_OBJECT(SidePaneView, View)
public:
    static void registerProperties(PropertyTable& table);

    // The side pane's width with room to spare, and the main pane's wanted width; both default to the
    // widths the panes first have.
    double sideWidth() const;
    void setSideWidth(double width) { m_sideWidth = width; }
    double sideMinWidth() const { return m_sideMinWidth; }
    void setSideMinWidth(double width) { m_sideMinWidth = width; }
    double mainWidth() const;
    void setMainWidth(double width) { m_mainWidth = width; }
    double mainMinWidth() const { return m_mainMinWidth; }
    void setMainMinWidth(double width) { m_mainMinWidth = width; }
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing) { m_spacing = spacing; }
    // The side pane's share of the height once it stacks above the main pane.
    double stackedSideShare() const { return m_stackedSideShare; }
    void setStackedSideShare(double share) { m_stackedSideShare = share; }

    // Whether the panes are one above the other now.
    bool isStacked() const { return m_stacked; }
    // Places the panes for the view's size.
    void arrange();

    void resizeSubviews(graphics::Size oldSize) override;
    // The least size side by side: below it the panes stack, which they do at any size.
    graphics::Size minimumLayoutSize() const override;

protected:
    SidePaneView() = default;
    explicit SidePaneView(const graphics::Rect& frame) : View(frame) {}
    void didAddSubview(const Ref<View>& view) override;

private:
    Ref<View> pane(std::size_t index) const;

    double m_sideWidth{-1};
    double m_sideMinWidth{160};
    double m_mainWidth{-1};
    double m_mainMinWidth{320};
    double m_spacing{8};
    double m_stackedSideShare{0.4};
    bool m_stacked{false};
};

} // namespace appkit
