#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>

#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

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

using TableFilter = ledgerine::TagValueTableFilter;
using TableStringConstraint = TableFilter::StringConstraint;

// The pop-up items of a text criterion.
constexpr long plainSearchItem = 0;
constexpr long tableRegularExpressionItem = 1;

std::vector<TableFilter::ValueEditionConstraint> editionCases() {
    return {TableFilter::allValueEditionConstraints.begin(), TableFilter::allValueEditionConstraints.end()};
}

std::vector<TableFilter::ValueStateConstraint> stateCases() {
    return {TableFilter::allValueStateConstraints.begin(), TableFilter::allValueStateConstraints.end()};
}

void fillTableMatchPopUp(appkit::PopUpButton& popUp) {
    popUp.removeAllItems();
    popUp.addItem(localized("EditionFileFilterSearchValueTitle"));
    popUp.addItem(localized("EditionFileFilterUseRegexTitle"));
}

void showTableConstraint(const TableStringConstraint& constraint, appkit::TextField& field,
                         appkit::PopUpButton& popUp) {
    switch (constraint.kind()) {
    case TableStringConstraint::Kind::contains:
        field.setStringValue(constraint.text());
        popUp.selectItemAt(plainSearchItem);
        return;
    case TableStringConstraint::Kind::matches:
        field.setStringValue(constraint.text());
        popUp.selectItemAt(tableRegularExpressionItem);
        return;
    case TableStringConstraint::Kind::none:
        field.setStringValue({});
        popUp.selectItemAt(plainSearchItem);
        return;
    }
}

TableStringConstraint readTableConstraint(const appkit::TextField& field, const appkit::PopUpButton& popUp) {
    auto text = quillet::nonBlank(field.stringValue());
    if (!text) return TableStringConstraint::none();
    switch (popUp.indexOfSelectedItem()) {
    case tableRegularExpressionItem:
        return TableStringConstraint::matches(*text);
    case plainSearchItem:
        return TableStringConstraint::contains(*text);
    default:
        return TableStringConstraint::none();
    }
}

} // namespace

TagFilterOptionsWindowController::TagFilterOptionsWindowController()
    : TouchBarWindowController(defaultNibName) {}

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
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    reloadComponents();
    setTouchBar(nullptr);
}

void TagFilterOptionsWindowController::setupComponents() {
    fillTableMatchPopUp(*m_tagNameMatchPopUp);
    fillTableMatchPopUp(*m_tagValueMatchPopUp);
    quillet::setCaseList<TableFilter::ValueEditionConstraint>(*m_valueEditionSegmentControl, editionCases(),
                                                              [](auto c) { return localizedTitle(c); });
    quillet::setCaseList<TableFilter::ValueStateConstraint>(*m_valueStateSegmentControl, stateCases(),
                                                            [](auto c) { return localizedTitle(c); });
}

void TagFilterOptionsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    layout.target = weakSelf();
    layout.applyAction = foundation::Selector("validateSheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

void TagFilterOptionsWindowController::reloadComponents() {
    dynamicTouchBar()->reloadDisplayedItems();
    showTableConstraint(m_tagFilter.tagNameConstraint, *m_tagNameTextField, *m_tagNameMatchPopUp);
    showTableConstraint(m_tagFilter.tagValueConstraint, *m_tagValueTextField, *m_tagValueMatchPopUp);
    quillet::selectCase(*m_valueEditionSegmentControl, editionCases(), m_tagFilter.valueEditionConstraint);
    quillet::selectCase(*m_valueStateSegmentControl, stateCases(), m_tagFilter.valueStateConstraint);
}

void TagFilterOptionsWindowController::saveComponents() {
    m_tagFilter.tagNameConstraint = readTableConstraint(*m_tagNameTextField, *m_tagNameMatchPopUp);
    m_tagFilter.tagValueConstraint = readTableConstraint(*m_tagValueTextField, *m_tagValueMatchPopUp);
    m_tagFilter.valueEditionConstraint = quillet::selectedCase(*m_valueEditionSegmentControl, editionCases())
                                             .value_or(TableFilter::ValueEditionConstraint::ignore);
    m_tagFilter.valueStateConstraint = quillet::selectedCase(*m_valueStateSegmentControl, stateCases())
                                           .value_or(TableFilter::ValueStateConstraint::ignore);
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
