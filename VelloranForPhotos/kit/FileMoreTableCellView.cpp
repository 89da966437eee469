/*
 * Opens the enclosing table's menu from a button in the row. The click reaches showMenu() through
 * the action table, and showMenu() does nothing unless there is a current event, a button as
 * sender and a table with a menu.
 */
#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Menu.h>
#include <appkit/StackView.h>
#include <appkit/TableView.h>

#include <foundation/ActionTable.h>

namespace velloran {

namespace {

// Made once and shared by every more cell.
const std::optional<graphics::Image>& ellipsisImage() {
    // Built on the first call; if the symbol is not found, that empty result is kept too.
    static const std::optional<graphics::Image> image =
        quillet::systemSymbolImage("ellipsis", 15, graphics::FontWeight::bold);
    return image;
}

} // namespace

void FileMoreTableCellView::registerActions(foundation::ActionTable& table) {
    table.add(
        "showMenu:",
        [](foundation::Object& cell, const foundation::Ref<foundation::Object>& sender) {
            static_cast<FileMoreTableCellView&>(cell).showMenu(sender);
        },
        Validation::alwaysOff);
}

const foundation::Ref<appkit::Button>& FileMoreTableCellView::selectionButton() {
    if (!m_selectionButton) {
        m_selectionButton = makeSelectionButton();
        // The same name as in registerActions(), by which the click finds showMenu() on this cell.
        m_selectionButton->setAction("showMenu:");
        m_selectionButton->setImage(ellipsisImage());
    }
    return m_selectionButton;
}

void FileMoreTableCellView::addComponentsToView() {
    FileItemTableCellView::addComponentsToView();
    stackView()->addArrangedSubview(selectionButton());
}

void FileMoreTableCellView::showMenu(const foundation::Ref<foundation::Object>& sender) {
    // The pop-up needs the event that caused it, so a call made while there is none ends here.
    const appkit::Event* event = appkit::Application::shared()->currentEvent();
    if (!event) return;
    auto button = foundation::dynamicCast<appkit::Button>(sender);
    if (!button) return;
    auto table = quillet::enclosingTableView(*this);
    if (!table || !table->menu()) return;
    appkit::Menu::popUpContextMenu(table->menu(), *event, button);
}

} // namespace velloran
