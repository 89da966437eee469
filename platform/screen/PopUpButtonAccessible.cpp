/*
 * Exposes a pop-up button to ATK as a combo box, or as a push button when it pulls down, with a
 * single child: a menu node that holds one item node for each entry that can be chosen. Items
 * store only an index and read title and state from the button when asked. The menu is built when
 * children are first requested, and refresh replaces it when the button's titles have changed.
 * Presses are passed back to the button.
 */
#include "PopUpButtonAccessible.h"

#include "AccessibleFamilies.h"

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::PopUpButton>
    popUpButtonFamily("pop-up button", makeAccessible<PopUpButtonAccessible>);

// Null when the view is not a pop-up button or is gone, so callers test the result each time.
Ref<appkit::PopUpButton> popUpOf(const ViewAccessible& node) {
    return foundation::dynamicCast<appkit::PopUpButton>(node.view());
}

// The menu's items a person can choose: a pull-down's first item is its title.
long firstChoice(const appkit::PopUpButton& button) {
    return button.pullsDown() ? 1 : 0;
}

} // namespace

// One entry, known by its index in the button, not by its position among the children. It refers
// to its owner without keeping it alive; the owner holds the menu, and the menu holds the items.
// If the entry cannot be found, the name is empty and no states are added.
class PopUpButtonAccessible::Item : public AccessibleNode {
public:
    Item(AccessibleTree& tree, PopUpButtonAccessible& owner, long index)
        : AccessibleNode(tree), m_owner(owner), m_index(index) {}

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override { return ATK_ROLE_MENU_ITEM; }
    std::string name() const override {
        auto item = menuItem();
        return item ? item->title() : std::string();
    }
    void addStates(AccessibleStates& states) const override {
        auto item = menuItem();
        auto button = popUpOf(m_owner);
        if (!item || !button) return;
        states.set(ATK_STATE_ENABLED, item->isEnabled());
        states.set(ATK_STATE_SENSITIVE, item->isEnabled());
        states.add(ATK_STATE_VISIBLE);
        states.add(ATK_STATE_SELECTABLE);
        // A pull-down's entries are commands with no lasting choice, so the selected state is left
        // out for them.
        if (!button->pullsDown()) states.set(ATK_STATE_SELECTED, button->indexOfSelectedItem() == m_index);
        // Checkable is reported only together with checked; an entry that is off shows neither.
        if (item->state() == appkit::ControlStateValue::on) {
            states.add(ATK_STATE_CHECKABLE);
            states.add(ATK_STATE_CHECKED);
        }
    }
    // An entry reports the frame of the whole button as its own.
    std::optional<graphics::Rect> frameInWindow() const override { return m_owner.frameInWindow(); }
    std::vector<std::string> actionNames() const override { return {"press"}; }
    void doAction(const std::string& name) override {
        if (name != "press") return;
        if (auto button = popUpOf(m_owner)) button->chooseItemAt(m_index);
    }

private:
    Ref<appkit::MenuItem> menuItem() const {
        auto button = popUpOf(m_owner);
        return button ? button->item(m_index) : nullptr;
    }

    PopUpButtonAccessible& m_owner;
    long m_index;
};

// A snapshot of the entries that can be chosen, taken by the constructor. Separators, hidden
// entries and a pull-down's title get no child, so m_indexes maps child positions to button
// indexes. For a pull-down with title, Copy, separator and Paste it holds {1, 3}: childFor(3) is
// 1, itemIndex(1) is 3, and childFor(2) is -1.
class PopUpButtonAccessible::Menu : public AccessibleNode {
public:
    Menu(AccessibleTree& tree, PopUpButtonAccessible& owner) : AccessibleNode(tree), m_owner(owner) {
        setParent(&owner);
        if (auto button = popUpOf(owner)) {
            for (long index = firstChoice(*button); index < static_cast<long>(button->numberOfItems());
                 ++index) {
                auto item = button->item(index);
                if (!item || item->isSeparatorItem() || item->isHidden()) continue;
                m_items.push_back(std::make_unique<Item>(tree, owner, index));
                m_items.back()->setParent(this);
                m_indexes.push_back(index);
            }
        }
    }

