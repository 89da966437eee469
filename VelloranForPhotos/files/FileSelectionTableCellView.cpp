/*
 * Draws a Boolean object value as one of two symbols on a borderless button. Each new value passes
 * through setObjectValue(), which stores it in the base class and then redraws; reuse takes the
 * same path with an empty value.
 */
#include <VelloranForPhotos/files/FileSelectionTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>

#include <optional>

namespace velloran {

namespace {

// The image is allocated once and not deleted, so no destructor runs for it at exit and the
// reference stays valid for the whole process.
const std::optional<graphics::Image>& markedImage() {
    static const auto* image = new std::optional<graphics::Image>(
        quillet::systemSymbolImage("checkmark.circle", 15, graphics::FontWeight::bold));
    return *image;
}

const std::optional<graphics::Image>& unmarkedImage() {
    static const auto* image = new std::optional<graphics::Image>(
        quillet::systemSymbolImage("circle", 15, graphics::FontWeight::bold));
    return *image;
}

} // namespace

const foundation::Ref<appkit::Button>& FileSelectionTableCellView::selectionButton() {
    // Made on first use, so it does not matter whether the layout or a value asks for the button
    // first.
    if (!m_selectionButton) {
        m_selectionButton = foundation::make<appkit::Button>(bounds());
        m_selectionButton->setContentTintColor(graphics::Color::controlAccentColor());
        m_selectionButton->setBordered(false);
        m_selectionButton->setTitle("");
        m_selectionButton->setImagePosition(appkit::ImagePosition::imageOnly);
    }
    return m_selectionButton;
}

void FileSelectionTableCellView::addComponentsToView() {
    FileItemTableCellView::addComponentsToView();
    stackView()->addArrangedSubview(selectionButton());
}

void FileSelectionTableCellView::reloadComponentValue() {
    const auto value = objectValue();
    // The pointer form of any_cast gives null for a wrong type instead of throwing. An empty value
    // or the integer 1 thus shows the empty circle.
    const auto* flag = std::any_cast<bool>(&value);
    const auto& image = flag && *flag ? markedImage() : unmarkedImage();
    selectionButton()->setImage(image);
}

void FileSelectionTableCellView::setObjectValue(std::any value) {
    FileItemTableCellView::setObjectValue(std::move(value));
    reloadComponentValue();
}

void FileSelectionTableCellView::prepareForReuse() {
    FileItemTableCellView::prepareForReuse();
    setObjectValue(std::any());
}

} // namespace velloran
