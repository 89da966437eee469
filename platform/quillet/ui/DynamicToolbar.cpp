/*
 * Builds toolbar items into sets and answers the toolbar's delegate questions from them. Each
 * addItem call appends an entry to its set, and reloadDisplayedItems() runs the update rules
 * before it has the toolbar ask again. The toolbar first gets identifiers from the enabled sets,
 * then exchanges each identifier for the stored item. Sets share the counter of the DynamicToolbar
 * that made them, so they must not outlive it.
 */
#include <quillet/ui/DynamicToolbar.h>

#include <appkit/Menu.h>
#include <appkit/ToolbarItem.h>

#include <graphics/Image.h>

namespace quillet {

namespace {

foundation::Ref<appkit::ToolbarItem> makeItem(const std::string& identifier,
                                              const DynamicButtonSettings& settings) {
    auto item = foundation::make<appkit::ToolbarItem>(identifier);
    item->setLabel(settings.title);
    item->setPaletteLabel(settings.title);
    item->setToolTip(settings.title);
    if (settings.symbolName) item->setImage(graphics::Image::systemSymbol(*settings.symbolName));
    // The weak target is resolved once, when the item is made; later changes to the settings do
    // not reach the item.
    item->setTarget(settings.target.lock());
    item->setAction(settings.action);
    item->setBordered(true);
    return item;
}

} // namespace

void DynamicToolbarItemContainer::addItem(std::string identifier) {
    m_entries.push_back({std::move(identifier), nullptr, {}});
}

foundation::Ref<appkit::ToolbarItem>
DynamicToolbarItemContainer::addItem(const DynamicButtonSettings& createButton, ItemUpdate update) {
    // The counter is shared by the sets, so identifiers stay unique across them: if one set makes
    // "DynamicToolbarItem.1", the next button is number 2 even in another set.
    auto identifier = "DynamicToolbarItem." + std::to_string(++*m_counter);
    auto item = makeItem(identifier, createButton);
    if (update) {
        item->setAutovalidates(false);
        update(*item);
    }
    m_entries.push_back({std::move(identifier), item, std::move(update)});
    return item;
}

foundation::Ref<appkit::ToolbarItem>
DynamicToolbarItemContainer::addItem(const DynamicButtonSettings& createMenuButton,
                                     const foundation::Ref<appkit::Menu>& menu, ItemUpdate update) {
    // The rule is moved away here, so whether there is one is read below from the entry this call
    // has just pushed.
    auto item = addItem(createMenuButton, std::move(update));
    item->setMenu(menu);
    // The menu is the item's whole behaviour: a click shows it, there is no action to validate.
    if (!m_entries.back().update) item->setAutovalidates(false);
    return item;
}

DynamicToolbar::DynamicToolbar() : m_toolbar(foundation::make<appkit::Toolbar>("DynamicToolbar")) {}

void DynamicToolbar::didInit() {
    m_toolbar->setAllowsUserCustomization(false);
    m_toolbar->setAutosavesConfiguration(false);
}

DynamicToolbarItemContainer& DynamicToolbar::addItemSet(std::function<bool()> isEnabled) {
    // Each set is held by pointer so that the returned reference stays valid when the vector
    // grows. The constructor is private and open to this friend class, which std::make_unique is
    // not.
    m_sets.push_back(std::unique_ptr<DynamicToolbarItemContainer>(
        new DynamicToolbarItemContainer(std::move(isEnabled), &m_counter)));
    return *m_sets.back();
}

void DynamicToolbar::reloadDisplayedItems() {
    for (auto& set : m_sets) {
        for (auto& entry : set->m_entries) {
            if (entry.item && entry.update) entry.update(*entry.item);
        }
    }
    // The delegate is set here, not in didInit(), so the toolbar cannot ask this object for items
    // before a first reload.
    if (m_toolbar->delegate().get() != this)
        m_toolbar->setDelegate(selfRef());
    else
        m_toolbar->reloadItems();
}

foundation::Ref<appkit::ToolbarItem>
DynamicToolbar::toolbarItemForIdentifier(appkit::Toolbar&, const std::string& identifier, bool) {
    for (auto& set : m_sets) {
        for (auto& entry : set->m_entries) {
            // Sets that are switched off are searched too; a standard item has no stored object
            // and ends in the null result.
            if (entry.identifier == identifier && entry.item) return entry.item;
        }
    }
    return nullptr;
}

std::vector<std::string> DynamicToolbar::toolbarDefaultItemIdentifiers(appkit::Toolbar&) {
    std::vector<std::string> identifiers;
    for (auto& set : m_sets) {
        // A set without a rule counts as enabled.
        if (set->m_isEnabled && !set->m_isEnabled()) continue;
        for (auto& entry : set->m_entries)
            identifiers.push_back(entry.identifier);
    }
    return identifiers;
}

} // namespace quillet
