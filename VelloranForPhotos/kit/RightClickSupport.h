#pragma once

#include <appkit/Event.h>
#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <functional>

// The right-click rules that the table and the outline share.
namespace velloran::rightclick {

// The delegate's answer for the row under the event; true with no such delegate or no row there.
bool canRightClick(appkit::TableView& view, const appkit::Event& event);
// Makes the view the first responder of its window, when it has one.
void focus(appkit::TableView& view);
// Selects the row under the event alone unless it is already selected (the table then tells its
// delegate, as for every selection change), takes the platform's menu and lets the delegate adjust it.
foundation::Ref<appkit::Menu>
menuForEvent(appkit::TableView& view, const appkit::Event& event,
             const std::function<foundation::Ref<appkit::Menu>()>& platformMenu);

} // namespace velloran::rightclick
