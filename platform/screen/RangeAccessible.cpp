/*
 * Lets one accessible node stand for four kinds of appkit control. The family objects register the
 * same class for sliders, steppers, progress indicators and scrollers, and the methods find out by
 * dynamic cast which one they have, so the kind is not stored. range() reads the value and
 * setValue() changes it through the control's own click, step or scroll calls. Another kind of
 * control needs its own branch in role(), addStates(), range() and setValue().
 */
#include "RangeAccessible.h"

#include "AccessibleFamilies.h"
#include "AccessibleTree.h"

#include <appkit/ProgressIndicator.h>
#include <appkit/Scroller.h>
#include <appkit/Slider.h>
#include <appkit/Stepper.h>
#include <appkit/TextField.h>

#include <algorithm>
#include <cmath>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::Slider> sliderFamily("range", makeAccessible<RangeAccessible>);
const AccessibleFamilies::ForClass<appkit::Stepper> stepperFamily("range", makeAccessible<RangeAccessible>);
const AccessibleFamilies::ForClass<appkit::ProgressIndicator> progressFamily("range",
                                                                             makeAccessible<RangeAccessible>);
const AccessibleFamilies::ForClass<appkit::Scroller> scrollerFamily("range", makeAccessible<RangeAccessible>);

} // namespace

using foundation::dynamicCast;

// role() is overridden and looks at the view, so the role passed here does not decide what a
// stepper or a scroller reports.
RangeAccessible::RangeAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_SLIDER) {}

AtkRole RangeAccessible::role() const {
    auto view = this->view();
    if (dynamicCast<appkit::Stepper>(view)) return ATK_ROLE_SPIN_BUTTON;
    if (dynamicCast<appkit::ProgressIndicator>(view)) return ATK_ROLE_PROGRESS_BAR;
    if (dynamicCast<appkit::Scroller>(view)) return ATK_ROLE_SCROLL_BAR;
    return ATK_ROLE_SLIDER;
}

// Takes the nearest visible, editable field to the left whose vertical centre lies within the
// stepper's height. The name is empty for the other controls, for a stepper without a superview
// and when no field is near enough.
std::string RangeAccessible::fallbackName() const {
    auto stepper = dynamicCast<appkit::Stepper>(view());
    auto parent = stepper ? stepper->superview() : nullptr;
    if (!parent) return {};
    const auto frame = stepper->frame();
    Ref<appkit::TextField> nearest;
    // The starting distance is also the limit. For a stepper whose left edge is at 100, a field
    // ending at 92 (gap 8) beats one ending at 70 (gap 30), and one ending at 60 (gap 40) is
    // refused.
    double distance = 40;
    for (const auto& sibling : parent->subviews()) {
        auto field = dynamicCast<appkit::TextField>(sibling);
        if (!field || !field->isEditable() || field->isHidden()) continue;
        const auto rect = field->frame();
        // The field may reach up to 4 into the stepper's frame, so a gap can be as low as -4.
        if (rect.midY() < frame.minY() || rect.midY() > frame.maxY() || rect.maxX() > frame.minX() + 4)
            continue;
        if (frame.minX() - rect.maxX() < distance) {
            distance = frame.minX() - rect.maxX();
            nearest = field;
        }
    }
    auto* node = nearest ? tree().nodeFor(nearest) : nullptr;
    return node ? node->name() : std::string();
}

bool RangeAccessible::isInteractive() const {
    return role() != ATK_ROLE_PROGRESS_BAR;
}

