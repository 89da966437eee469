#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <string>

// Small conveniences for controls and menu items.
namespace quillet {

// Sets the number and hands it on to what the control's value is bound to, as a change by the user
// would.
void setDoubleBindingValue(appkit::Control& control, double value);
// Sends the control's own action to its target (along the responder chain without one).
void performAction(appkit::Control& control);

// The field takes whole numbers from `minimum` to `maximum` only: its number formatter (made when it
// has none) writes no fraction and refuses any other text.
void setIntegerMinMax(appkit::TextField& field, long minimum, long maximum);

// On when the condition holds, off otherwise.
void setOnIf(appkit::Button& button, bool condition);

// A menu item with the title and tag, no action yet.
foundation::Ref<appkit::MenuItem> menuItem(std::string title, long tag);

} // namespace quillet
