/*
 * Shows one comparison value in a text field that is made on first use, and computes the row
 * height such a value needs. A new object value is stored by the base class and then read back by
 * reloadComponentValue(), which resets the text, style and search highlight. The static height()
 * needs no cell, and it relies on the same side margin as the constraints and layout(). Those
 * three have to change together, or text will wrap at another width than the one measured.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>

#include <VelloranForPhotos/files/comparison/TagComparatorSearchValue.h>

#include <quillet/ui/DrawingHelpers.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/TextField.h>

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

// The least height with text is minimumTextHeight + rowPadding, 22 + 8 = 30. Text 40 high gives
// max(40 + 4, 22) + 8 = 52.
constexpr double emptyHeight = 8;
constexpr double minimumTextHeight = 22;
constexpr double textPadding = 4;
constexpr double rowPadding = 8;
constexpr double measuringFontSize = 13;

graphics::Font cellFont(bool isTag) {
    return quillet::systemFont(graphics::ControlSize::regular,
                               isTag ? graphics::FontWeight::bold : graphics::FontWeight::regular);
}

} // namespace

double TagComparisonValueTableCellView::height(double width, const std::any& objectValue) {
    const auto* value = std::any_cast<TagComparatorSearchValue>(&objectValue);
    // An object of another type and a value without raw text both get the empty height.
    if (!value || !value->rawText) return emptyHeight;
    graphics::TextAttributes attributes;
    attributes.font = graphics::Font::systemFont(measuringFontSize);
    attributes.paragraphStyle = quillet::wordWrappingStyle();
    // The width loses both side margins, so a column 200 wide is measured at 192; the height is
    // unbounded so that every wrapped line counts.
    const double textHeight =
        quillet::format(attributes, value->text().value_or(""))
            .boundingRect({width - 2 * textSideMargin, std::numeric_limits<double>::max()},
                          graphics::drawingOptions(3))
            .height();
    return std::max(textHeight + textPadding, minimumTextHeight) + rowPadding;
}

void TagComparisonValueTableCellView::didInit() {
    TableCellView::didInit();
    tableCellViewSetup();
}

void TagComparisonValueTableCellView::tableCellViewSetup() {
    setIdentifier(defaultIdentifier());
}

const foundation::Ref<appkit::TextField>& TagComparisonValueTableCellView::textTextField() {
    // Made on demand, so a value can be set before the field has been added to the cell.
    if (!m_textTextField) {
        m_textTextField = foundation::make<appkit::TextField>(bounds());
        m_textTextField->setAlignment(graphics::TextAlignment::left);
        m_textTextField->setBackgroundColor(std::nullopt);
        m_textTextField->setDrawsBackground(false);
        m_textTextField->setBordered(false);
        m_textTextField->setEditable(false);
        m_textTextField->setSelectable(false);
        m_textTextField->setTextColor(graphics::Color::labelColor());
        m_textTextField->setFont(
            graphics::Font::labelFont(graphics::Font::systemFontSize(graphics::ControlSize::regular)));
    }
    return m_textTextField;
}

void TagComparisonValueTableCellView::addComponentsToView() {
    auto& field = textTextField();
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(field);
    // No bottom or height constraint is set here; layout() gives the field its height.
    appkit::LayoutConstraint::activate({
        field->topAnchor().constraintEqualTo(topAnchor(), textTopMargin),
        field->leadingAnchor().constraintEqualTo(leadingAnchor(), textSideMargin),
        field->trailingAnchor().constraintEqualTo(trailingAnchor(), -textSideMargin),
    });
}

void TagComparisonValueTableCellView::reloadComponentValue() {
    auto& field = textTextField();
    // Cleared before the type check, so a cell that is reused with an empty or foreign object
    // doesn't keep its old text.
    field->setStringValue("");
    // The local keeps the object alive while the pointer from any_cast points into it.
    const auto object = objectValue();
    const auto* value = std::any_cast<TagComparatorSearchValue>(&object);
    if (!value) return;

    const std::string shown = value->text().value_or("");
    const graphics::Color color =
        value->isEdited ? graphics::Color::controlAccentColor() : graphics::Color::textColor();
    field->setStringValue(shown);
    // Right alignment needs both a label and a single-file comparison; everything else stays on
    // the left.
    field->setAlignment(value->isTag && !value->isMultiValued ? graphics::TextAlignment::right
                                                              : graphics::TextAlignment::left);
    field->setAlphaValue(value->isMultiValued && value->isShared ? 0.5 : 1.0);
    field->setFont(cellFont(value->isTag));
    field->setTextColor(value->isEdited ? std::optional<graphics::Color>(color) : std::nullopt);
    field->setSelectable(true);
    field->setEditable(false);

    if (!value->search || !value->rawText) return;
    // Searches the very string given to the field, so the range found fits the attributed text
    // changed below.
    const auto range = TagComparatorSearchValue::rangeOf(*value->search, shown);
    if (!range) return;
    // Read after the font and colour have been set, so the highlight is laid over the finished
    // style.
    graphics::AttributedString highlighted = field->attributedStringValue();
    graphics::TextAttributes highlight;
    highlight.backgroundColor = graphics::Color::controlAccentColor().withAlphaComponent(0.3);
    highlight.foregroundColor = color;
    highlighted.addAttributes(highlight, {range->location, range->length});
    field->setAttributedStringValue(highlighted);
}

void TagComparisonValueTableCellView::setObjectValue(std::any value) {
    // The base class has to store the value first, since the reload reads it through
    // objectValue().
    TableCellView::setObjectValue(std::move(value));
    reloadComponentValue();
}

void TagComparisonValueTableCellView::prepareForReuse() {
    TableCellView::prepareForReuse();
    // An empty object fails the cast in reloadComponentValue(), which leaves the text blank.
    setObjectValue(std::any());
}

void TagComparisonValueTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    tableCellViewSetup();
    addComponentsToView();
}

void TagComparisonValueTableCellView::layout() {
    TableCellView::layout();
    // The field may exist without having been added to this cell, or may sit in another view; then
    // its frame is left alone.
    if (!m_textTextField || m_textTextField->superview().get() != this) return;
    const auto b = bounds();
    // Bounds of 200 by 30 give a field of 192 by 24. The clamps keep the size from going negative
    // in a cell smaller than its margins.
    m_textTextField->setFrame(graphics::Rect(b.x() + textSideMargin, b.y() + textTopMargin,
                                             std::max(0.0, b.width() - 2 * textSideMargin),
                                             std::max(0.0, b.height() - textTopMargin)));
}

} // namespace velloran
