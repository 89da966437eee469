/*
 * Maps a button's type, bezel and state to an ATK role and states, reading the live button on each
 * query and keeping no copy. The role decides part of the states, so addStates() calls role() and
 * the two have to agree on what counts as a toggle. Every method copes with the button being gone.
 */
#include "ButtonAccessible.h"

#include "AccessibleFamilies.h"

#include <appkit/Button.h>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::Button> buttonFamily("button", makeAccessible<ButtonAccessible>);

// Null when the node's view is gone or is no button.
Ref<appkit::Button> buttonOf(const ViewAccessible& node) {
    return foundation::dynamicCast<appkit::Button>(node.view());
}

// The same three types that role() reports as toggle buttons; keep the two lists in step.
bool isToggle(appkit::ButtonType type) {
    return type == appkit::ButtonType::pushOnPushOff || type == appkit::ButtonType::toggle ||
           type == appkit::ButtonType::onOff;
}

} // namespace

ButtonAccessible::ButtonAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_PUSH_BUTTON) {}

AtkRole ButtonAccessible::role() const {
    auto button = buttonOf(*this);
    if (!button) return ATK_ROLE_PUSH_BUTTON;
    switch (button->buttonType()) {
    case appkit::ButtonType::switchButton:
        return ATK_ROLE_CHECK_BOX;
    case appkit::ButtonType::radio:
        return ATK_ROLE_RADIO_BUTTON;
    case appkit::ButtonType::pushOnPushOff:
    case appkit::ButtonType::toggle:
    case appkit::ButtonType::onOff:
        return ATK_ROLE_TOGGLE_BUTTON;
    case appkit::ButtonType::momentaryLight:
    case appkit::ButtonType::momentaryChange:
    case appkit::ButtonType::momentaryPushIn:
        break;
    }
    // Reached only by the momentary types, so a switch with a disclosure bezel is still a check
    // box.
    if (button->bezelStyle() == appkit::BezelStyle::disclosure ||
        button->bezelStyle() == appkit::BezelStyle::roundedDisclosure)
        return ATK_ROLE_TOGGLE_BUTTON;
    return ATK_ROLE_PUSH_BUTTON;
}

std::string ButtonAccessible::ownName() const {
    auto button = buttonOf(*this);
    if (!button) return {};
    if (!button->title().empty()) return button->title();
    return button->alternateTitle();
}

void ButtonAccessible::addStates(AccessibleStates& states) const {
    ViewAccessible::addStates(states);
    auto button = buttonOf(*this);
    if (!button) return;
    states.add(ATK_STATE_FOCUSABLE);
    const auto type = button->buttonType();
    // The role test adds the disclosure bezels: a momentaryPushIn button with one is checkable,
    // with another bezel it is not.
    const bool checkable = type == appkit::ButtonType::switchButton || type == appkit::ButtonType::radio ||
                           isToggle(type) || role() == ATK_ROLE_TOGGLE_BUTTON;
    if (checkable) {
        states.add(ATK_STATE_CHECKABLE);
        states.set(ATK_STATE_CHECKED, button->state() == appkit::ControlStateValue::on);
        // A mixed button is indeterminate and not checked; the two states are never set together.
        states.set(ATK_STATE_INDETERMINATE, button->state() == appkit::ControlStateValue::mixed);
        if (role() == ATK_ROLE_TOGGLE_BUTTON) states.set(ATK_STATE_PRESSED, button->isOn());
    }
    // A roundedDisclosure button is a toggle as well but gets no expanded state.
    if (role() == ATK_ROLE_TOGGLE_BUTTON && button->bezelStyle() == appkit::BezelStyle::disclosure) {
        states.add(ATK_STATE_EXPANDABLE);
        states.set(ATK_STATE_EXPANDED, button->isOn());
    }
    // A button whose key is Return is announced as the default one.
    if (!button->keyEquivalent().empty() && button->keyEquivalent() == "\r") states.add(ATK_STATE_DEFAULT);
}

void ButtonAccessible::doAction(const std::string& name) {
    // The reference taken below keeps the button alive through its action, even if that removes it
    // from its window.
    if (name != "click") return;
    // The button's own path: disabled it does nothing, a toolbar item validates first.
    if (auto button = buttonOf(*this)) button->performClick(button);
}

} // namespace screen
