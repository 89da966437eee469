/*
 * Shows a string object value in a read-only label at the leading end of the base's stack. The
 * label is made on first use, so a value may be set before the views are added.
 */
#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <graphics/Font.h>

namespace velloran {

const foundation::Ref<appkit::TextField>& FileTextTableCellView::textTextField() {
    if (!m_textTextField) {
        m_textTextField = foundation::make<appkit::TextField>(bounds());
        m_textTextField->setAlignment(graphics::TextAlignment::left);
        m_textTextField->setDrawsBackground(false);
        m_textTextField->setBordered(false);
        m_textTextField->setEditable(false);
        m_textTextField->setSelectable(false);
        m_textTextField->setLineBreakMode(graphics::LineBreakMode::byTruncatingTail);
        m_textTextField->setTextColor(graphics::Color::labelColor());
        m_textTextField->setFont(
            graphics::Font::labelFont(graphics::Font::systemFontSize(graphics::ControlSize::regular)));
    }
    return m_textTextField;
}

void FileTextTableCellView::addComponentsToView() {
    FileItemTableCellView::addComponentsToView();
    stackView()->addView(textTextField(), appkit::StackViewGravity::leading);
}

void FileTextTableCellView::reloadComponentValue() {
    auto value = objectValue();
    auto* text = std::any_cast<std::string>(&value);
    // A missing or non-string value empties the label, so a reused cell does not keep its last
    // text.
    textTextField()->setStringValue(text ? *text : std::string());
}

void FileTextTableCellView::setObjectValue(std::any value) {
    FileItemTableCellView::setObjectValue(std::move(value));
    // The base call has already reloaded once through objectValueDidChange(); this repeats it, so
    // a reload must not have effects that add up.
    reloadComponentValue();
}

} // namespace velloran
