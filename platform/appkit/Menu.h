#pragma once

#include <appkit/Event.h>
#include <appkit/Forward.h>
#include <appkit/NibObject.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <graphics/Geometry.h>

#include <functional>
#include <string>
#include <vector>

namespace appkit {

// Where an open menu shows on the screen and how a person's choice reaches the model: the view it
// belongs to, the rectangle of that view it drops from (a pop-up button's bounds) or pops at (a right
// click's point, empty), the choice of the item at an index, which closes the menu, and the first item
// it shows (a pull-down's first item is its title, shown on the button instead).
struct MenuAnchor {
    Weak<View> view;
    graphics::Rect rect;
    std::function<bool(std::size_t index)> choose;
    std::size_t firstShownItem{0};
};

// What a menu tells its delegate (any object that also derives from this).
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu&) {}
    virtual void menuWillOpen(Menu&) {}
    virtual void menuDidClose(Menu&) {}
};

// An ordered list of items. With autoenablesItems (the default) update() sets each item's enabled
// state from interface validation; an item without an action is enabled only when it has a submenu.
// A pop-up button's menu validates items without an action against the button's own action.
class Menu : public foundation::Object, public NibObject {
    VL_OBJECT(Menu, foundation::Object)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    // Pops the menu up for a view (a right click): it is updated with the validation search starting
    // at the view, shown until an item is chosen or it is dismissed, and recorded in the application.
    static void popUpContextMenu(const Ref<Menu>& menu, const Event& event, const Ref<View>& view);
    // Drops the menu from below the view, as a menu button's menu opens.
    static void popUpBelow(const Ref<Menu>& menu, const Ref<View>& view);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::vector<Ref<MenuItem>>& items() const { return m_items; }
    std::size_t numberOfItems() const { return m_items.size(); }
    Ref<MenuItem> item(std::size_t index) const;
    Ref<MenuItem> itemWithTag(long tag) const;
    Ref<MenuItem> itemWithTitle(const std::string& title) const;
    // -1 when the item is not in the menu.
    long indexOf(const Ref<MenuItem>& item) const;
    long indexOfItemWithTag(long tag) const;
    long indexOfItemWithTitle(const std::string& title) const;
    Ref<MenuItem> lastItem() const { return m_items.empty() ? nullptr : m_items.back(); }

    void addItem(const Ref<MenuItem>& item);
    Ref<MenuItem> addItem(std::string title, foundation::Selector action = {},
                          std::string keyEquivalent = {});
    void insertItem(const Ref<MenuItem>& item, std::size_t index);
    void removeItem(const Ref<MenuItem>& item);
    void removeItemAt(std::size_t index);
    void removeAllItems();
    void setItems(const std::vector<Ref<MenuItem>>& items);

    // Whether an item from the index on would show: one that is neither hidden nor a separator.
    bool hasItemToShow(std::size_t from = 0) const;

    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool flag) { m_autoenables = flag; }
    // Validates every item (and submenus) when autoenablesItems is set.
    void update();
    Ref<Menu> supermenu() const { return m_supermenu.lock(); }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    // Chooses an enabled item as the user would: the item's action to its target (or along the
    // chain); closes the menu. False when the item is disabled, hidden, a separator or has no action.
    bool performActionForItemAt(std::size_t index);
    // Opening and closing, as the driver shows and dismisses the menu. A menu that has no item to show
    // past its anchor's first shown one (none, or only hidden ones and separators) stays closed: on the
    // screen it would be an empty sliver.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Set before open(); a menu opened without one shows nowhere on the screen.
    const MenuAnchor& anchor() const { return m_anchor; }
    void setAnchor(MenuAnchor anchor) { m_anchor = std::move(anchor); }

    // Where a nil-target search starts: the view a context menu was popped for, else the key window.
    Ref<Responder> validationStart() const { return m_contextView.lock(); }
    void setValidationStart(const Ref<Responder>& start) { m_contextView = start; }
    // Items without an action are validated and sent as this action and target (pop-up buttons).
    void setFallbackAction(foundation::Selector action, const Weak<foundation::Object>& target);

protected:
    Menu() = default;
    explicit Menu(std::string title) : m_title(std::move(title)) {}

private:
    friend class MenuItem;
    // Opens the menu as the application's one context menu, anchored to the rectangle of the view: empty,
    // it pops at that point; else it drops from the rectangle.
    static void popUpAnchored(const Ref<Menu>& menu, const Ref<View>& view, const graphics::Rect& anchor);
    MenuDelegate* menuDelegate() const;
    void didClose();

    std::string m_title;
    std::vector<Ref<MenuItem>> m_items;
    bool m_autoenables{true};
    Weak<Menu> m_supermenu;
    Weak<foundation::Object> m_delegate;
    Weak<Responder> m_contextView;
    foundation::Selector m_fallbackAction;
    Weak<foundation::Object> m_fallbackTarget;
    bool m_hasFallback{false};
    bool m_open{false};
    MenuAnchor m_anchor;
};

} // namespace appkit
