/*
 * Offers one key press to a series of takers and stops at the first that accepts it. perform tries
 * the focused view's own binding, then settles from the key and the kind of first responder
 * whether the buttons, the standard bindings and the context menus may see the key at all. True
 * means the key is used up, which includes a refused command that just beeps; false leaves it to
 * the caller. Nothing is remembered between calls.
 */
#include <appkit/KeyEquivalents.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/KeyBindings.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

namespace appkit {

bool KeyEquivalents::perform(Window& window, const Event& event) {
    auto first = window.firstResponder();
    if (auto* binding = KeyBindings::find(event, KeyBindingScope::focusedView)) {
        foundation::Selector command(binding->command);
        if (foundation::dynamicCast<View>(first) && first->respondsTo(command)) {
            first->perform(command, nullptr);
            return true;
        }
    }
    auto text = std::dynamic_pointer_cast<TextView>(first);
    const bool returnKey = event.keyCode == keycode::returnKey || event.keyCode == keycode::enter;
    // Return in an editable text that is not a field editor is typing; in a field editor it stays
    // special, so a button can still answer it.
    const bool newLine = returnKey && text && text->isEditable() && !text->isFieldEditor();
    const bool special = (returnKey && !newLine) || event.keyCode == keycode::escape ||
                         event.keyCode == keycode::f1 || event.has(modifier::command);
    if (text && !special) return false;
    // Command-Return in such a text passes the check above because of Command, yet newLine still
    // holds, so the buttons are skipped and just the bindings and menus are asked.
    if (!newLine && offerToButtons(window.contentView(), event)) return true;
    return performStandard(window, event) || performMenu(window, event);
}

bool KeyEquivalents::offerToButtons(const Ref<View>& view, const Event& event) {
    // A hidden view takes its whole subtree out of the search, so a button inside it cannot be
    // pressed by key.
    if (!view || view->isHidden()) return false;
    if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->performKeyEquivalent(event))
        return true;
    for (auto& subview : view->subviews()) {
        if (offerToButtons(subview, event)) return true;
    }
    return false;
}

bool KeyEquivalents::performStandard(Window& window, const Event& event) {
    auto* binding = KeyBindings::find(event, KeyBindingScope::keyEquivalent);
    if (!binding) return false;
    foundation::Selector action(binding->command);
    auto target = Application::shared()->targetForAction(action, nullptr, nullptr, window.firstResponder());
    if (!target) return false;
    // A refusal still uses up the key, so it does not fall through to the menus.
    if (binding->validation == KeyBindingValidation::asMenuItem && !target->validateAction(action, nullptr)) {
        beep();
        return true;
    }
    target->perform(action, nullptr);
    return true;
}

Ref<MenuItem> KeyEquivalents::itemFor(const Ref<Menu>& menu, const Event& event) {
    if (!menu) return nullptr;
    const auto key = KeyBindings::character(event);
    // Other flags in the event are masked out, while these four must match exactly:
    // Shift-Command-Z does not pick an item bound to Command-Z.
    constexpr ModifierFlags held = modifier::shift | modifier::control | modifier::option | modifier::command;
    for (const auto& item : menu->items()) {
        if (item->isSeparatorItem() || item->keyEquivalent().empty()) continue;
        if (item->keyEquivalent() == key &&
            (item->keyEquivalentModifierMask() & held) == (event.modifierFlags & held))
            return item;
        if (auto found = itemFor(item->submenu(), event)) return found;
    }
    return nullptr;
}

bool KeyEquivalents::performMenu(Window& window, const Event& event) {
    if (!event.has(modifier::command)) return false;
    // The context menu of the focused view, or of a view round it: its items answer their keys where
    // the view has the focus, as a menu bar's do everywhere.
    for (auto view = foundation::dynamicCast<View>(window.firstResponder()); view; view = view->superview()) {
        // The nearest view whose menu has a match wins; a view without a menu or a match passes
        // the key to its superview.
        auto item = itemFor(view->menu(), event);
        if (!item) continue;
        auto* application = Application::shared().get();
        if (!application->validate(item, window.firstResponder())) {
            beep();
            return true;
        }
        application->sendAction(item->action(), item->target(), item);
        return true;
    }
    return false;
}

} // namespace appkit
