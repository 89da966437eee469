/*
 * Lays out a section header as a horizontal stack of title and menu button, and keeps both in step
 * with the object value and the menu. The subviews are made by their accessors on first use, so a
 * value or menu may arrive before addComponentsToView() has placed them. Changes of either input
 * end in reloadComponents(), which rewrites the title and the button together.
 */
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>

#include <quillet/ui/AppKitHelpers.h>

#include <appkit/LayoutConstraint.h>
#include <appkit/Menu.h>
#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

namespace velloran {

namespace {

// The stack's height and the margin below it take 18 + 6 = 24 of the cell's height; anything
// beyond that stays free above the title.
constexpr double headerStackSpacing = 12;
constexpr double headerBottomMargin = 6;
constexpr double stackHeight = 18;
constexpr double titleSize = 14;

} // namespace

void ContentHeaderTableCellView::registerOutlets(appkit::OutletTable& table) {
    // Connecting the outlet goes through the setter rather than the field, so the button is
    // refreshed as well.
    table.addSetter<ContentHeaderTableCellView, appkit::Menu>(
        "additionalMenu", [](ContentHeaderTableCellView& cell, const foundation::Ref<appkit::Menu>& menu) {
            cell.setAdditionalMenu(menu);
        });
}

void ContentHeaderTableCellView::didInit() {
    TableCellView::didInit();
    setIdentifier(defaultIdentifier());
}

void ContentHeaderTableCellView::setAdditionalMenu(const foundation::Ref<appkit::Menu>& menu) {
    m_additionalMenu = menu;
    reloadComponents();
}

std::optional<std::string> ContentHeaderTableCellView::headerText() const {
    // The cast yields a pointer into this local, so the text is copied out before it goes away.
    auto value = objectValue();
    if (auto* text = std::any_cast<std::string>(&value)) return *text;
    return std::nullopt;
}

const foundation::Ref<appkit::StackView>& ContentHeaderTableCellView::stackView() {
    if (!m_stackView) m_stackView = foundation::make<appkit::StackView>();
    return m_stackView;
}

const foundation::Ref<appkit::TextField>& ContentHeaderTableCellView::headerTextField() {
    if (!m_headerTextField) {
        // The bounds are only a starting frame; once the field is in the stack, constraints place
        // it.
        m_headerTextField = foundation::make<appkit::TextField>(bounds());
        m_headerTextField->setAlignment(graphics::TextAlignment::left);
        m_headerTextField->setDrawsBackground(false);
        m_headerTextField->setBordered(false);
        m_headerTextField->setEditable(false);
        m_headerTextField->setSelectable(false);
        m_headerTextField->setTextColor(graphics::Color::labelColor());
        m_headerTextField->setFont(graphics::Font::systemFont(titleSize, graphics::FontWeight::bold));
    }
    return m_headerTextField;
}

const foundation::Ref<appkit::PopUpButton>& ContentHeaderTableCellView::moreButton() {
    if (!m_moreButton) {
        // The second argument makes it a pull-down button, which opens a menu of actions instead
        // of showing a chosen item.
        m_moreButton = foundation::make<appkit::PopUpButton>(bounds(), true);
        m_moreButton->setContentTintColor(graphics::Color::labelColor());
        m_moreButton->setBordered(false);
        m_moreButton->setArrowPosition(appkit::PopUpArrowPosition::noArrow);
    }
    return m_moreButton;
}

// Meant to run once per cell, as each call activates another set of constraints. didInit() doesn't
// call it, so a cell made in code needs a separate call.
void ContentHeaderTableCellView::addComponentsToView() {
    auto& stack = stackView();
    auto& field = headerTextField();
    auto& button = moreButton();
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The title takes the free width.
    quillet::setContentHuggingPriority(*button, appkit::layoutPriority::defaultHigh);
    stack->addArrangedSubview(field);
    stack->addArrangedSubview(button);
    stack->setSpacing(headerStackSpacing);
    // The title is as high as the stack: made from the cell's bounds, it would stand out above the stack
    // and show only the lower half of its text.
    stack->setAlignment(appkit::LayoutAttributeAlignment::height);
    addSubview(stack);
    // The cell's edges are the first items, which turns the signs round: the cell's bottom lies 6
    // below the stack's. The top is left unpinned, so a taller cell keeps its title near the lower
    // edge.
    appkit::LayoutConstraint::activate({
        leadingAnchor().constraintEqualTo(stack->leadingAnchor(), -rowMarginX),
        trailingAnchor().constraintEqualTo(stack->trailingAnchor()),
        bottomAnchor().constraintEqualTo(stack->bottomAnchor(), headerBottomMargin),
        stack->heightAnchor().constraintEqualToConstant(stackHeight),
        stack->trailingAnchor().constraintEqualTo(button->trailingAnchor()),
    });
}

void ContentHeaderTableCellView::reloadComponents() {
    // Without a string object the title becomes empty, which also wipes the text of a reused cell.
    headerTextField()->setStringValue(headerText().value_or(""));
    moreButton()->setMenu(m_additionalMenu);
    // A header without actions shows no button.
    moreButton()->setHidden(!m_additionalMenu);
}

void ContentHeaderTableCellView::setObjectValue(std::any value) {
    // Stored first, because headerText() reads the value back from the base class.
    TableCellView::setObjectValue(std::move(value));
    reloadComponents();
}

void ContentHeaderTableCellView::prepareForReuse() {
    TableCellView::prepareForReuse();
    // Only the title is cleared. The menu stays with the cell, so an owner that reuses it for
    // another section has to set the menu again.
    setObjectValue(std::any());
}

void ContentHeaderTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    addComponentsToView();
}

} // namespace velloran
