/*
 * Keeps a toolbar's items in order, along with the weak link each item has back to its toolbar.
 * Items arrive from the delegate by identifier, from an interface description or from a direct
 * call, and all of these end in the insertItem that takes an item, which sets the link. Removal
 * and reloading clear the link before dropping the item.
 */
#include <appkit/Toolbar.h>

#include <appkit/Application.h>
#include <appkit/Control.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/ToolbarItem.h>
#include <appkit/Window.h>

#include <algorithm>

namespace appkit {

void Toolbar::registerProperties(PropertyTable& table) {
    table.add("identifier", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  static_cast<Toolbar&>(object).m_identifier = interfaceValue<std::string>(value);
              });
    table.add("displayMode", &Toolbar::setDisplayMode);
    table.add("allowsUserCustomization", &Toolbar::setAllowsUserCustomization);
    table.add("autosavesConfiguration", &Toolbar::setAutosavesConfiguration);
    table.add("visible", &Toolbar::setVisible);
    table.add("items", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& toolbar = static_cast<Toolbar&>(object);
                  for (auto& item : context.buildListAs<ToolbarItem>(value, "items"))
                      toolbar.insertItem(item, toolbar.items().size());
              });
}

void Toolbar::registerOutlets(OutletTable& table) {
    table.addSetter<Toolbar>(
        "delegate", [](Toolbar& toolbar, const Ref<foundation::Object>& d) { toolbar.setDelegate(d); });
}

// Null when the delegate is gone or does not derive from ToolbarDelegate; callers then go without
// one.
ToolbarDelegate* Toolbar::toolbarDelegate() const {
    return dynamic_cast<ToolbarDelegate*>(m_delegate.lock().get());
}

void Toolbar::setDelegate(const Ref<foundation::Object>& delegate) {
    m_delegate = delegate;
    reloadItems();
}

// Replaces the whole list, including items added by code. Without a usable delegate the present
// items stay.
void Toolbar::reloadItems() {
    auto* d = toolbarDelegate();
    if (!d) return;
    for (auto& item : m_items)
        item->m_toolbar.reset();
    m_items.clear();
    for (auto& identifier : d->toolbarDefaultItemIdentifiers(*this)) {
        // Appending at the current size keeps the delegate's order; an identifier that yields no
        // item is skipped and leaves no gap.
        if (auto item = makeItem(identifier)) insertItem(item, m_items.size());
    }
}

Ref<ToolbarItem> Toolbar::makeItem(const std::string& identifier) {
    // The two spaces are made here, so they work without a delegate, which is not asked for them.
    if (identifier == toolbarFlexibleSpaceItemIdentifier || identifier == toolbarSpaceItemIdentifier)
        return foundation::make<ToolbarItem>(identifier);
    if (auto* d = toolbarDelegate()) return d->toolbarItemForIdentifier(*this, identifier, true);
    return nullptr;
}

std::vector<Ref<ToolbarItem>> Toolbar::visibleItems() const {
    return m_visible ? m_items : std::vector<Ref<ToolbarItem>>{};
}

Ref<ToolbarItem> Toolbar::itemWithIdentifier(const std::string& identifier) const {
    for (auto& item : m_items) {
        if (item->itemIdentifier() == identifier) return item;
    }
    return nullptr;
}

void Toolbar::insertItem(const std::string& identifier, std::size_t index) {
    if (auto item = makeItem(identifier)) insertItem(item, index);
}

void Toolbar::insertItem(const Ref<ToolbarItem>& item, std::size_t index) {
    if (!item) return;
    // An index past the end appends: 9 in a list of 3 becomes 3.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<long>(index), item);
    item->m_toolbar = weakSelf<Toolbar>();
}

void Toolbar::removeItemAt(std::size_t index) {
    if (index >= m_items.size()) return;
    m_items[index]->m_toolbar.reset();
    m_items.erase(m_items.begin() + static_cast<long>(index));
}

void Toolbar::validateVisibleItems() {
    // The loop runs over a copy of the list, so a validation that inserts or removes items does
    // not disturb it. A hidden toolbar validates nothing.
    for (auto& item : visibleItems())
        item->validate();
}

} // namespace appkit