void RangeAccessible::addStates(AccessibleStates& states) const {
    // The base class's states come first, so that what the scroller branch sets for enabled and
    // sensitive has the last word.
    ViewAccessible::addStates(states);
    auto view = this->view();
    if (auto slider = dynamicCast<appkit::Slider>(view)) {
        states.add(ATK_STATE_FOCUSABLE);
        states.add(slider->isVertical() ? ATK_STATE_VERTICAL : ATK_STATE_HORIZONTAL);
    } else if (dynamicCast<appkit::Stepper>(view)) {
        states.add(ATK_STATE_FOCUSABLE);
    } else if (auto progress = dynamicCast<appkit::ProgressIndicator>(view)) {
        states.set(ATK_STATE_INDETERMINATE, progress->isIndeterminate());
        states.add(ATK_STATE_HORIZONTAL);
    } else if (auto scroller = dynamicCast<appkit::Scroller>(view)) {
        states.add(scroller->isVertical() ? ATK_STATE_VERTICAL : ATK_STATE_HORIZONTAL);
        states.set(ATK_STATE_ENABLED, scroller->canScroll());
        states.set(ATK_STATE_SENSITIVE, scroller->canScroll());
    }
}

std::optional<AccessibleRange> RangeAccessible::range() const {
    auto view = this->view();
    if (auto slider = dynamicCast<appkit::Slider>(view)) {
        // A slider from 0 to 10 that stops only at its 11 tick marks steps by 10 / 10 = 1, any
        // other slider of that span by 10 / 100 = 0.1. Asking for more than one mark also keeps
        // the division from being by zero.
        const double span = slider->maxValue() - slider->minValue();
        const double step = slider->numberOfTickMarks() > 1 && slider->allowsTickMarkValuesOnly()
                                ? span / static_cast<double>(slider->numberOfTickMarks() - 1)
                                : span / 100;
        return AccessibleRange{slider->doubleValue(), slider->minValue(), slider->maxValue(), step, {}};
    }
    if (auto stepper = dynamicCast<appkit::Stepper>(view))
        return AccessibleRange{
            stepper->doubleValue(), stepper->minValue(), stepper->maxValue(), stepper->increment(), {}};
    if (auto progress = dynamicCast<appkit::ProgressIndicator>(view)) {
        // Equal bounds, as there is no position to report while the end is unknown.
        if (progress->isIndeterminate()) return AccessibleRange{0, 0, 0, 0, {}};
        return AccessibleRange{progress->doubleValue(), progress->minValue(), progress->maxValue(), 0, {}};
    }
    // The scroll position from the top (or the left) to the end, stepped by the part in view.
    if (auto scroller = dynamicCast<appkit::Scroller>(view))
        return AccessibleRange{scroller->doubleValue(), 0, 1, scroller->knobProportion(), {}};
    return std::nullopt;
}

// The result tells whether the control took the request, not whether it reached the value: a
// stepper answers true even when it stops at the nearest step. Progress bars fall through to
// false.
bool RangeAccessible::setValue(double value) {
    auto view = this->view();
    if (!std::isfinite(value)) return false;
    if (auto slider = dynamicCast<appkit::Slider>(view)) {
        if (!slider->isEnabled()) return false;
        slider->clickValue(value);
        return true;
    }
    if (auto stepper = dynamicCast<appkit::Stepper>(view)) {
        if (!stepper->isEnabled()) return false;
        // As many steps as a person clicks to get there, each sending the action.
        const double step = stepper->increment() > 0 ? stepper->increment() : 1;
        // The loops stop within half a step of the clamped target. From 0 with a step of 2 and a
        // target of 4.5, the value goes to 2 and 4, and stays there because 4 + 1 is past 4.5.
        const double target = std::clamp(value, stepper->minValue(), stepper->maxValue());
        // A stepper that wraps stops where a step would wrap.
        while (stepper->doubleValue() + step / 2 <= target) {
            // A step that does not raise the value ends the loop, which could otherwise run
            // forever on a control that stays where it is.
            const double was = stepper->doubleValue();
            stepper->stepUp();
            if (stepper->doubleValue() <= was) break;
        }
        while (stepper->doubleValue() - step / 2 >= target) {
            const double was = stepper->doubleValue();
            stepper->stepDown();
            if (stepper->doubleValue() >= was) break;
        }
        return true;
    }
    if (auto scroller = dynamicCast<appkit::Scroller>(view)) {
        if (!scroller->canScroll()) return false;
        scroller->scrollToValue(value);
        return true;
    }
    return false;
}

} // namespace screen
