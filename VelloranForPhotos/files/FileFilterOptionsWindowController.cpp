/*
 * Carries a MetadataFileFilter into the controls of a sheet and back. Once the window has loaded,
 * the pop-ups and segmented controls get their cases and then show the stored filter;
 * setFileFilter() and resetFilter() replace that filter and redraw. The way back runs from
 * validateSheet() alone, which hands endSheetApplying() a closure that reads the controls.
 * reloadComponents() and reloadFileFilter() mirror one another over the same six constraints, so a
 * new constraint needs a line in both, and a segmented one also needs its cases filled in
 * setupComponents().
 */
#include <VelloranForPhotos/files/FileFilterOptionsWindowController.h>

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

using Filter = MetadataFileFilter;

// Filling, showing and reading a control all pass this same list in this same order, so a segment
// stands for the same case in all three.
template <FileFilterChoice Constraint> std::vector<Constraint> casesOf() {
    auto cases = allCases<Constraint>();
    return {cases.begin(), cases.end()};
}

template <FileFilterChoice Constraint> void fillChoice(appkit::SegmentedControl& control) {
    quillet::setCaseList<Constraint>(control, casesOf<Constraint>(),
                                     [](auto c) { return localizedTitle(c); });
}

template <FileFilterChoice Constraint> void showChoice(appkit::SegmentedControl& control, Constraint value) {
    quillet::selectCase(control, casesOf<Constraint>(), value);
}

// A control with no selected case reads as ignore, so that constraint does not filter by accident.
// Every enumeration used here therefore needs a case of that name.
template <FileFilterChoice Constraint> Constraint readChoice(const appkit::SegmentedControl& control) {
    return quillet::selectedCase(control, casesOf<Constraint>()).value_or(Constraint::ignore);
}

} // namespace

FileFilterOptionsWindowController::FileFilterOptionsWindowController()
    : TouchBarWindowController(defaultNibName) {}

void FileFilterOptionsWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = FileFilterOptionsWindowController;
    table.add("filenameTextField", &Self::m_filenameTextField);
    table.add("filenameMatchPopUp", &Self::m_filenameMatchPopUp);
    table.add("fileEditionSegmentControl", &Self::m_fileEditionSegmentControl);
    table.add("fileMediaSegmentControl", &Self::m_fileMediaSegmentControl);
    table.add("tagValueTextField", &Self::m_tagValueTextField);
    table.add("tagValueMatchPopUp", &Self::m_tagValueMatchPopUp);
    table.add("gpsEditionSegmentControl", &Self::m_gpsEditionSegmentControl);
    table.add("gpsValueSegmentControl", &Self::m_gpsValueSegmentControl);
}

// The selector text must stay equal to the one setupTouchBar() gives as its apply action, or the
// touch bar button would no longer reach validateSheet().
void FileFilterOptionsWindowController::registerActions(foundation::ActionTable& table) {
    using Self = FileFilterOptionsWindowController;
    table.add("resetFilter:", &Self::resetFilter, &Self::canResetFilter);
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("validateSheet:", &Self::validateSheet, &Self::canValidateSheet);
}

// The order matters: reloadComponents() selects cases that setupComponents() has to put into the
// controls first, and it reloads the touch bar that setupTouchBar() has to fill first.
void FileFilterOptionsWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    reloadComponents();
    setTouchBar(nullptr);
}

void FileFilterOptionsWindowController::setupComponents() {
    fillStringConstraintPopUp(*m_filenameMatchPopUp);
    fillStringConstraintPopUp(*m_tagValueMatchPopUp);
    fillChoice<Filter::FileEditionConstraint>(*m_fileEditionSegmentControl);
    fillChoice<Filter::FileMediaConstraint>(*m_fileMediaSegmentControl);
    fillChoice<Filter::GpsEditionConstraint>(*m_gpsEditionSegmentControl);
    fillChoice<Filter::GpsValueConstraint>(*m_gpsValueSegmentControl);
}

void FileFilterOptionsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    // The target is a weak reference, so the touch bar items, which belong to this controller's
    // own touch bar, do not keep the controller alive.
    layout.target = weakSelf();
    layout.applyAction = foundation::Selector("validateSheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

void FileFilterOptionsWindowController::reloadComponents() {
    dynamicTouchBar()->reloadDisplayedItems();
    showStringConstraint(m_fileFilter.filenameConstraint, *m_filenameTextField, *m_filenameMatchPopUp);
    showStringConstraint(m_fileFilter.tagValueConstraint, *m_tagValueTextField, *m_tagValueMatchPopUp);
    showChoice(*m_fileEditionSegmentControl, m_fileFilter.fileEditionConstraint);
    showChoice(*m_fileMediaSegmentControl, m_fileFilter.fileMediaConstraint);
    showChoice(*m_gpsEditionSegmentControl, m_fileFilter.gpsEditionConstraint);
    showChoice(*m_gpsValueSegmentControl, m_fileFilter.gpsValueConstraint);
}

// Overwrites all six constraints from the controls, whatever the filter held before. Both text
// constraints need two controls each, the text and its match kind, and must be read with the same
// pair that showed them.
void FileFilterOptionsWindowController::reloadFileFilter() {
    m_fileFilter.filenameConstraint = readStringConstraint(*m_filenameTextField, *m_filenameMatchPopUp);
    m_fileFilter.tagValueConstraint = readStringConstraint(*m_tagValueTextField, *m_tagValueMatchPopUp);
    m_fileFilter.fileEditionConstraint =
        readChoice<Filter::FileEditionConstraint>(*m_fileEditionSegmentControl);
    m_fileFilter.fileMediaConstraint = readChoice<Filter::FileMediaConstraint>(*m_fileMediaSegmentControl);
    m_fileFilter.gpsEditionConstraint = readChoice<Filter::GpsEditionConstraint>(*m_gpsEditionSegmentControl);
    m_fileFilter.gpsValueConstraint = readChoice<Filter::GpsValueConstraint>(*m_gpsValueSegmentControl);
}

void FileFilterOptionsWindowController::setFileFilter(const MetadataFileFilter& filter) {
    if (filter == m_fileFilter) return;
    m_fileFilter = filter;
    // Before loading, the outlets are not connected and must not be touched. Storing the filter is
    // enough then, because windowDidLoad() shows it later.
    if (isWindowLoaded()) reloadComponents();
}

void FileFilterOptionsWindowController::resetFilter(const foundation::Ref<foundation::Object>&) {
    if (m_fileFilter == MetadataFileFilter{}) return;
    m_fileFilter = {};
    if (isWindowLoaded()) reloadComponents();
}

void FileFilterOptionsWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    // The controls are not read, so text typed or segments picked since the last redraw do not
    // reach the filter.
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void FileFilterOptionsWindowController::validateSheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // A window that is not attached to a parent as a sheet has nothing to end, so the filter stays
    // as it is too.
    if (!sheet->sheetParent()) return;
    // Reading happens inside the closure and not before the call, which leaves the moment to
    // endSheetApplying(). The closure reports true in every case, as reading the controls has no
    // outcome that would refuse the sheet.
    endSheetApplying(sheet.get(), [this] {
        reloadFileFilter();
        return true;
    });
}

} // namespace velloran
