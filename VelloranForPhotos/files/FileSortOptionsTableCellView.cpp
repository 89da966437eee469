/*
 * Shows a tag's text behind a mark that tells whether it is the selected one. The tag comes from
 * the object value and the selection from a separate flag, and reloadComponentValue() combines
 * both, so either may change without the other.
 */
#include <VelloranForPhotos/files/FileSortOptionsTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <graphics/Color.h>
#include <graphics/Image.h>

#include <any>

namespace velloran {

namespace {

// Made once and shared by every cell.
const std::optional<graphics::Image>& checkedImage() {
    static const auto image = quillet::systemSymbolImage("checkmark.circle", 15, graphics::FontWeight::bold);
    return image;
}

const std::optional<graphics::Image>& uncheckedImage() {
    static const auto image = quillet::systemSymbolImage("circle", 15, graphics::FontWeight::bold);
    return image;
}

} // namespace

const tagwright::TagItem* FileSortOptionsTableCellView::tagItem() const {
    auto value = objectValue();
    // The stored type must be exactly a pointer to a const TagItem: a pointer to a non-const one
    // does not match and counts as no tag. The cell does not own the tag, so it has to outlive its
    // use here.
    auto* item = std::any_cast<const tagwright::TagItem*>(&value);
    return item ? *item : nullptr;
}

void FileSortOptionsTableCellView::setSelected(bool selected) {
    m_isSelected = selected;
    reloadComponentValue();
}

const foundation::Ref<appkit::Button>& FileSortOptionsTableCellView::trailingButton() {
    if (!m_trailingButton) {
        m_trailingButton = foundation::make<appkit::Button>(bounds());
        m_trailingButton->setContentTintColor(graphics::Color::controlAccentColor());
        m_trailingButton->setTarget(selfRef());
        m_trailingButton->setBordered(false);
        m_trailingButton->setTitle({});
        m_trailingButton->setImagePosition(appkit::ImagePosition::imageOnly);
    }
    return m_trailingButton;
}

void FileSortOptionsTableCellView::addComponentsToView() {
    FileTextTableCellView::addComponentsToView();
    stackView()->insertArrangedSubview(trailingButton(), 0);
    // Clicks on the mark must not be taken by the button, since the row's selection is what picks
    // a tag.
    quillet::disableInteraction(*trailingButton());
}

void FileSortOptionsTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    // Text and mark are cleared first, so a reused cell without a tag does not keep those of its
    // former row.
    textTextField()->setStringValue({});
    trailingButton()->setImage(std::nullopt);
    if (const auto* item = tagItem()) {
        // A stream text "A" and a display name "B" give "A B".
        textTextField()->setStringValue(std::string(item->streamText()) + " " + item->displayName());
        trailingButton()->setImage(m_isSelected ? checkedImage() : uncheckedImage());
    }
}

} // namespace velloran
