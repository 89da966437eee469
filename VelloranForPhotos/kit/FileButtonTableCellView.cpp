/*
 * Makes the cell's button on first use and routes its click to the virtual performAction(), which
 * a subclass overrides.
 */
#include <VelloranForPhotos/kit/FileButtonTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>

#include <foundation/ActionTable.h>

namespace velloran {

void FileButtonTableCellView::registerActions(foundation::ActionTable& table) {
    table.add(
        "performAction:",
        [](foundation::Object& cell, const foundation::Ref<foundation::Object>& sender) {
            static_cast<FileButtonTableCellView&>(cell).performAction(sender);
        },
        Validation::alwaysOff);
}

const foundation::Ref<appkit::Button>& FileButtonTableCellView::selectionButton() {
    if (!m_selectionButton) {
        m_selectionButton = makeSelectionButton();
        // Must be spelled as in registerActions(): makeSelectionButton() has made this cell the
        // target, and the click finds its handler by this name.
        m_selectionButton->setAction("performAction:");
    }
    return m_selectionButton;
}

void FileButtonTableCellView::setSymbolImage(std::string_view name) {
    selectionButton()->setImage(quillet::systemSymbolImage(name, 15, graphics::FontWeight::bold));
}

void FileButtonTableCellView::addComponentsToView() {
    // Puts the stack into the cell; without it the button would sit in a stack that is not shown.
    FileItemTableCellView::addComponentsToView();
    stackView()->addArrangedSubview(selectionButton());
}

} // namespace velloran
