#pragma once

#include <quillet/ui/DynamicItemSettings.h>

#include <appkit/Forward.h>
#include <appkit/TouchBar.h>

#include <foundation/Object.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

// The items of one set of a DynamicTouchBar, in the order added.
class DynamicTouchBarItemContainer {
public:
    using ButtonUpdate = std::function<void(appkit::Button&)>;

    // A standard item: a space, or any identifier the touch bar makes itself.
    void addItem(std::string identifier);
    // A button made from the settings; the update rule runs now and at every reloadDisplayedItems().
    foundation::Ref<appkit::Button> addItem(const DynamicButtonSettings& createButton,
                                            ButtonUpdate update = {});

private:
    friend class DynamicTouchBar;
    struct Entry {
        std::string identifier;
        foundation::Ref<appkit::TouchBarItem> item; // null for standard items
        ButtonUpdate update;
    };
    explicit DynamicTouchBarItemContainer(std::function<bool()> isEnabled, int* counter)
        : m_isEnabled(std::move(isEnabled)), m_counter(counter) {}

    std::function<bool()> m_isEnabled;
    int* m_counter{nullptr};
    std::vector<Entry> m_entries;
};

// A touch bar built from item sets: each set shows while its rule answers true. Controllers hand
// touchBar() back from makeTouchBar() and call reloadDisplayedItems() once the sets are made and again
// whenever their state changes: it asks the rules again and re-runs the buttons' update rules (touch-bar
// items are not validated, so their state comes only from these rules).
class DynamicTouchBar : public foundation::Object {
    VL_OBJECT(DynamicTouchBar, foundation::Object)
public:
    const foundation::Ref<appkit::TouchBar>& touchBar() const { return m_touchBar; }

    DynamicTouchBarItemContainer& addItemSet(std::function<bool()> isEnabled);
    void reloadDisplayedItems();

    // The button items of every set, shown or not, in order; for tests and callers that look one up.
    std::vector<foundation::Ref<appkit::Button>> buttons() const;

protected:
    DynamicTouchBar();

private:
    foundation::Ref<appkit::TouchBar> m_touchBar;
    std::vector<std::unique_ptr<DynamicTouchBarItemContainer>> m_sets;
    int m_counter{0};
};

} // namespace quillet
