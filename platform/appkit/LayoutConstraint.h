/*
 * Declares the vocabulary for relating view geometry: an anchor names one attribute of one view,
 * and combining anchors yields a constraint object. A new constraint has no effect on any view
 * until it is activated, singly or through the static list methods. Anchors and constraints refer
 * to views weakly, so neither keeps a view alive and each accessor that returns a view can give
 * null.
 */
#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <string>
#include <vector>

namespace appkit {

// The numbers equal those of AppKit's NSLayoutAttribute, so keep them as they are when adding an
// attribute. Left and right are separate values from leading and trailing.
enum class LayoutAttribute : int {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
};

// The sign gives the side on which the first attribute may lie: -1 at or below the right-hand
// value, 1 at or above it.
enum class LayoutRelation : int { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

namespace layoutPriority {
// The priority a constraint has unless setPriority changes it.
inline constexpr float required = 1000;
inline constexpr float defaultHigh = 750;
inline constexpr float defaultLow = 250;
inline constexpr float fittingSizeCompression = 50;
} // namespace layoutPriority

// One edge, centre or dimension of a view, from which constraints are made.
class LayoutAnchor {
public:
    LayoutAnchor(const Ref<View>& view, LayoutAttribute attribute) : m_view(view), m_attribute(attribute) {}

    // Null once the view has been destroyed, since the anchor holds it weakly.
    Ref<View> view() const { return m_view.lock(); }
    LayoutAttribute attribute() const { return m_attribute; }

    Ref<LayoutConstraint> constraint(LayoutRelation relation, const LayoutAnchor& other,
                                     double constant = 0) const;
    Ref<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    Ref<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                         double constant = 0) const;
    Ref<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    // Dimension anchors only: a fixed size.
    Ref<LayoutConstraint> constraintEqualToConstant(double constant) const;
    Ref<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    Ref<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;
    // Here the multiplier comes before the constant and neither has a default, which keeps this
    // overload distinct from the one taking a constant alone.
    Ref<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                            double constant) const;

private:
    Weak<View> m_view;
    LayoutAttribute m_attribute;
};

// A recorded relation: first.attribute relation second.attribute × multiplier + constant. Activating
// adds it to the nearest common ancestor of its views; layout() of that ancestor resolves the equal,
// required relations between a view and its superview (edges, centres) and fixed sizes. Everything
// else stays recorded, for tests to read.
class LayoutConstraint : public foundation::Object {
    VL_OBJECT(LayoutConstraint, foundation::Object)
public:
    static void activate(const std::vector<Ref<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<Ref<LayoutConstraint>>& constraints);

    Ref<View> firstItem() const { return m_firstItem.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    // Null both for a fixed size and for a view since destroyed. secondAttribute() tells them
    // apart, as it is notAnAttribute for constraints made from a constant.
    Ref<View> secondItem() const { return m_secondItem.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // The constant can change while the constraint is active, and the holder is then asked for
    // layout. The items, attributes, relation and multiplier have no setters, so changing one of
    // those takes a new constraint.
    void setConstant(double constant);
    float priority() const { return m_priority; }
    // Stores the value and asks for no layout, unlike setConstant.
    void setPriority(float priority) { m_priority = priority; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

protected:
    LayoutConstraint() = default;
    // Protected, so instances come from foundation::make, as the anchor methods create them.
    LayoutConstraint(const Ref<View>& first, LayoutAttribute firstAttribute, LayoutRelation relation,
                     const Ref<View>& second, LayoutAttribute secondAttribute, double multiplier,
                     double constant);

private:
    Weak<View> m_firstItem;
    LayoutAttribute m_firstAttribute{LayoutAttribute::notAnAttribute};
    LayoutRelation m_relation{LayoutRelation::equal};
    Weak<View> m_secondItem;
    LayoutAttribute m_secondAttribute{LayoutAttribute::notAnAttribute};
    // Applied before the constant: with multiplier 0.5 and constant 8, a second width of 200 gives
    // 108.
    double m_multiplier{1};
    double m_constant{0};
    float m_priority{layoutPriority::required};
    bool m_active{false};
    std::string m_identifier;
    // Set while the constraint is active and cleared on deactivation. It is weak, so a holder
    // destroyed first leaves nothing to unregister from.
    Weak<View> m_holder;
};

} // namespace appkit
