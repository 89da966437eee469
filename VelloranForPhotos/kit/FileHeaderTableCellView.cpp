/*
 * Shows a string object value as an uppercased title in a label made on first use. The value fills
 * the label even before awakeFromNib() has put it in the cell.
 */
#include <VelloranForPhotos/kit/FileHeaderTableCellView.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/TextField.h>

#include <foundation/Text.h>

#include <graphics/Font.h>

namespace velloran {

namespace {

constexpr double bottomMargin = 10;

} // namespace

void FileHeaderTableCellView::didInit() {
    TableCellView::didInit();
    setIdentifier(defaultIdentifier());
}

std::optional<std::string> FileHeaderTableCellView::headerText() const {
    auto value = objectValue();
    // The cast points into the local copy, so the text is copied out before that goes away; an
    // empty string still counts as a header.
    if (auto* text = std::any_cast<std::string>(&value)) return *text;
    return std::nullopt;
}

const foundation::Ref<appkit::TextField>& FileHeaderTableCellView::headerTextField() {
    if (!m_headerTextField) {
        m_headerTextField = foundation::make<appkit::TextField>(bounds());
        m_headerTextField->setAlignment(graphics::TextAlignment::left);
        m_headerTextField->setDrawsBackground(false);
        m_headerTextField->setBordered(false);
        m_headerTextField->setEditable(false);
        m_headerTextField->setSelectable(false);
        m_headerTextField->setTextColor(graphics::Color::labelColor());
        m_headerTextField->setFont(
            graphics::Font::labelFont(graphics::Font::systemFontSize(graphics::ControlSize::regular))
                .withTraits(graphics::FontTrait::bold));
    }
    return m_headerTextField;
}

void FileHeaderTableCellView::addComponentsToView() {
    auto& field = headerTextField();
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(field);
    // The cell's edge is the left side of each equation, hence the signs: leading = field leading
    // - 8 and trailing = field trailing + 8, so in a cell 200 wide the field runs from 8 to 192.
    // The field must already be a subview here.
    appkit::LayoutConstraint::activate({
        leadingAnchor().constraintEqualTo(field->leadingAnchor(), -rowMarginX),
        trailingAnchor().constraintEqualTo(field->trailingAnchor(), rowMarginX),
        bottomAnchor().constraintEqualTo(field->bottomAnchor(), bottomMargin),
    });
}

void FileHeaderTableCellView::setObjectValue(std::any value) {
    TableCellView::setObjectValue(std::move(value));
    // A value that is not a string clears the title left in a reused cell.
    headerTextField()->setStringValue(foundation::Text::uppercased(headerText().value_or("")));
}

void FileHeaderTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    addComponentsToView();
}

} // namespace velloran
