/*
 * Shows a button whose choices live in a menu, either as a pop-up that displays its selected item
 * or as a pull-down that displays item 0 as a fixed title. m_selected is an index into m_menu,
 * with -1 for no selection, and the methods that add or remove items here adjust it. performClick
 * opens the menu, and the choice comes back through chooseItemAt, which validates it, selects it
 * and sends the action. The plain select methods change the selection without sending anything.
 */
#include <appkit/PopUpButton.h>

#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <graphics/AttributedString.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

PopUpButton::PopUpButton() = default;

PopUpButton::PopUpButton(const graphics::Rect& frame, bool pullsDown)
    : Button(frame), m_pullsDown(pullsDown) {}

void PopUpButton::didInit() {
    Button::didInit();
    setTitle({});
    // Other methods use m_menu without a null check, so the button needs a menu from the start.
    setMenu(foundation::make<Menu>());
}

void PopUpButton::registerProperties(PropertyTable& table) {
    table.add("pullsDown", &PopUpButton::setPullsDown);
    table.add("autoenablesItems", &PopUpButton::setAutoenablesItems);
    table.add("arrowPosition", &PopUpButton::setArrowPosition);
    table.add("itemTitles", &PopUpButton::addItems);
    // An index is accepted if its item is already in the menu; applied to an empty menu it clears
    // the selection.
    table.add("selectedIndex", &PopUpButton::selectItemAt);
    table.add("items", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& button = static_cast<PopUpButton&>(object);
                  for (auto& item : context.buildListAs<MenuItem>(value, "items"))
                      button.m_menu->addItem(item);
                  // These items go straight into the menu, past addItem, so the default selection
                  // of the first one has to be made here.
                  if (button.m_selected < 0 && button.numberOfItems() > 0 && !button.m_pullsDown)
                      button.m_selected = 0;
              });
    table.add("menu", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<PopUpButton&>(object).setMenu(context.buildAs<Menu>(value, "menu"));
              });
}

void PopUpButton::registerOutlets(OutletTable& table) {
    table.addSetter<PopUpButton, Menu>(
        "menu", [](PopUpButton& button, const Ref<Menu>& menu) { button.setMenu(menu); });
}

void PopUpButton::setMenu(const Ref<Menu>& menu) {
    // A null menu becomes an empty one, which keeps m_menu usable.
    m_menu = menu ? menu : foundation::make<Menu>();
    // The target is left empty here; performClick and chooseItemAt set the fallback again with the
    // current action and target before the menu is used.
    m_menu->setFallbackAction(action(), Weak<foundation::Object>());
    m_selected = (!m_pullsDown && m_menu->numberOfItems() > 0) ? 0 : -1;
}

bool PopUpButton::autoenablesItems() const {
    return m_menu->autoenablesItems();
}

void PopUpButton::setAutoenablesItems(bool flag) {
    m_menu->setAutoenablesItems(flag);
}

void PopUpButton::addItem(std::string title) {
    // The platform keeps titles unique: an existing item with the title goes first.
    if (auto index = m_menu->indexOfItemWithTitle(title); index >= 0)
        removeItem(static_cast<std::size_t>(index));
    m_menu->addItem(std::move(title));
    if (m_selected < 0 && !m_pullsDown) m_selected = 0;
}

void PopUpButton::addItems(const std::vector<std::string>& titles) {
    for (auto& title : titles)
        addItem(title);
}

// The index applies after an existing item with the title is removed: inserting A at 2 into A, B,
// C gives B, C, A.
void PopUpButton::insertItem(std::string title, std::size_t index) {
    if (auto existing = m_menu->indexOfItemWithTitle(title); existing >= 0)
        removeItem(static_cast<std::size_t>(existing));
    auto item = foundation::make<MenuItem>(std::move(title));
    m_menu->insertItem(item, index);
    // An item inserted at or before the selected one pushes it along, so the index moves with it.
    if (m_selected >= static_cast<long>(index))
        ++m_selected;
    else if (m_selected < 0 && !m_pullsDown)
        m_selected = 0;
}

