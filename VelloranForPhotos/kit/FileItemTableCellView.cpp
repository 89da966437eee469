/*
 * Keeps a cell's observations and shown content in step with its object value. A new value goes
 * through setObjectValue() to objectValueDidChange(), and reuse is treated as a change to no
 * value. The views are put in place separately, when awakeFromNib() calls addComponentsToView().
 */
#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <appkit/Button.h>
#include <appkit/LayoutConstraint.h>
#include <appkit/MenuItem.h>
#include <appkit/StackView.h>

namespace velloran {

namespace {

constexpr double rowHeight = 38;
constexpr double stackSpacing = 12;

} // namespace

double FileItemTableCellView::height(const std::any&) {
    return rowHeight;
}

bool FileItemTableCellView::isNil(const std::any& value) {
    if (!value.has_value()) return true;
    // any_cast matches the exact type, so a null is found here only when held as a Ref of Object;
    // a string, even an empty one, is a value.
    if (auto* object = std::any_cast<foundation::Ref<foundation::Object>>(&value)) return *object == nullptr;
    return false;
}

void FileItemTableCellView::didInit() {
    TableCellView::didInit();
    tableCellViewSetup();
}

void FileItemTableCellView::tableCellViewSetup() {
    // Reached from didInit() rather than a constructor, where the virtual call would not get to
    // the subclass's identifier.
    setIdentifier(classDefaultIdentifier());
}

const foundation::Ref<appkit::StackView>& FileItemTableCellView::stackView() {
    if (!m_stackView) {
        m_stackView = foundation::make<appkit::StackView>(bounds());
        m_stackView->setAlignment(appkit::LayoutAttributeAlignment::centerY);
        m_stackView->setOrientation(appkit::LayoutOrientation::horizontal);
        m_stackView->setSpacing(stackSpacing);
    }
    return m_stackView;
}

void FileItemTableCellView::addComponentsToView() {
    auto& stack = stackView();
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Has to come before the constraints, which need the cell and the stack in one view tree when
    // activated.
    addSubview(stack);
    // No top, bottom or height: the row's height comes from the table.
    appkit::LayoutConstraint::activate({
        centerYAnchor().constraintEqualTo(stack->centerYAnchor()),
        leadingAnchor().constraintEqualTo(stack->leadingAnchor()),
        trailingAnchor().constraintEqualTo(stack->trailingAnchor()),
    });
}

void FileItemTableCellView::objectValueDidChange() {
    // objectValue() is already the new value here, so a subclass must keep its own hold on what it
    // observed in order to stop.
    stopObservations();
    if (!isNil(objectValue())) startObservations();
    reloadComponentValue();
}

void FileItemTableCellView::setObjectValue(std::any value) {
    TableCellView::setObjectValue(std::move(value));
    objectValueDidChange();
}

void FileItemTableCellView::prepareForReuse() {
    TableCellView::prepareForReuse();
    // Runs the whole change sequence with no value: observations stop, and none start until the
    // next row's value is set.
    setObjectValue(std::any());
}

void FileItemTableCellView::awakeFromNib() {
    TableCellView::awakeFromNib();
    tableCellViewSetup();
    addComponentsToView();
}

foundation::Ref<appkit::Button> FileItemTableCellView::makeSelectionButton() {
    auto button = foundation::make<appkit::Button>(bounds());
    button->setContentTintColor(graphics::Color::controlAccentColor());
    // Only the target is set here; a click does nothing until the caller names an action that this
    // cell registers.
    button->setTarget(selfRef());
    button->setBordered(false);
    button->setTitle("");
    button->setImagePosition(appkit::ImagePosition::imageOnly);
    return button;
}

} // namespace velloran
