/*
 * Keeps a menu's ordered items and runs its life on the screen: validation, opening, choosing and
 * closing. The popUp functions set the validation start and the anchor, record the menu in the
 * application and call open(), which lets the delegate fill the menu before it is shown. A choice
 * comes back through the anchor's closure to performActionForItemAt, which validates again, sends
 * the action and closes. Inserting and removing items maintain the weak links from items back to
 * their menu.
 */
#include <appkit/Menu.h>

#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/View.h>
#include <appkit/WindowServer.h>

#include <algorithm>

namespace appkit {

void Menu::registerProperties(PropertyTable& table) {
    table.add("title", &Menu::setTitle);
    table.add("autoenablesItems", &Menu::setAutoenablesItems);
    // Items from the file are appended to those already in the menu.
    table.add("items", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& menu = static_cast<Menu&>(object);
                  for (auto& item : context.buildListAs<MenuItem>(value, "items"))
                      menu.addItem(item);
              });
}

void Menu::registerOutlets(OutletTable& table) {
    table.addSetter<Menu>("delegate",
                          [](Menu& menu, const Ref<foundation::Object>& d) { menu.setDelegate(d); });
}

// Null both when the delegate is gone and when it does not derive from MenuDelegate, so callers
// test the result before each use.
MenuDelegate* Menu::menuDelegate() const {
    return dynamic_cast<MenuDelegate*>(m_delegate.lock().get());
}

Ref<MenuItem> Menu::item(std::size_t index) const {
    return index < m_items.size() ? m_items[index] : nullptr;
}

Ref<MenuItem> Menu::itemWithTag(long tag) const {
    auto index = indexOfItemWithTag(tag);
    return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)];
}

Ref<MenuItem> Menu::itemWithTitle(const std::string& title) const {
    auto index = indexOfItemWithTitle(title);
    return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)];
}

long Menu::indexOf(const Ref<MenuItem>& item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
}

// The first match wins when several items share a tag.
long Menu::indexOfItemWithTag(long tag) const {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](auto& item) { return item->tag() == tag; });
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
}

long Menu::indexOfItemWithTitle(const std::string& title) const {
    auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](auto& item) { return item->title() == title; });
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
}

void Menu::addItem(const Ref<MenuItem>& item) {
    insertItem(item, m_items.size());
}

Ref<MenuItem> Menu::addItem(std::string title, foundation::Selector action, std::string keyEquivalent) {
    auto item = foundation::make<MenuItem>(std::move(title), action, std::move(keyEquivalent));
    addItem(item);
    return item;
}

// An item belongs to one menu at a time, so it leaves its old one first. The index is clamped
// after that and counts without the item: moving A in A, B, C to index 3 clamps to 2 and gives B,
// C, A.
void Menu::insertItem(const Ref<MenuItem>& item, std::size_t index) {
    if (!item) return;
    if (auto owner = item->menu()) owner->removeItem(item);
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<long>(index), item);
    item->m_menu = weakSelf<Menu>();
    // A submenu set before its item joined a menu has no supermenu yet; the link is made here.
    if (item->m_submenu) item->m_submenu->m_supermenu = weakSelf<Menu>();
}

void Menu::removeItem(const Ref<MenuItem>& item) {
    auto index = indexOf(item);
    if (index >= 0) removeItemAt(static_cast<std::size_t>(index));
}

// An index out of range is ignored. The back link is cleared because others may still hold the
// item.
void Menu::removeItemAt(std::size_t index) {
    if (index >= m_items.size()) return;
    m_items[index]->m_menu.reset();
    m_items.erase(m_items.begin() + static_cast<long>(index));
}

void Menu::removeAllItems() {
    for (auto& item : m_items)
        item->m_menu.reset();
    m_items.clear();
}

void Menu::setItems(const std::vector<Ref<MenuItem>>& items) {
    removeAllItems();
    for (auto& item : items)
        addItem(item);
}

// The flag is separate from the action because a null fallback action still counts: update() then
// enables the items that have no action without asking anyone.
void Menu::setFallbackAction(foundation::Selector action, const Weak<foundation::Object>& target) {
    m_fallbackAction = action;
    m_fallbackTarget = target;
    m_hasFallback = true;
}

namespace {

// Validates an item that has no action of its own as if it had the menu's fallback action.
class StandInItem : public MenuItem {
    VL_OBJECT(StandInItem, MenuItem)
protected:
    // Title and tag are copied so that a validator can tell which item it is asked about.
    StandInItem(const MenuItem& original, foundation::Selector action,
                const Ref<foundation::Object>& target) {
        setTitle(original.title());
        setTag(original.tag());
        setAction(action);
        setTarget(target);
    }
};

} // namespace

