/*
 * Builds constraints from pairs of anchors and attaches them to the view hierarchy. The anchor
 * methods just create inactive objects; setActive then finds the view that should hold the
 * constraint, registers it there and remembers that holder. Deactivation and changes of the
 * constant go back through the remembered holder, so both views must be in one hierarchy before a
 * constraint between them is activated.
 */
#include <appkit/LayoutConstraint.h>

#include <appkit/View.h>

namespace appkit {

Ref<LayoutConstraint> LayoutAnchor::constraint(LayoutRelation relation, const LayoutAnchor& other,
                                               double constant) const {
    // The anchors' weak views are locked here, so an anchor whose view is gone yields a constraint
    // with a null item.
    return foundation::make<LayoutConstraint>(view(), m_attribute, relation, other.view(), other.attribute(),
                                              1.0, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const {
    return constraint(LayoutRelation::equal, other, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                   double constant) const {
    return constraint(LayoutRelation::greaterThanOrEqual, other, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                double constant) const {
    return constraint(LayoutRelation::lessThanOrEqual, other, constant);
}

// The count of numbers picks the overload: (other, 8) means other + 8, while (other, 0.5, 8) means
// half of other, plus 8.
Ref<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                                      double constant) const {
    return foundation::make<LayoutConstraint>(view(), m_attribute, LayoutRelation::equal, other.view(),
                                              other.attribute(), multiplier, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
    // A null second view with notAnAttribute marks a fixed size, leaving the constant as the whole
    // right-hand side.
    return foundation::make<LayoutConstraint>(view(), m_attribute, LayoutRelation::equal, nullptr,
                                              LayoutAttribute::notAnAttribute, 1.0, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const {
    return foundation::make<LayoutConstraint>(view(), m_attribute, LayoutRelation::greaterThanOrEqual,
                                              nullptr, LayoutAttribute::notAnAttribute, 1.0, constant);
}

Ref<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const {
    return foundation::make<LayoutConstraint>(view(), m_attribute, LayoutRelation::lessThanOrEqual, nullptr,
                                              LayoutAttribute::notAnAttribute, 1.0, constant);
}

LayoutConstraint::LayoutConstraint(const Ref<View>& first, LayoutAttribute firstAttribute,
                                   LayoutRelation relation, const Ref<View>& second,
                                   LayoutAttribute secondAttribute, double multiplier, double constant)
    : m_firstItem(first), m_firstAttribute(firstAttribute), m_relation(relation), m_secondItem(second),
      m_secondAttribute(secondAttribute), m_multiplier(multiplier), m_constant(constant) {}

void LayoutConstraint::activate(const std::vector<Ref<LayoutConstraint>>& constraints) {
    for (auto& constraint : constraints) {
        // Null entries are skipped, and setActive ignores constraints that are already active, so
        // a list may hold both.
        if (constraint) constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<Ref<LayoutConstraint>>& constraints) {
    for (auto& constraint : constraints) {
        if (constraint) constraint->setActive(false);
    }
}

namespace {

// The nearest view that holds both items: the one item for a fixed size, else their common ancestor.
Ref<View> commonAncestor(const Ref<View>& a, const Ref<View>& b) {
    if (!b) return a;
    if (!a) return b;
    // Climbing from a and testing b at each step makes the first hit the nearest: two siblings
    // give their superview. Views in separate trees give null.
    for (auto view = a; view; view = view->superview()) {
        if (b->isDescendant(*view)) return view;
    }
    return nullptr;
}

} // namespace

void LayoutConstraint::setActive(bool active) {
    // This check keeps a constraint from being registered twice with its holder.
    if (active == m_active) return;
    if (active) {
        auto holder = commonAncestor(firstItem(), secondItem());
        // Without a common ancestor the constraint stays inactive and nothing is reported.
        // isActive() tells the caller, who can try again once the views share a tree.
        if (!holder) return;
        m_active = true;
        m_holder = holder;
        holder->addConstraint(selfRef<LayoutConstraint>());
    } else {
        m_active = false;
        // The holder recorded at activation is used, not a fresh search, so removal reaches the
        // right view even if the items have moved since.
        if (auto holder = m_holder.lock()) holder->removeConstraint(selfRef<LayoutConstraint>());
        m_holder.reset();
    }
}

void LayoutConstraint::setConstant(double constant) {
    m_constant = constant;
    // An inactive constraint has no holder, so the new constant is just stored and counts from the
    // next activation.
    if (auto holder = m_holder.lock()) holder->setNeedsLayout();
}

} // namespace appkit
