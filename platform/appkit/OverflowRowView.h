#pragma once

#include <appkit/View.h>

#include <vector>

namespace appkit {

// A row of controls (its subviews, in reading order) that keeps each one whole. They line up from the
// row's trailing edge, or its leading one, each at the width it first has, with spacing between; those
// that do not fit leave the row from its trailing end (the first one never) for a pull-down at that
// end, which offers each as a menu item: a button's action under its tool tip or title, a pop-up's
// items in a submenu under its title. A control its owner hides takes neither room nor an item. The
// controls that left keep their outlets and state, and come back when there is room again.
class OverflowRowView : public View {
    VL_OBJECT(OverflowRowView, View)
public:
    static void registerProperties(PropertyTable& table);

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing) { m_spacing = spacing; }
    // Lines the controls up from the leading edge instead of the trailing one.
    bool alignsLeading() const { return m_alignsLeading; }
    void setAlignsLeading(bool flag) { m_alignsLeading = flag; }

    // Every control of the row, in the row or not.
    std::vector<Ref<View>> arrangedSubviews() const;
    // The controls that have no room in the row now, and the pull-down that offers them.
    std::vector<Ref<View>> overflowingViews() const;
    Ref<PopUpButton> overflowButton() const { return m_overflowButton; }
    // Places the controls for the row's width and fills the pull-down.
    void arrange();
    // The pull-down's item for a button (a click on it), or a pop-up's item without an action of its own.
    void chooseOverflowItem(const Ref<foundation::Object>& sender);

    void resizeSubviews(graphics::Size oldSize) override;
    void layout() override;
    // Its first control and the pull-down side by side: the rest leave the row at any width.
    graphics::Size minimumLayoutSize() const override;

protected:
    OverflowRowView() = default;
    explicit OverflowRowView(const graphics::Rect& frame) : View(frame) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void didAddSubview(const Ref<View>& view) override;
    // A control its owner hides or shows again: the row is arranged afresh.
    void subviewDidChangeHidden(View& view) override;

private:
    struct Arranged {
        Ref<View> view;
        double width{0};
        bool inRow{true};
    };
    void fillOverflowMenu();
    double overflowButtonWidth() const;

    double m_spacing{4};
    bool m_alignsLeading{false};
    std::vector<Arranged> m_arranged;
    Ref<PopUpButton> m_overflowButton;
    bool m_arranging{false};
};

} // namespace appkit
