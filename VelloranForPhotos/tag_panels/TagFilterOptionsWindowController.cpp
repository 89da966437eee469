/*
 * Edits a stored tag value filter through the controls of a sheet. Data runs in two directions:
 * reloadComponents() shows the stored filter in the controls, and saveComponents() reads the
 * controls back into it. Setting or resetting the filter takes the first way, applying takes the
 * second, and cancelling takes neither. The pop-ups and segments must be filled before a filter
 * can be shown in them, so loading the window does that first.
 */
#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>

#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/StringConstraintControls.h>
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

// The same list in the same order titles the segments in setupComponents(), selects one in
// reloadComponents() and reads it back in saveComponents(). A different order in one of them would
// turn a segment into another constraint. stateCases() plays the same part for the state.
std::vector<TableFilter::ValueEditionConstraint> editionCases() {
    return {TableFilter::allValueEditionConstraints.begin(), TableFilter::allValueEditionConstraints.end()};
}

std::vector<TableFilter::ValueStateConstraint> stateCases() {
    return {TableFilter::allValueStateConstraints.begin(), TableFilter::allValueStateConstraints.end()};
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
    // Shows a filter that was set before the window was loaded: setTagFilter() stored it then
    // without touching the controls.
    reloadComponents();
    setTouchBar(nullptr);
}

void TagFilterOptionsWindowController::setupComponents() {
    fillStringConstraintPopUp(*m_tagNameMatchPopUp);
    fillStringConstraintPopUp(*m_tagValueMatchPopUp);
    quillet::setCaseList<TableFilter::ValueEditionConstraint>(*m_valueEditionSegmentControl, editionCases(),
                                                              [](auto c) { return localizedTitle(c); });
    quillet::setCaseList<TableFilter::ValueStateConstraint>(*m_valueStateSegmentControl, stateCases(),
                                                            [](auto c) { return localizedTitle(c); });
}

void TagFilterOptionsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    layout.target = weakSelf();
    // The selector must match the name under which registerActions() lists validateSheet().
    layout.applyAction = foundation::Selector("validateSheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

void TagFilterOptionsWindowController::reloadComponents() {
    dynamicTouchBar()->reloadDisplayedItems();
    showStringConstraint(m_tagFilter.tagNameConstraint, *m_tagNameTextField, *m_tagNameMatchPopUp);
    showStringConstraint(m_tagFilter.tagValueConstraint, *m_tagValueTextField, *m_tagValueMatchPopUp);
    quillet::selectCase(*m_valueEditionSegmentControl, editionCases(), m_tagFilter.valueEditionConstraint);
    quillet::selectCase(*m_valueStateSegmentControl, stateCases(), m_tagFilter.valueStateConstraint);
}

void TagFilterOptionsWindowController::saveComponents() {
    m_tagFilter.tagNameConstraint = readStringConstraint(*m_tagNameTextField, *m_tagNameMatchPopUp);
    m_tagFilter.tagValueConstraint = readStringConstraint(*m_tagValueTextField, *m_tagValueMatchPopUp);
    // With no segment selected there is no case to read, and the constraint becomes ignore.
    m_tagFilter.valueEditionConstraint = quillet::selectedCase(*m_valueEditionSegmentControl, editionCases())
                                             .value_or(TableFilter::ValueEditionConstraint::ignore);
    m_tagFilter.valueStateConstraint = quillet::selectedCase(*m_valueStateSegmentControl, stateCases())
                                           .value_or(TableFilter::ValueStateConstraint::ignore);
}

void TagFilterOptionsWindowController::setTagFilter(const ledgerine::TagValueTableFilter& filter) {
    // Returning here leaves edits that were made but not applied in the controls; a different
    // filter overwrites them.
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

// The controls are not read, so the filter stays as the last set, reset or apply left it.
void TagFilterOptionsWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void TagFilterOptionsWindowController::validateSheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // A window that is not attached as a sheet has nothing to end, and its controls are not saved
    // either.
    if (!sheet->sheetParent()) return;
    // The callback reports success whatever the controls hold: blank texts and unselected segments
    // are not refused here.
    endSheetApplying(sheet.get(), [this] {
        saveComponents();
        return true;
    });
}

} // namespace velloran
