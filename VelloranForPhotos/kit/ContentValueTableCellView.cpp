/*
 * Measures, fills and places a content row: a label column with an optional notes button, and a
 * value column. Row heights come from cellHeight, which measures with shared sizing views and
 * needs no cell. A live cell reads its ContentValue out of the object value; reloadComponents
 * passes it to both views and layout sets their frames. Measuring and layout share labelViewWidth
 * and valueViewWidth, so a margin changed in only one of them makes heights disagree with what is
 * drawn. The notes button reaches showNotes through a registered action name.
 */
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>

#include <VelloranForPhotos/kit/ContentLabelView.h>
#include <VelloranForPhotos/kit/ContentValueView.h>

#include <quillet/ui/AppKitHelpers.h>
#include <quillet/ui/DrawingHelpers.h>

#include <appkit/Button.h>
#include <appkit/LayoutConstraint.h>
#include <appkit/Popover.h>
#include <appkit/StackView.h>
#include <appkit/TextView.h>
#include <appkit/ViewController.h>

#include <foundation/ActionTable.h>

#include <algorithm>

namespace velloran {

using graphics::Rect;

namespace {

// Tall enough that the height of the measuring rectangle does not limit the text; only its width
// matters.
constexpr double valueMeasuringHeight = 1000000;
constexpr double labelSpacing = 8;
constexpr double notesWidth = 400;
constexpr double notesInset = 12;
constexpr double notesMaximumHeight = 600;

// Used for the cell's button and for the one measured in notesButtonWidth, so a change of image or
// border alters both widths together.
void configureNotesButton(appkit::Button& button) {
    button.setBordered(false);
    button.setTransparent(false);
    button.setTitle("");
    button.setImage(quillet::systemSymbolImage("info.circle"));
    button.setImagePosition(appkit::ImagePosition::imageOnly);
}

// A button like the cell's, measured once, for row heights computed without a cell.
double notesButtonWidth() {
    // The lambda runs on the first call only; later calls return the stored width.
    static const double width = [] {
        auto button = foundation::make<appkit::Button>();
        configureNotesButton(*button);
        return button->intrinsicContentSize().width;
    }();
    return width;
}

// One view serves all measurements and keeps the last value it was given, so the value must be set
// right before contentSize is asked for.
ContentLabelView& sizingLabelView() {
    static const foundation::Ref<ContentLabelView> view = foundation::make<ContentLabelView>();
    return *view;
}

ContentValueView& sizingValueView() {
    static const foundation::Ref<ContentValueView> view = foundation::make<ContentValueView>();
    return *view;
}

} // namespace

// Both constructors must create the four views, as the members have no default. They join the
// hierarchy only in addComponentsToView, which is why layout checks for a superview.
ContentValueTableCellView::ContentValueTableCellView()
    : m_labelStackView(foundation::make<appkit::StackView>()),
      m_labelView(foundation::make<ContentLabelView>()), m_notesButton(foundation::make<appkit::Button>()),
      m_valueView(foundation::make<ContentValueView>()) {}

ContentValueTableCellView::ContentValueTableCellView(const Rect& frame)
    : ContentItemTableCellView(frame), m_labelStackView(foundation::make<appkit::StackView>()),
      m_labelView(foundation::make<ContentLabelView>()), m_notesButton(foundation::make<appkit::Button>()),
      m_valueView(foundation::make<ContentValueView>()) {}

void ContentValueTableCellView::registerActions(foundation::ActionTable& table) {
    // The name must match the one given to the button in addComponentsToView.
    table.add("showNotes:", &ContentValueTableCellView::showNotes);
}

double ContentValueTableCellView::labelViewWidth(const std::optional<ContentValue>& value) {
    // Notes count as soon as the optional is set, even to an empty string, the same test that
    // shows the button in reloadComponents. With a button 16 points wide the label gets 220 - 16 -
    // 8 = 196.
    if (value && value->notes) return labelWidth - notesButtonWidth() - labelSpacing;
    return labelWidth;
}

double ContentValueTableCellView::valueViewWidth(double width) {
    // The fixed parts add up to 8 + 220 + 8 + 8 = 244 points: a cell 500 wide leaves 256, and one
    // narrower than 244 gives 0 instead of a negative width.
    return std::max(0.0, width - (rowMarginX + labelWidth + fieldsMarginX + rowMarginX));
}

double ContentValueTableCellView::labelCellHeight(double, const ContentValue& value) {
    auto& view = sizingLabelView();
    view.setContentValue(value);
    double height = view.contentSize(Rect(0, 0, labelViewWidth(value), valueMeasuringHeight)).height;
    // The margins add 32 points: a label 30 high needs 62, while one 10 high would need 42 and is
    // raised to 49.
    return std::max(height + 2 * rowMarginY, minimumRowHeight);
}

double ContentValueTableCellView::valueCellHeight(double width, const ContentValue& value) {
    // Same steps as for the label, but the value view caps its own height at its maximumHeight, so
    // a long value stops the row from growing further.
    auto& view = sizingValueView();
    view.setContentValue(value);
    double height = view.contentSize(Rect(0, 0, valueViewWidth(width), valueMeasuringHeight)).height;
    return std::max(height + 2 * rowMarginY, minimumRowHeight);
}

double ContentValueTableCellView::cellHeight(double width, const std::any& objectValue) {
    // The pointer form of any_cast gives null for an empty value or another type, where the
    // reference form would throw.
    auto* value = std::any_cast<ContentValue>(&objectValue);
    if (!value) return minimumRowHeight;
    // The taller column decides, since both start at the same top margin.
    return std::max(labelCellHeight(width, *value), valueCellHeight(width, *value));
}

std::optional<ContentValue> ContentValueTableCellView::contentValue() const {
    // The local variable keeps the object value alive while the pointer into it is used; the
    // caller gets a copy, so changing it does not change the cell.
    auto value = objectValue();
    if (auto* content = std::any_cast<ContentValue>(&value)) return *content;
    return std::nullopt;
}

std::string ContentValueTableCellView::accessibilityLabel() const {
    auto value = contentValue();
    if (!value) return ContentItemTableCellView::accessibilityLabel();
    std::vector<std::string> parts{value->title};
    if (auto* text = std::get_if<ContentValue::TextItem>(&value->item)) {
        parts.push_back(text->text);
    } else if (auto* action = std::get_if<ContentValue::ActionItem>(&value->item)) {
        // A missing heading is added as an empty part, which the joining loop below drops.
        parts.push_back(action->heading.value_or(""));
        parts.push_back(action->text);
    } else if (auto* words = std::get_if<ContentValue::WordsItem>(&value->item)) {
        parts.push_back(words->heading.value_or(""));
        parts.insert(parts.end(), words->words.begin(), words->words.end());
    }
    parts.push_back(value->subtitle.value_or(""));
    std::string label;
    for (const auto& part : parts) {
        // Skipping empty parts avoids doubled separators: title "Tags", no heading and the words
        // "sea" and "sun" read "Tags, sea, sun".
        if (part.empty()) continue;
        if (!label.empty()) label += ", ";
        label += part;
    }
    return label;
}

void ContentValueTableCellView::addComponentsToView() {
    m_labelStackView->setOrientation(appkit::LayoutOrientation::horizontal);
    m_labelStackView->setSpacing(labelSpacing);
    // The arranged order puts the button to the left of the label.
    m_labelStackView->addArrangedSubview(m_notesButton);
    m_labelStackView->addArrangedSubview(m_labelView);
    m_labelView->setContentHuggingPriority(appkit::layoutPriority::defaultHigh,
                                           appkit::LayoutOrientation::horizontal);

    configureNotesButton(*m_notesButton);
    m_notesButton->setTarget(selfRef());
    m_notesButton->setAction("showNotes:");

    // Must be off for views placed by constraints, or their autoresizing masks add constraints
    // that conflict with those below.
    for (const foundation::Ref<appkit::View>& view :
         {foundation::Ref<appkit::View>(m_labelView), foundation::Ref<appkit::View>(m_notesButton),
          foundation::Ref<appkit::View>(m_labelStackView), foundation::Ref<appkit::View>(m_valueView)})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_labelStackView);
    addSubview(m_valueView);

