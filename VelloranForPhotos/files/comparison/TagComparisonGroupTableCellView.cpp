/*
 * Builds and fills the title cell of a comparison group. The three getters make their view at
 * first use and return the same one afterwards; addComponentsToView puts the button and the field
 * into the stack and pins the stack to the cell. A value given to setObjectValue goes to the base
 * class first and then, in capitals, into the text field.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/LayoutConstraint.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <foundation/Text.h>

#include <cmath>
#include <optional>

namespace velloran {

namespace {

constexpr double groupRowHeight = 38;
constexpr double groupStackSpacing = 4;

// One image for every group cell, made at its first use.
const std::optional<graphics::Image>& tagImage() {
    static const std::optional<graphics::Image> image =
        quillet::systemSymbolImage("tag", 15, graphics::FontWeight::bold);
    return image;
}

} // namespace

double TagComparisonGroupTableCellView::height(double, const std::any&) {
    return groupRowHeight;
}

void TagComparisonGroupTableCellView::didInit() {
    TableCellView::didInit();
    tableCellViewSetup();
}

void TagComparisonGroupTableCellView::tableCellViewSetup() {
    // Both didInit and awakeFromNib come through here, so this method should hold only steps that
    // can be repeated.
    setIdentifier(defaultIdentifier());
}

const foundation::Ref<appkit::StackView>& TagComparisonGroupTableCellView::stackView() {
    if (!m_stackView) {
        m_stackView = foundation::make<appkit::StackView>(bounds());
        m_stackView->setOrientation(appkit::LayoutOrientation::horizontal);
        m_stackView->setAlignment(appkit::LayoutAttributeAlignment::centerY);
        m_stackView->setSpacing(groupStackSpacing);
    }
    return m_stackView;
}

const foundation::Ref<appkit::Button>& TagComparisonGroupTableCellView::selectionButton() {
    if (!m_selectionButton) {
        m_selectionButton = foundation::make<appkit::Button>(bounds());
        m_selectionButton->setBordered(false);
        m_selectionButton->setTitle("");
        m_selectionButton->setImagePosition(appkit::ImagePosition::imageOnly);
        m_selectionButton->setContentTintColor(graphics::Color::labelColor());
        m_selectionButton->setTarget(selfRef());
        m_selectionButton->setImage(tagImage());
    }
    return m_selectionButton;
}

const foundation::Ref<appkit::TextField>& TagComparisonGroupTableCellView::textTextField() {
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
            graphics::Font::labelFont(graphics::Font::systemFontSize(graphics::ControlSize::large))
                .withTraits(graphics::FontTrait::bold));
    }
    return m_textTextField;
}

// Call this once per cell, since each call activates another set of constraints. awakeFromNib
// calls it itself, so a cell from a nib needs no further call.
void TagComparisonGroupTableCellView::addComponentsToView() {
    auto& stack = stackView();
    auto& button = selectionButton();
    auto& field = textTextField();
    // A label of one line is as high as its line, as the platform's layout makes it; the stack then
    // centres it beside the symbol.
    field->setFrameSize({field->frame().width(), std::ceil(field->font().lineHeight()) + 2});
    // Constraints made from the autoresizing mask would conflict with those of the stack and the
    // ones activated below.
    for (const foundation::Ref<appkit::View>& view :
         {foundation::Ref<appkit::View>(stack), foundation::Ref<appkit::View>(button),
          foundation::Ref<appkit::View>(field)})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The stack must be in the cell before the constraints are activated, since both sides need a
    // common ancestor.
    addSubview(stack);
    stack->addView(button, appkit::StackViewGravity::leading);
    stack->addView(field, appkit::StackViewGravity::leading);
    appkit::LayoutConstraint::activate({
        stack->centerYAnchor().constraintEqualTo(centerYAnchor()),
        stack->leadingAnchor().constraintEqualTo(leadingAnchor()),
        stack->trailingAnchor().constraintEqualTo(trailingAnchor()),
    });
}

void TagComparisonGroupTableCellView::reloadComponentValue() {
    const auto value = objectValue();
    // The pointer form of any_cast gives null for an empty value or another type, so the title
    // goes blank instead of throwing. The local copy keeps the string alive while it is read.
    const auto* name = std::any_cast<std::string>(&value);
    textTextField()->setStringValue(name ? foundation::Text::uppercased(*name) : std::string());
}

void TagComparisonGroupTableCellView::setObjectValue(std::any value) {
    // The base class comes first because reloadComponentValue reads the value back through
    // objectValue().
    TableCellView::setObjectValue(std::move(value));
    reloadComponentValue();
}

void TagComparisonGroupTableCellView::prepareForReuse() {
    TableCellView::prepareForReuse();
    // An empty value blanks the title, so a reused cell does not show the group it had before.
    setObjectValue(std::any());
}

void TagComparisonGroupTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    tableCellViewSetup();
    addComponentsToView();
}

} // namespace velloran
