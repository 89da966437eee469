/*
 * Looks items up by identifier and keeps them: a kept item or template comes first, then a new
 * space item, then whatever the delegate makes. A template set later replaces the kept item of the
 * same identifier.
 */
#include <appkit/TouchBar.h>

#include <appkit/Control.h>

namespace appkit {

bool TouchBarItem::isSpace() const {
    return m_identifier == touchBarItemIdentifierFlexibleSpace ||
           m_identifier == touchBarItemIdentifierFixedSpaceSmall ||
           m_identifier == touchBarItemIdentifierFixedSpaceLarge;
}

bool TouchBarItem::press() {
    // An item with no view, or with a view that is not a Control, casts to null here and reports
    // false.
    auto control = std::dynamic_pointer_cast<Control>(m_view);
    if (!control || !control->isEnabled() || control->isHidden()) return false;
    control->performClick(nullptr);
    return true;
}

void TouchBar::setDefaultItemIdentifiers(std::vector<std::string> identifiers) {
    m_identifiers = std::move(identifiers);
}

void TouchBar::setTemplateItems(const std::vector<Ref<TouchBarItem>>& items) {
    for (auto& item : items) {
        if (item) m_items[item->identifier()] = item;
    }
}

Ref<TouchBarItem> TouchBar::itemForIdentifier(const std::string& identifier) {
    if (auto it = m_items.find(identifier); it != m_items.end()) return it->second;
    Ref<TouchBarItem> item;
    if (identifier == touchBarItemIdentifierFlexibleSpace ||
        identifier == touchBarItemIdentifierFixedSpaceSmall ||
        identifier == touchBarItemIdentifierFixedSpaceLarge)
        item = foundation::make<TouchBarItem>(identifier);
    else if (auto* d = dynamic_cast<TouchBarDelegate*>(m_delegate.lock().get()))
        item = d->touchBarMakeItem(*this, identifier);
    // A null from the delegate is not kept, so the next lookup asks it again.
    if (item) m_items[identifier] = item;
    return item;
}

// The result is built anew on each call, but the items in it are the kept ones.
std::vector<Ref<TouchBarItem>> TouchBar::items() {
    std::vector<Ref<TouchBarItem>> result;
    for (auto& identifier : m_identifiers) {
        if (auto item = itemForIdentifier(identifier)) result.push_back(item);
    }
    return result;
}

} // namespace appkit