void Menu::update() {
    // The delegate is asked even when autoenabling is off, and before the loop, since it may
    // change the items.
    if (auto d = menuDelegate()) d->menuNeedsUpdate(*this);
    if (!m_autoenables) return;
    Ref<Responder> start;
    // A submenu normally has no start of its own, so the nearest supermenu that has one supplies
    // it.
    for (auto menu = selfRef<Menu>(); menu && !start; menu = menu->supermenu())
        start = menu->validationStart();
    auto app = Application::shared();
    for (auto& item : m_items) {
        if (item->isSeparatorItem()) continue;
        if (item->submenu()) item->submenu()->update();
        if (item->action()) {
            item->setEnabled(app->validate(item, start));
        } else if (m_hasFallback) {
            auto standIn = foundation::make<StandInItem>(*item, m_fallbackAction, m_fallbackTarget.lock());
            item->setEnabled(!m_fallbackAction || app->validate(standIn, start));
        } else {
            item->setEnabled(item->submenu() != nullptr);
        }
    }
}

// The item is held before update() runs, so it outlives a delegate that rebuilds the list there.
// An item with no action of its own sends nothing and gives false, yet the menu still closes.
bool Menu::performActionForItemAt(std::size_t index) {
    auto chosen = item(index);
    if (!chosen || chosen->isSeparatorItem() || chosen->isHidden()) return false;
    update();
    if (!chosen->isEnabled()) return false;
    // Keeps the menu alive until close() has run, even if the action drops the last other
    // reference.
    auto self = selfRef<Menu>();
    bool sent =
        chosen->action() && Application::shared()->sendAction(chosen->action(), chosen->target(), chosen);
    close();
    return sent;
}

bool Menu::hasItemToShow(std::size_t from) const {
    for (std::size_t index = from; index < m_items.size(); ++index)
        if (!m_items[index]->isHidden() && !m_items[index]->isSeparatorItem()) return true;
    return false;
}

void Menu::open() {
    if (m_open) return;
    // Set before the delegate is called, so that a nested open() returns at once.
    m_open = true;
    if (auto d = menuDelegate()) d->menuWillOpen(*this);
    update();
    // Its delegate may have filled it just now; only then is it known to be empty.
    if (!hasItemToShow(m_anchor.firstShownItem)) {
        // The window server was never told of this menu, so close() is bypassed; didClose() still
        // gives the delegate the end that matches menuWillOpen.
        m_open = false;
        didClose();
        return;
    }
    if (auto* server = WindowServer::current()) server->menuDidOpen(*this);
}

void Menu::close() {
    if (!m_open) return;
    m_open = false;
    if (auto* server = WindowServer::current()) server->menuDidClose(*this);
    didClose();
}

void Menu::didClose() {
    if (auto d = menuDelegate()) d->menuDidClose(*this);
    auto app = Application::shared();
    // Another menu's closing must not clear the record of the context menu.
    if (app->contextMenu().get() == this) {
        app->setContextMenu(nullptr, nullptr);
    }
}

void Menu::popUpAnchored(const Ref<Menu>& menu, const Ref<View>& view, const graphics::Rect& anchor) {
    auto app = Application::shared();
    // The earlier menu must close before the new one is recorded, or contextMenu() would no longer
    // return it.
    if (auto open = app->contextMenu()) open->close();
    menu->setValidationStart(view);
    // The closure is stored in the menu's own anchor; a strong reference would form a cycle and
    // keep the menu alive for good.
    Weak<Menu> weak = menu;
    menu->setAnchor({view, anchor, [weak](std::size_t index) {
                         auto menu = weak.lock();
                         return menu && menu->performActionForItemAt(index);
                     }});
    app->setContextMenu(menu, view);
    menu->open();
}

void Menu::popUpContextMenu(const Ref<Menu>& menu, const Event& event, const Ref<View>& view) {
    if (!menu) return;
    // Without a view the point stays in window coordinates.
    graphics::Point at =
        view ? view->convertPointFrom(event.locationInWindow, nullptr) : event.locationInWindow;
    popUpAnchored(menu, view, graphics::Rect(at, {0, 0}));
}

void Menu::popUpBelow(const Ref<Menu>& menu, const Ref<View>& view) {
    if (!menu || !view) return;
    popUpAnchored(menu, view, view->bounds());
}

} // namespace appkit
