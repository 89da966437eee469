#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>

#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/tag_panels/ModelAdditions.h>

#include <quillet/StringHelpers.h>
#include <quillet/ui/CaseLists.h>
#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/Color.h>

namespace velloran {

namespace {

using Filter = ledgerine::TagValueTableFilter;
using StringConstraint = Filter::StringConstraint;

// The pop-up items of a text criterion.
constexpr long plainSearchItem = 0;
constexpr long regularExpressionItem = 1;

std::vector<Filter::ValueEditionConstraint> editionCases() {
    return {Filter::allValueEditionConstraints.begin(), Filter::allValueEditionConstraints.end()};
}

std::vector<Filter::ValueStateConstraint> stateCases() {
    return {Filter::allValueStateConstraints.begin(), Filter::allValueStateConstraints.end()};
}

void fillMatchPopUp(appkit::PopUpButton& popUp) {
    popUp.removeAllItems();
    popUp.addItem(localized("EditionFileFilterSearchValueTitle"));
    popUp.addItem(localized("EditionFileFilterUseRegexTitle"));
}

void showConstraint(const StringConstraint& constraint, appkit::TextField& field,
                    appkit::PopUpButton& popUp) {
    switch (constraint.kind()) {
    case StringConstraint::Kind::contains:
        field.setStringValue(constraint.text());
        popUp.selectItemAt(plainSearchItem);
        return;
    case StringConstraint::Kind::matches:
        field.setStringValue(constraint.text());
        popUp.selectItemAt(regularExpressionItem);
        return;
    case StringConstraint::Kind::none:
        field.setStringValue({});
        popUp.selectItemAt(plainSearchItem);
        return;
    }
}

StringConstraint readConstraint(const appkit::TextField& field, const appkit::PopUpButton& popUp) {
    auto text = quillet::nonBlank(field.stringValue());
    if (!text) return StringConstraint::none();
    switch (popUp.indexOfSelectedItem()) {
    case regularExpressionItem:
        return StringConstraint::matches(*text);
    case plainSearchItem:
        return StringConstraint::contains(*text);
    default:
        return StringConstraint::none();
    }
}

} // namespace

TagFilterOptionsWindowController::TagFilterOptionsWindowController()
    : appkit::WindowController(defaultNibName) {}

void TagFilterOptionsWindowController::didInit() {
    appkit::WindowController::didInit();
    m_dynamicTouchBar = foundation::make<quillet::DynamicTouchBar>();
}

void TagFilterOptionsWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = TagFilterOptionsWindowController;
    table.add("tagNameTextField", &Self::m_tagNameTextField);
    table.add("tagNameMatchPopUp", &Self::m_tagNameMatchPopUp);
    table.add("tagValueTextField", &Self::m_tagValueTextField);
    table.add("tagValueMatchPopUp", &Self::m_tagValueMatchPopUp);
    table.add("valueEditionSegmentControl", &Self::m_valueEditionSegmentControl);
    table.add("valueStateSegmentControl", &Self::m_valueStateSegmentControl);
}

void TagFilterOptionsWindowController::registerActions(foundation::ActionTable& table) {
    using Self = TagFilterOptionsWindowController;
    table.add("resetFilter:", &Self::resetFilter, &Self::canResetFilter);
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("validateSheet:", &Self::validateSheet, &Self::canValidateSheet);
}

void TagFilterOptionsWindowController::windowDidLoad() {
    appkit::WindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    reloadComponents();
    setTouchBar(nullptr);
}

foundation::Ref<appkit::TouchBar> TagFilterOptionsWindowController::makeTouchBar() {
    return m_dynamicTouchBar->touchBar();
}

void TagFilterOptionsWindowController::setupComponents() {
    fillMatchPopUp(*m_tagNameMatchPopUp);
    fillMatchPopUp(*m_tagValueMatchPopUp);
    quillet::setCaseList<Filter::ValueEditionConstraint>(*m_valueEditionSegmentControl, editionCases(),
                                                         [](auto c) { return localizedTitle(c); });
    quillet::setCaseList<Filter::ValueStateConstraint>(*m_valueStateSegmentControl, stateCases(),
                                                       [](auto c) { return localizedTitle(c); });
}

void TagFilterOptionsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    layout.target = weakSelf();
    layout.applyAction = foundation::Selector("validateSheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*m_dynamicTouchBar, layout);
}

void TagFilterOptionsWindowController::reloadComponents() {
    m_dynamicTouchBar->reloadDisplayedItems();
    showConstraint(m_tagFilter.tagNameConstraint, *m_tagNameTextField, *m_tagNameMatchPopUp);
    showConstraint(m_tagFilter.tagValueConstraint, *m_tagValueTextField, *m_tagValueMatchPopUp);
    quillet::selectCase(*m_valueEditionSegmentControl, editionCases(), m_tagFilter.valueEditionConstraint);
    quillet::selectCase(*m_valueStateSegmentControl, stateCases(), m_tagFilter.valueStateConstraint);
}

void TagFilterOptionsWindowController::saveComponents() {
    m_tagFilter.tagNameConstraint = readConstraint(*m_tagNameTextField, *m_tagNameMatchPopUp);
    m_tagFilter.tagValueConstraint = readConstraint(*m_tagValueTextField, *m_tagValueMatchPopUp);
    m_tagFilter.valueEditionConstraint = quillet::selectedCase(*m_valueEditionSegmentControl, editionCases())
                                             .value_or(Filter::ValueEditionConstraint::ignore);
    m_tagFilter.valueStateConstraint = quillet::selectedCase(*m_valueStateSegmentControl, stateCases())
                                           .value_or(Filter::ValueStateConstraint::ignore);
}

void TagFilterOptionsWindowController::setTagFilter(const ledgerine::TagValueTableFilter& filter) {
    if (filter == m_tagFilter) return;
    m_tagFilter = filter;
    if (isWindowLoaded()) reloadComponents();
}

void TagFilterOptionsWindowController::resetFilter(const foundation::Ref<foundation::Object>&) {
    // The controls may show edits that were never applied, so they are reset even when the filter
    // already is the empty one: the user sees what Reset means.
    m_tagFilter = {};
    if (isWindowLoaded()) reloadComponents();
}

void TagFilterOptionsWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void TagFilterOptionsWindowController::validateSheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    if (!sheet->sheetParent()) return;
    endSheetApplying(sheet.get(), [this] {
        saveComponents();
        return true;
    });
}

} // namespace velloran