    // The label may end above the bottom margin, hence the inequality, while the value view fills
    // the height between the margins. layout repeats this geometry in numbers, so the two have to
    // change together.
    appkit::LayoutConstraint::activate({
        m_labelStackView->leadingAnchor().constraintEqualTo(leadingAnchor(), rowMarginX),
        m_labelStackView->widthAnchor().constraintLessThanOrEqualToConstant(labelWidth),
        m_labelStackView->topAnchor().constraintEqualTo(topAnchor(), rowMarginY),
        bottomAnchor().constraintGreaterThanOrEqualTo(m_labelStackView->bottomAnchor(), rowMarginY),
        m_valueView->leadingAnchor().constraintEqualTo(m_labelStackView->trailingAnchor(), fieldsMarginX),
        m_valueView->trailingAnchor().constraintEqualTo(trailingAnchor(), -rowMarginX),
        m_valueView->topAnchor().constraintEqualTo(m_labelStackView->topAnchor()),
        m_valueView->bottomAnchor().constraintEqualTo(bottomAnchor(), -rowMarginY),
        m_labelView->topAnchor().constraintEqualTo(m_labelStackView->topAnchor()),
        m_labelView->bottomAnchor().constraintEqualTo(m_labelStackView->bottomAnchor()),
    });
}