    AtkRole role() const override { return ATK_ROLE_MENU; }
    std::string name() const override { return m_owner.name(); }
    void addStates(AccessibleStates& states) const override {
        AccessibleNode::addStates(states);
        states.add(ATK_STATE_VISIBLE);
    }
    std::vector<AccessibleNode*> children() override {
        std::vector<AccessibleNode*> items;
        for (auto& item : m_items)
            items.push_back(item.get());
        return items;
    }
    std::optional<graphics::Rect> frameInWindow() const override { return m_owner.frameInWindow(); }
    void refresh() override {
        AccessibleNode::refresh();
        for (auto& item : m_items)
            item->refresh();
    }
    // The child that stands for the menu's item; -1 for none.
    int childFor(long index) const {
        for (std::size_t child = 0; child < m_indexes.size(); ++child)
            if (m_indexes[child] == index) return static_cast<int>(child);
        return -1;
    }
    long itemIndex(int child) const {
        // The sign is tested before the cast, which would turn a negative position into a huge
        // one.
        return child >= 0 && static_cast<std::size_t>(child) < m_indexes.size()
                   ? m_indexes[static_cast<std::size_t>(child)]
                   : -1;
    }

private:
    PopUpButtonAccessible& m_owner;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<long> m_indexes;
};

PopUpButtonAccessible::PopUpButtonAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_COMBO_BOX) {}

PopUpButtonAccessible::~PopUpButtonAccessible() = default;

AtkRole PopUpButtonAccessible::role() const {
    auto button = popUpOf(*this);
    // Worked out at each call, so it follows the button if that changes its kind; the role given
    // to the constructor is not consulted here.
    return button && button->pullsDown() ? ATK_ROLE_PUSH_BUTTON : ATK_ROLE_COMBO_BOX;
}

std::string PopUpButtonAccessible::ownName() const {
    auto button = popUpOf(*this);
    // A pull-down's title is what it is called; a pop-up's shows its choice, which the label names.
    if (!button || !button->pullsDown()) return {};
    // If no title is displayed, the attributed title of the first item, which is the pull-down's
    // title, is used.
    if (auto title = button->displayedTitle(); !title.empty()) return title;
    auto first = button->item(0);
    return first && first->attributedTitle() ? first->attributedTitle()->string() : std::string();
}

std::string PopUpButtonAccessible::fallbackName() const {
    auto button = popUpOf(*this);
    return button ? button->displayedTitle() : std::string();
}

std::string PopUpButtonAccessible::description() const {
    auto button = popUpOf(*this);
    // A pop-up is described by its current choice, which is not part of its own name.
    if (!button || button->pullsDown()) return ViewAccessible::description();
    return button->titleOfSelectedItem();
}

void PopUpButtonAccessible::addStates(AccessibleStates& states) const {
    ViewAccessible::addStates(states);
    states.add(ATK_STATE_FOCUSABLE);
    states.add(ATK_STATE_EXPANDABLE);
    if (role() == ATK_ROLE_PUSH_BUTTON) states.add(ATK_STATE_HAS_POPUP);
}

std::vector<std::string> PopUpButtonAccessible::itemTitles() const {
    std::vector<std::string> titles;
    if (auto button = popUpOf(*this)) titles = button->itemTitles();
    return titles;
}

void PopUpButtonAccessible::rebuildMenu() {
    if (m_menu) {
        // The removal is announced while the old menu is still attached and alive.
        noteChildRemoved(0, *m_menu);
        m_menu->detach();
        // Kept rather than destroyed, so that node pointers already handed out by children() stay
        // valid.
        m_retired.push_back(std::move(m_menu));
    }
    // Recorded together with the new menu, as refresh compares against them.
    m_titles = itemTitles();
    m_menu = std::make_unique<Menu>(tree(), *this);
}

std::vector<AccessibleNode*> PopUpButtonAccessible::children() {
    if (!m_menu) rebuildMenu();
    return {m_menu.get()};
}

void PopUpButtonAccessible::refresh() {
    ViewAccessible::refresh();
    // Until children have been requested there is no menu to bring up to date.
    if (!m_menu) return;
    // Titles going from {Red, Green} to {Red, Blue} replace the menu. Merely disabling Green keeps
    // the nodes, which read that state from the button.
    if (itemTitles() != m_titles) {
        rebuildMenu();
        // Follows the removal that rebuildMenu announced; both use position 0, as the menu is the
        // only child.
        noteChildAdded(0, *m_menu);
        return;
    }
    m_menu->refresh();
}

void PopUpButtonAccessible::doAction(const std::string& name) {
    if (name != "press") return;
    if (auto button = popUpOf(*this)) button->performClick(nullptr);
}

} // namespace screen