void PopUpButton::removeItem(std::size_t index) {
    if (index >= m_menu->numberOfItems()) return;
    m_menu->removeItemAt(index);
    long i = static_cast<long>(index);
    // Removing the selected item falls back to the first one left in a pop-up, or to none.
    // Removing an earlier item moves the index down: 2 becomes 1.
    if (m_selected == i)
        m_selected = m_menu->numberOfItems() > 0 && !m_pullsDown ? 0 : -1;
    else if (m_selected > i)
        --m_selected;
}

void PopUpButton::removeAllItems() {
    m_menu->removeAllItems();
    m_selected = -1;
}

std::vector<Ref<MenuItem>> PopUpButton::itemArray() const {
    return m_menu->items();
}

std::size_t PopUpButton::numberOfItems() const {
    return m_menu->numberOfItems();
}

Ref<MenuItem> PopUpButton::item(long index) const {
    return index < 0 ? nullptr : m_menu->item(static_cast<std::size_t>(index));
}

Ref<MenuItem> PopUpButton::lastItem() const {
    return m_menu->lastItem();
}

Ref<MenuItem> PopUpButton::itemWithTitle(const std::string& title) const {
    return m_menu->itemWithTitle(title);
}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (auto& item : m_menu->items())
        titles.push_back(item->title());
    return titles;
}

long PopUpButton::indexOfItem(const Ref<MenuItem>& item) const {
    return m_menu->indexOf(item);
}

long PopUpButton::indexOfItemWithTag(long tag) const {
    return m_menu->indexOfItemWithTag(tag);
}

long PopUpButton::indexOfItemWithTitle(const std::string& title) const {
    return m_menu->indexOfItemWithTitle(title);
}

// Any index outside the menu clears the selection.
void PopUpButton::selectItemAt(long index) {
    if (index < 0 || index >= static_cast<long>(m_menu->numberOfItems()))
        m_selected = -1;
    else
        m_selected = index;
    // A pop-up marks the selected item and unmarks the rest on each call, so a mark set elsewhere
    // does not survive. A pull-down's item states are left to their owner.
    for (std::size_t i = 0; i < m_menu->numberOfItems(); ++i) {
        if (!m_pullsDown)
            m_menu->item(i)->setState(static_cast<long>(i) == m_selected ? ControlStateValue::on
                                                                         : ControlStateValue::off);
    }
    setNeedsDisplay();
}

bool PopUpButton::selectItemWithTag(long tag) {
    auto index = indexOfItemWithTag(tag);
    // An unknown tag leaves the selection alone, whereas an unknown title in selectItemWithTitle
    // clears it.
    if (index < 0) return false;
    selectItemAt(index);
    return true;
}

void PopUpButton::selectItemWithTitle(const std::string& title) {
    selectItemAt(indexOfItemWithTitle(title));
}

void PopUpButton::selectItem(const Ref<MenuItem>& item) {
    selectItemAt(item ? indexOfItem(item) : -1);
}

Ref<MenuItem> PopUpButton::selectedItem() const {
    return item(m_selected);
}

long PopUpButton::indexOfSelectedItem() const {
    return m_selected;
}

std::string PopUpButton::titleOfSelectedItem() const {
    auto selected = selectedItem();
    return selected ? selected->title() : std::string();
}

long PopUpButton::selectedTag() const {
    auto selected = selectedItem();
    // The result -1 also stands for no selection, so an item tagged -1 cannot be told from none by
    // this value.
    return selected ? selected->tag() : -1;
}

std::string PopUpButton::displayedTitle() const {
    if (m_pullsDown) {
        auto first = item(0);
        return first ? first->title() : std::string();
    }
    return titleOfSelectedItem();
}

