/*
 * Runs the folder settings sheet by copying two settings between members and controls. The host's
 * setters fill the members, reloadComponents() writes them to the controls, and applying reads the
 * controls back through updateSettingsFromComponents(). The members therefore hold the last
 * accepted values while the user edits, and cancelling needs no undo. Setters may be called before
 * the window is loaded; windowDidLoad() then shows what they stored.
 */
#include <VelloranForPhotos/files/FolderSettingsWindowController.h>

#include <VelloranForPhotos/kit/SheetSupport.h>

#include <quillet/ui/ControlHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/TokenField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>

#include <foundation/Joined.h>

namespace velloran {

namespace {

constexpr char pathSeparator = ',';

// No filter shows as an empty field, and several paths as one text, such as "a,b".
std::string joinedPaths(const std::optional<tagwright::TagFilePathFilter>& filter) {
    return filter ? foundation::joined(filter->paths, std::string_view(&pathSeparator, 1)) : std::string();
}

// Every separator splits, nothing is trimmed: an empty text is one empty path.
std::vector<std::string> splitPaths(const std::string& text) {
    // For "a,,b" the pieces are "a", an empty path and "b": the separators are found at 1 and 2,
    // and the last search finds none and takes the rest.
    std::vector<std::string> paths;
    std::size_t start = 0;
    for (;;) {
        auto next = text.find(pathSeparator, start);
        paths.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (next == std::string::npos) return paths;
        start = next + 1;
    }
}

} // namespace

FolderSettingsWindowController::FolderSettingsWindowController() : TouchBarWindowController(defaultNibName) {}

void FolderSettingsWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = FolderSettingsWindowController;
    table.add("containerView", &Self::m_containerView);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("applyButton", &Self::m_applyButton);
    table.add("recurseSearchButton", &Self::m_recurseSearchButton);
    table.add("filePathsField", &Self::m_filePathsField);
}

void FolderSettingsWindowController::registerActions(foundation::ActionTable& table) {
    using Self = FolderSettingsWindowController;
    // Each action is paired with the method that tells whether it is available.
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
}

void FolderSettingsWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    // The touch bar's items are added first, because reloadComponents() ends by reloading the
    // displayed ones.
    setupTouchBar();
    reloadComponents();
    setTouchBar(nullptr);
}

void FolderSettingsWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    // A weak reference, so that the touch bar's items do not keep the controller alive.
    layout.target = weakSelf();
    // Must match the name given in registerActions().
    layout.applyAction = foundation::Selector("applySheet:");
    layout.buttonWidth = 160;
    layout.applyBezelColor = graphics::Color::controlAccentColor();
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

void FolderSettingsWindowController::reloadComponents() {
    // The outlets are connected only once the window is loaded.
    if (!isWindowLoaded()) return;
    quillet::setOnIf(*m_recurseSearchButton, m_recurseSubfolders);
    m_filePathsField->setStringValue(joinedPaths(m_filePathFilter));
    dynamicTouchBar()->reloadDisplayedItems();
}

// Both controls must be read before reloadComponents(), which overwrites them from the members.
void FolderSettingsWindowController::updateSettingsFromComponents() {
    m_recurseSubfolders = m_recurseSearchButton->isOn();
    // The filter is set from here on, even if the host had passed none.
    m_filePathFilter = tagwright::TagFilePathFilter{splitPaths(m_filePathsField->stringValue())};
    reloadComponents();
}

// A new value rewrites both controls from the members, so edits not yet applied in either of them
// are replaced.
void FolderSettingsWindowController::setRecurseSubfolders(bool recurse) {
    if (recurse == m_recurseSubfolders) return;
    m_recurseSubfolders = recurse;
    if (isWindowLoaded()) reloadComponents();
}

void FolderSettingsWindowController::setFilePathFilter(
    const std::optional<tagwright::TagFilePathFilter>& filter) {
    if (filter == m_filePathFilter) return;
    m_filePathFilter = filter;
    if (isWindowLoaded()) reloadComponents();
}

void FolderSettingsWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void FolderSettingsWindowController::applySheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // A window that is not attached as a sheet has nothing to end, and the settings stay as they
    // are.
    if (!sheet->sheetParent()) return;
    endSheetApplying(sheet.get(), [this] {
        updateSettingsFromComponents();
        // Any text in the field is accepted, so applying is not refused here.
        return true;
    });
}

} // namespace velloran
