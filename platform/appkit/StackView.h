#pragma once

#include <appkit/View.h>

#include <vector>

namespace appkit {

// The platform's values: gravity leading 1 (top for vertical stacks), centre 2, trailing 3.
enum class StackViewGravity : int { leading = 1, center = 2, trailing = 3 };
enum class StackViewDistribution : int {
    gravityAreas = -1,
    fill = 0,
    fillEqually = 1,
    fillProportionally = 2,
    equalSpacing = 3,
    equalCentering = 4
};
enum class LayoutAttributeAlignment : int {
    leading = 5,
    trailing = 6,
    centerX = 9,
    centerY = 10,
    top = 3,
    bottom = 4,
    width = 7,
    height = 8,
    notAnAttribute = 0
};

// Lays out arranged subviews in a row or a column with spacing and edge insets, in gravity areas.
// Hidden views take no room when detachesHiddenViews is set. Each view's length along the stack is its
// intrinsic size (or its frame's), across the stack it fills, or is aligned, by the alignment.
class StackView : public View {
    VL_OBJECT(StackView, View)
public:
    static void registerProperties(PropertyTable& table);

    static Ref<StackView> withViews(const std::vector<Ref<View>>& views);

    LayoutOrientation orientation() const { return m_orientation; }
    void setOrientation(LayoutOrientation orientation);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    LayoutAttributeAlignment alignment() const { return m_alignment; }
    void setAlignment(LayoutAttributeAlignment alignment);
    StackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(StackViewDistribution distribution) { m_distribution = distribution; }
    graphics::EdgeInsets edgeInsets() const { return m_insets; }
    void setEdgeInsets(graphics::EdgeInsets insets);
    bool detachesHiddenViews() const { return m_detachesHidden; }
    void setDetachesHiddenViews(bool flag) { m_detachesHidden = flag; }

    const std::vector<Ref<View>>& arrangedSubviews() const { return m_arranged; }
    void addArrangedSubview(const Ref<View>& view);
    void insertArrangedSubview(const Ref<View>& view, std::size_t index);
    void removeArrangedSubview(const Ref<View>& view);
    void addView(const Ref<View>& view, StackViewGravity gravity);
    void insertView(const Ref<View>& view, std::size_t index, StackViewGravity gravity);
    std::vector<Ref<View>> views(StackViewGravity gravity) const;
    void setViews(const std::vector<Ref<View>>& views, StackViewGravity gravity);
    double customSpacingAfter(const Ref<View>& view) const;
    void setCustomSpacing(double spacing, const Ref<View>& view);

    bool isFlipped() const override { return true; }
    void layout() override;
    graphics::Size intrinsicContentSize() const override;
    // A stack only lays its views out and shows nothing of its own: the pointer goes through it where
    // none of its views is, to what lies below, as to a grid under an overlaid label.
    Ref<View> hitTest(graphics::Point pointInSuperview) override;

protected:
    StackView() = default;
    explicit StackView(const graphics::Rect& frame) : View(frame) {}
    void willRemoveSubview(const Ref<View>& view) override;

private:
    struct Arranged {
        Weak<View> view;
        StackViewGravity gravity;
        double customSpacing{-1};
    };
    std::vector<Ref<View>> visibleArranged() const;
    double lengthAlong(const View& view) const;
    double lengthAcross(const View& view) const;
    const Arranged* entryFor(const View& view) const;

    LayoutOrientation m_orientation{LayoutOrientation::horizontal};
    double m_spacing{8};
    LayoutAttributeAlignment m_alignment{LayoutAttributeAlignment::centerY};
    StackViewDistribution m_distribution{StackViewDistribution::gravityAreas};
    graphics::EdgeInsets m_insets;
    bool m_detachesHidden{true};
    std::vector<Ref<View>> m_arranged;
    std::vector<Arranged> m_entries;
};

} // namespace appkit