void ContentValueTableCellView::reloadComponents() {
    auto value = contentValue();
    m_labelView->setContentValue(value);
    m_valueView->setContentValue(value);
    // Has to agree with labelViewWidth, which gives up room for the button under the same
    // condition.
    m_notesButton->setHidden(!value || !value->notes);
    m_labelView->setLayoutWidth(labelViewWidth(value));
    // The frames depend on the label's height, which may differ for the new value.
    setNeedsLayout();
}

void ContentValueTableCellView::prepareForReuse() {
    ContentItemTableCellView::prepareForReuse();
    m_isMouseHover = false;
}

void ContentValueTableCellView::layout() {
    ContentItemTableCellView::layout();
    // Until addComponentsToView has run, the stack view is not in this cell and there is nothing
    // to place.
    if (m_labelStackView->superview().get() != this) return;
    // The cell is flipped: y runs down from its top edge.
    double height = bounds().height();
    // Clamped so that a cell lower than its two margins, 32 points, gives empty columns and no
    // negative height.
    double columnHeight = std::max(0.0, height - 2 * rowMarginY);
    double labelHeight = std::min(m_labelView->intrinsicContentSize().height, columnHeight);
    m_labelStackView->setFrame(Rect(rowMarginX, rowMarginY, labelWidth, labelHeight));
    // In a cell 500 by 80 the value starts at x = 236, is 256 wide and 48 high, and ends at 492, 8
    // points before the edge.
    m_valueView->setFrame(Rect(rowMarginX + labelWidth + fieldsMarginX, rowMarginY,
                               valueViewWidth(bounds().width()), columnHeight));
}

void ContentValueTableCellView::showNotes(const foundation::Ref<foundation::Object>&) {
    auto value = contentValue();
    // Checked again here because the value is read at the time of the click.
    if (!value || !value->notes) return;
    auto frame = quillet::rect(static_cast<int>(notesWidth), 300);

    auto textView = foundation::make<appkit::TextView>(frame);
    textView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto font = quillet::systemFont(graphics::ControlSize::regular);
    textView->setFont(font);
    // A clear background: the popover shows through.
    textView->setDrawsBackground(false);
    textView->setEditable(false);
    textView->setString(*value->notes);

    auto container = foundation::make<appkit::View>(frame);
    container->addSubview(textView);
    // Leading and top edges are pinned from the text view, trailing and bottom edges from the
    // container, so the inset stays a positive constant on each side.
    textView->leftAnchor().constraintEqualTo(container->leftAnchor(), notesInset)->setActive(true);
    container->rightAnchor().constraintEqualTo(textView->rightAnchor(), notesInset)->setActive(true);
    textView->topAnchor().constraintEqualTo(container->topAnchor(), notesInset)->setActive(true);
    container->bottomAnchor().constraintEqualTo(textView->bottomAnchor(), notesInset)->setActive(true);

    graphics::TextAttributes attributes;
    attributes.font = font;
    double textHeight = quillet::format(attributes, *value->notes)
                            .boundingRect({notesWidth, valueMeasuringHeight},
                                          graphics::DrawingOptions::usesLineFragmentOrigin |
                                              graphics::DrawingOptions::usesFontLeading)
                            .height();
    // Grows with the text up to the cap: a measured height of 100 gives 100 + 24 + 18 = 142, and
    // from 558 on the result stays at 600.
    container->heightAnchor()
        .constraintEqualToConstant(std::min(textHeight + 2 * notesInset + 18, notesMaximumHeight))
        ->setActive(true);

    auto controller = foundation::make<appkit::ViewController>();
    controller->setView(container);
    auto popover = foundation::make<appkit::Popover>();
    popover->setContentViewController(controller);
    // Transient behavior closes the popover when the user interacts with something outside it.
    popover->setBehavior(appkit::PopoverBehavior::transient);
    quillet::showAtBottom(*popover, m_notesButton);
}

} // namespace velloran
