/*
 * Draws the symbol named by the object value on a button that has its interaction disabled and is
 * given no action.
 */
#include <VelloranForPhotos/kit/FileImageTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>

namespace velloran {

const foundation::Ref<appkit::Button>& FileImageTableCellView::selectionButton() {
    if (!m_selectionButton) m_selectionButton = makeSelectionButton();
    return m_selectionButton;
}

void FileImageTableCellView::addComponentsToView() {
    FileItemTableCellView::addComponentsToView();
    stackView()->addArrangedSubview(selectionButton());
    quillet::disableInteraction(*selectionButton());
}

void FileImageTableCellView::reloadComponentValue() {
    auto& button = selectionButton();
    // Cleared first, so a reused cell keeps no old symbol when the new value is empty or not a
    // string.
    button->setImage(std::nullopt);
    auto value = objectValue();
    if (auto* name = std::any_cast<std::string>(&value))
        button->setImage(quillet::systemSymbolImage(*name, 15, graphics::FontWeight::bold));
}

void FileImageTableCellView::setObjectValue(std::any value) {
    FileItemTableCellView::setObjectValue(std::move(value));
    // The base call has already reloaded through objectValueDidChange(), so reloadComponentValue()
    // must give the same result when run twice.
    reloadComponentValue();
}

} // namespace velloran