graphics::Size PopUpButton::intrinsicContentSize() const {
    std::vector<std::string> titles{displayedTitle()};
    // A pop-up is measured for all its titles, so its size does not change with the selection; a
    // pull-down shows just its first. Titles 31.2 and 47.6 wide give 48 plus the insets.
    if (!m_pullsDown)
        for (const auto& title : itemTitles())
            titles.push_back(title);
    graphics::TextAttributes attributes;
    attributes.font = font();
    double widest = 0;
    for (const auto& title : titles)
        widest = std::max(widest, graphics::AttributedString(title, attributes).size().width);
    // Room for the widest title as the button draws it: the bezel's inset, the title's on the left and
    // the arrows' on the right.
    return {std::ceil(widest) + StylePainter::popUpTitleInsets, Button::intrinsicContentSize().height};
}

// Measures the title now shown, unlike intrinsicContentSize, and gives a zero size when there is
// none.
graphics::Size PopUpButton::wholeTitleSize() const {
    const auto title = displayedTitle();
    if (title.empty()) return {};
    graphics::TextAttributes attributes;
    attributes.font = font();
    return {std::ceil(graphics::AttributedString(title, attributes).size().width) +
                StylePainter::popUpTitleInsets,
            std::ceil(font().lineHeight())};
}

bool PopUpButton::chooseItemAt(long index) {
    if (!isEnabled()) return false;
    auto chosen = item(index);
    // Separators, hidden items and a pull-down's title are refused even when called directly, as
    // the overflow row does, and not through the open menu.
    if (!chosen || chosen->isSeparatorItem() || chosen->isHidden() || (m_pullsDown && index == 0))
        return false;
    // The fallback must be current before update, as the item's enabled state is read right after
    // it.
    m_menu->setFallbackAction(action(), target());
    m_menu->update();
    if (!chosen->isEnabled()) return false;
    // Selected before the action is sent, so its receiver already reads the new choice from the
    // button.
    selectItemAt(index);
    // An item's own action takes the place of the button's. With a send mask of 0 and no such
    // action nothing is sent, yet the item is chosen and the result is true.
    if (chosen->action())
        Application::shared()->sendAction(chosen->action(), chosen->target(), chosen);
    else if (sendActionMask() != 0)
        sendAction(action(), target());
    return true;
}

void PopUpButton::setObjectValue(std::any value) {
    Control::setObjectValue(value);
    // The value is used as an index with its fraction dropped, so 2.9 selects item 2.
    selectItemAt(static_cast<long>(Control::doubleValue()));
}

void PopUpButton::performClick(const Ref<foundation::Object>&) {
    // A click opens the menu; the choice comes from chooseItemAt.
    if (!isEnabled()) return;
    m_menu->setFallbackAction(action(), target());
    // The menu belongs to the button and keeps this closure, so a strong reference would make a
    // cycle that holds both alive.
    auto weak = weakSelf<PopUpButton>();
    m_menu->setAnchor({weak, bounds(),
                       [weak](std::size_t index) {
                           // Locking holds the button through the action, which might otherwise
                           // release it before the menu is closed.
                           auto button = weak.lock();
                           if (!button) return false;
                           bool chosen = button->chooseItemAt(static_cast<long>(index));
                           button->menu()->close();
                           return chosen;
                       },
                       m_pullsDown ? std::size_t{1} : std::size_t{0}});
    m_menu->open();
}

void PopUpButton::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto titleRect = StylePainter::paintPopUpButton(context, bounds(), m_pullsDown, isEnabled());
    // An item's styled title is drawn as it is styled.
    auto shown = m_pullsDown ? item(0) : selectedItem();
    // An empty styled title falls through to the plain one, so an item does not appear blank
    // because of it.
    if (shown && shown->attributedTitle() && !shown->attributedTitle()->string().empty())
        context.drawString(*shown->attributedTitle(), titleRect.insetBy(0, 2));
    else if (auto title = displayedTitle(); !title.empty())
        StylePainter::paintCentredLine(context, title, titleRect, font(),
                                       StylePainter::textColor(isEnabled()));
}

} // namespace appkit
