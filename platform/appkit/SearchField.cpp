/*
 * Keeps a list of recent search strings for a search field, stores it in the user defaults and
 * builds the search menu that offers it. Return and the choice of a recent item both lead to
 * rememberSearch, which reorders the list and then saves it. The menu is built from the template
 * and the current list, and a choice in it comes back to the field as an action with the menu item
 * as sender. Nothing is stored while the autosave name is empty.
 */
#include <appkit/SearchField.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>

#include <foundation/UserDefaults.h>

#include <algorithm>

namespace appkit {

void SearchField::registerProperties(PropertyTable& table) {
    table.add("recentsAutosaveName", &SearchField::setRecentsAutosaveName);
    table.add("maximumRecents", &SearchField::setMaximumRecents);
    table.add("sendsSearchStringImmediately", &SearchField::setSendsSearchStringImmediately);
    table.add("sendsWholeSearchString", &SearchField::setSendsWholeSearchString);
    table.add("searchMenuTemplate", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<SearchField&>(object).setSearchMenuTemplate(
                      context.buildAs<Menu>(value, "searchMenuTemplate"));
              });
}

// These names must match the action strings that searchMenu gives its items, or a choice in the
// menu would not find its method.
void SearchField::registerActions(foundation::ActionTable& table) {
    table.add<SearchField>("clearRecentSearches:", &SearchField::clearRecents);
    table.add<SearchField>("selectRecentSearch:", &SearchField::selectRecentSearch);
}

void SearchField::setRecentsAutosaveName(std::string name) {
    m_autosaveName = std::move(name);
    // The recents of the former name go first, so an empty name, or one with nothing stored,
    // leaves the list empty.
    m_recents.clear();
    if (m_autosaveName.empty()) return;
    if (auto stored = foundation::UserDefaults::standard()->array(m_autosaveName)) {
        for (auto& entry : *stored) {
            // Stored entries that are not text are passed over, since get<std::string> throws on
            // them.
            if (entry.is_string()) m_recents.push_back(entry.get<std::string>());
        }
    }
}

void SearchField::setRecentSearches(std::vector<std::string> searches) {
    // The list is taken as given; the length limit is applied in rememberSearch, not here.
    m_recents = std::move(searches);
    saveRecents();
}

void SearchField::saveRecents() {
    if (m_autosaveName.empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (auto& search : m_recents)
        list.push_back(search);
    foundation::UserDefaults::standard()->set(m_autosaveName, list);
}

void SearchField::rememberSearch(const std::string& text) {
    // A maximum of zero or less turns remembering off, which also keeps a negative number from
    // becoming a huge size in the casts below.
    if (text.empty() || m_maximumRecents <= 0) return;
    // Erasing before inserting moves a repeated search to the front instead of listing it twice.
    // With a maximum of 3 and the list c, b, a, searching for a gives a, c, b, and then d gives d,
    // a, c. The text must not refer to an entry of m_recents, because erasing shifts the entries.
    std::erase(m_recents, text);
    m_recents.insert(m_recents.begin(), text);
    if (m_recents.size() > static_cast<std::size_t>(m_maximumRecents))
        m_recents.resize(static_cast<std::size_t>(m_maximumRecents));
    saveRecents();
}

void SearchField::didCommitByReturn() {
    rememberSearch(stringValue());
}

void SearchField::clearRecents(const Ref<foundation::Object>&) {
    m_recents.clear();
    // The empty list is saved too, so the old searches do not come back when the name is next
    // read.
    saveRecents();
}

void SearchField::selectRecentSearch(const Ref<foundation::Object>& sender) {
    // The chosen search is the title of the menu item, so a sender of another type has nothing to
    // give and is ignored.
    auto item = std::dynamic_pointer_cast<MenuItem>(sender);
    if (!item) return;
    // The text is set before the action is sent, so the target reads the chosen search from the
    // field.
    setStringValue(item->title());
    rememberSearch(item->title());
    sendAction(action(), target());
}

void SearchField::cancelSearch() {
    setStringValue({});
    sendAction(action(), target());
}

void SearchField::fieldEditorTextDidChange() {
    TextField::fieldEditorTextDidChange();
    if (m_sendsImmediately) sendAction(action(), target());
}

void SearchField::fieldEditorDidCancel() {
    // With no text there is nothing to clear, and no action is sent.
    if (stringValue().empty()) return;
    cancelSearch();
}

Ref<Menu> SearchField::searchMenu() {
    auto menu = foundation::make<Menu>(m_menuTemplate ? m_menuTemplate->title() : std::string());
    if (!m_menuTemplate) return menu;
    bool hasRecents = !m_recents.empty();
    auto self = selfRef();
    for (auto& item : m_menuTemplate->items()) {
        switch (item->tag()) {
        case searchFieldMenuTag::recentsTitle:
            if (hasRecents) {
                auto title = menu->addItem(item->title());
                title->setEnabled(false);
            }
            break;
        case searchFieldMenuTag::recents:
            // One template item becomes as many items as there are recents, and none when the list
            // is empty.
            for (auto& search : m_recents) {
                auto recent = menu->addItem(search, "selectRecentSearch:");
                recent->setTarget(self);
                recent->setIndentationLevel(1);
            }
            break;
        case searchFieldMenuTag::clearRecents:
            if (hasRecents) {
                auto clear = menu->addItem(item->title(), "clearRecentSearches:");
                clear->setTarget(self);
            }
            break;
        case searchFieldMenuTag::noRecents:
            if (!hasRecents) {
                auto none = menu->addItem(item->title());
                none->setEnabled(false);
            }
            break;
        default:
            // Hidden items could leave two separators next to each other, so one that would follow
            // another is dropped.
            if (item->isSeparatorItem()) {
                // A separator right after hidden recents would stand alone at the top.
                if (menu->numberOfItems() > 0 && !menu->lastItem()->isSeparatorItem())
                    menu->addItem(MenuItem::separatorItem());
            } else {
                auto copy = menu->addItem(item->title(), item->action(), item->keyEquivalent());
                copy->setTarget(item->target());
                copy->setTag(item->tag());
                copy->setRepresentedObject(item->representedObject());
                copy->setState(item->state());
            }
            break;
        }
    }
    // Automatic enabling would let the menu work out the enabled states itself and undo the
    // setEnabled(false) calls above.
    menu->setAutoenablesItems(false);
    return menu;
}

void SearchField::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto area = StylePainter::paintSearchField(context, bounds(), isFlipped());
    auto text = stringValue();
    if (text.empty())
        StylePainter::paintCentredLine(
            context, placeholderString().empty() ? std::string("Search") : placeholderString(), area, font(),
            graphics::Color::placeholderTextColor());
    else
        StylePainter::paintCentredLine(context, text, area, font(), StylePainter::textColor(isEnabled()));
}

} // namespace appkit
