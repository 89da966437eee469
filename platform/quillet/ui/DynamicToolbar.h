#pragma once

#include <quillet/ui/DynamicItemSettings.h>

#include <appkit/Forward.h>
#include <appkit/Toolbar.h>

#include <foundation/Object.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

// The items of one set of a DynamicToolbar, in the order added.
class DynamicToolbarItemContainer {
public:
    using ItemUpdate = std::function<void(appkit::ToolbarItem&)>;

    // A standard item, such as the flexible space.
    void addItem(std::string identifier);
    // A button item (symbol image, label, target and action). With an update rule the item's enabled
    // state is the rule's, set at every reloadDisplayedItems(); without one the item is validated by
    // interface validation as toolbar items are.
    foundation::Ref<appkit::ToolbarItem> addItem(const DynamicButtonSettings& createButton,
                                                 ItemUpdate update = {});
    // An item that opens a menu when clicked.
    foundation::Ref<appkit::ToolbarItem> addItem(const DynamicButtonSettings& createMenuButton,
                                                 const foundation::Ref<appkit::Menu>& menu,
                                                 ItemUpdate update = {});

private:
    friend class DynamicToolbar;
    struct Entry {
        std::string identifier;
        foundation::Ref<appkit::ToolbarItem> item; // null for standard items
        ItemUpdate update;
    };
    DynamicToolbarItemContainer(std::function<bool()> isEnabled, int* counter)
        : m_isEnabled(std::move(isEnabled)), m_counter(counter) {}

    std::function<bool()> m_isEnabled;
    int* m_counter{nullptr};
    std::vector<Entry> m_entries;
};

// A window toolbar built from item sets, each shown while its rule answers true; the window takes
// toolbar() as its own. reloadDisplayedItems() fills the toolbar (the first call) or asks the rules
// again, and runs the update rules.
class DynamicToolbar : public foundation::Object, public appkit::ToolbarDelegate {
    VL_OBJECT(DynamicToolbar, foundation::Object)
public:
    const foundation::Ref<appkit::Toolbar>& toolbar() const { return m_toolbar; }

    DynamicToolbarItemContainer& addItemSet(std::function<bool()> isEnabled);
    void reloadDisplayedItems();

    foundation::Ref<appkit::ToolbarItem>
    toolbarItemForIdentifier(appkit::Toolbar&, const std::string& identifier, bool willBeInserted) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(appkit::Toolbar&) override;

protected:
    DynamicToolbar();
    void didInit() override;

private:
    foundation::Ref<appkit::Toolbar> m_toolbar;
    std::vector<std::unique_ptr<DynamicToolbarItemContainer>> m_sets;
    int m_counter{0};
};

} // namespace quillet
