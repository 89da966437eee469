/*
 * Drives the preset manager window from loading to closing. Commands come in as actions from the
 * menus, toolbar and touch bar, or as calls through PresetManagerInterfaceController; they act on
 * the shared manager's selection or on a given item, change the manager's groups or presets and
 * then save them. The manager and its groups post change notes, which lead back to
 * reloadComponents for the subtitle, placeholder and bars. Groups, presets and selection live in
 * the manager alone, while the window keeps its views, its subscribers and the one edit sheet that
 * may be open. The dynamic toolbar made in didInit must exist before windowDidLoad sets the window
 * up.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetManagerWindowController.h>

#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditPropertyWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditableProperty.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditionsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetGroupsViewController.h>
#include <VelloranForPhotos/kit/SheetHelpers.h>
#include <VelloranForPhotos/kit/StoreNoticeAlert.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/presets/PresetFile.h>
#include <ledgerine/presets/PresetManager.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/MainThread.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/ui/DynamicToolbar.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/OutlineView.h>
#include <appkit/SavePanel.h>
#include <appkit/SplitView.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>

#include <foundation/ActionTable.h>
#include <foundation/Error.h>
#include <foundation/Fatal.h>
#include <foundation/URL.h>

#include <algorithm>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::EquatableObject;
using ledgerine::PresetGroup;
using ledgerine::PresetItem;
using ledgerine::PresetManager;

PresetManager& presetManager() {
    return *PresetManager::shared();
}

// Null when nothing is selected. The result is a Ref of its own, so it stays valid when a command
// goes on to change the selection.
Ref<EquatableObject> firstSelected() {
    const auto& selected = presetManager().selectedItems();
    return selected.empty() ? nullptr : selected.front();
}

// Collects the index of each match rather than stopping at the first: for a list {a, b, a} and the
// item a it gives {0, 2}. An item that is not in the list gives an empty set, which callers test
// before they remove anything.
template <class T>
foundation::IndexSet positionsOf(const std::vector<Ref<T>>& list, const Ref<foundation::Object>& item) {
    foundation::IndexSet positions;
    for (std::size_t n = 0; n < list.size(); ++n)
        if (list[n] == item) positions.insert(n);
    return positions;
}

} // namespace

// The strings must match the outlet names in the interface file, so a rename has to be made in
// both places.
void PresetManagerWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetManagerWindowController;
    table.add("toolbarItemCreateMenu", &Self::m_toolbarItemCreateMenu);
    table.add("toolbarItemFileMenu", &Self::m_toolbarItemFileMenu);
    table.add("placeholderView", &Self::m_placeholderView);
    table.add("mainLeftContainerView", &Self::m_mainLeftContainerView);
    table.add("mainRightContainerView", &Self::m_mainRightContainerView);
    table.add("splitView", &Self::m_splitView);
}

// Pairs each action with the check that tells whether it can run now. The toolbar and touch bar
// items name their actions by these same strings, so a changed name must change there too.
void PresetManagerWindowController::registerActions(foundation::ActionTable& table) {
    using Self = PresetManagerWindowController;
    table.add("createGroup:", &Self::createGroup, &Self::canCreateGroup);
    table.add("createPreset:", &Self::createPreset, &Self::canCreatePreset);
    table.add("duplicateItem:", &Self::duplicateItem, &Self::canDuplicateItem);
    table.add("deleteItem:", &Self::deleteItem, &Self::canDeleteItem);
    table.add("importPresets:", &Self::importPresets, &Self::canImportPresets);
    table.add("exportPresets:", &Self::exportPresets, &Self::canExportPresets);
    table.add("pasteMultipleTags:", &Self::pasteMultipleTags, &Self::canPasteMultipleTags);
}

// The first call makes the controller and later calls return the same one. The static holds a
// reference, so the controller outlives the closing of its window.
const Ref<PresetManagerWindowController>& PresetManagerWindowController::shared() {
    static const Ref<PresetManagerWindowController> controller =
        foundation::make<PresetManagerWindowController>();
    return controller;
}

// The toolbar is made here, not at window load, because setupWindow hands it to the window and
// setupToolbar fills it without checking for null.
void PresetManagerWindowController::didInit() {
    TouchBarWindowController::didInit();
    m_dynamicToolbar = foundation::make<quillet::DynamicToolbar>();
}

// Tests the members instead of calling the getters, which would make a subscriber just to stop it.
// The termination subscriber is stopped here as well, since stopObservations leaves it running.
void PresetManagerWindowController::deinit() {
    if (m_managerDidChangeGroupsSubscriber) m_managerDidChangeGroupsSubscriber->stop();
    if (m_groupDidChangePresetsSubscriber) m_groupDidChangePresetsSubscriber->stop();
    if (m_applicationWillTerminateSubscriber) m_applicationWillTerminateSubscriber->stop();
    TouchBarWindowController::deinit();
}

// Made on first use and then kept, so the pane whose view setupWindow places is the same one later
// callers get. It receives this window as its controller.
const Ref<PresetGroupsViewController>& PresetManagerWindowController::groupsViewController() {
    if (!m_groupsViewController)
        m_groupsViewController =
            foundation::make<PresetGroupsViewController>(selfRef<PresetManagerWindowController>());
    return m_groupsViewController;
}

const Ref<PresetEditionsViewController>& PresetManagerWindowController::editionsViewController() {
    if (!m_editionsViewController)
        m_editionsViewController =
            foundation::make<PresetEditionsViewController>(selfRef<PresetManagerWindowController>());
    return m_editionsViewController;
}

// Bound to the shared manager as the sender, so only that manager's changes to its list of groups
// are heard.
const Ref<quillet::NoteSubscriber>& PresetManagerWindowController::managerDidChangeGroupsSubscriber() {
    if (!m_managerDidChangeGroupsSubscriber) {
        m_managerDidChangeGroupsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_managerDidChangeGroupsSubscriber->setName(PresetManager::didChangeGroupsNotification);
        m_managerDidChangeGroupsSubscriber->setObject(PresetManager::shared());
    }
    return m_managerDidChangeGroupsSubscriber;
}

// Unlike the manager's subscriber, this one names no sender. Groups come and go while the window
// is open, and a new one is heard without subscribing again.
const Ref<quillet::NoteSubscriber>& PresetManagerWindowController::groupDidChangePresetsSubscriber() {
    if (!m_groupDidChangePresetsSubscriber) {
        m_groupDidChangePresetsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_groupDidChangePresetsSubscriber->setName(ledgerine::PresetGroup::didChangePresetsNotification);
    }
    return m_groupDidChangePresetsSubscriber;
}

void PresetManagerWindowController::startObservations() {
    using Self = PresetManagerWindowController;
    // Both notes lead to the same full reload. The window reaches the callbacks as their argument,
    // so the lambdas capture nothing.
    managerDidChangeGroupsSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const foundation::Notification&) { self.reloadComponents(); });
    groupDidChangePresetsSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const foundation::Notification&) { self.reloadComponents(); });
}

// Ends only the two subscriptions that refresh the window. The one for the end of the application
// goes on, so unsaved presets still get their last try.
void PresetManagerWindowController::stopObservations() {
    managerDidChangeGroupsSubscriber()->stop();
    groupDidChangePresetsSubscriber()->stop();
}

// The order matters: the window and both bars are filled before the observers start, and
// reloadComponents comes after them because it refreshes the items they added. The call is needed
// here since no change note has to arrive for the first count and placeholder to be right.
void PresetManagerWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupWindow();
    setupToolbar();
    setupTouchBar();
    startObservations();
    // Changes whose save failed are tried once more before the program ends.
    m_applicationWillTerminateSubscriber = foundation::make<quillet::NoteSubscriber>();
    m_applicationWillTerminateSubscriber->setName(appkit::Application::willTerminateNotification);
    using Self = PresetManagerWindowController;
    m_applicationWillTerminateSubscriber->start<Self>(
        selfRef<Self>(), [](Self&, const foundation::Notification&) { presetManager().saveIfNeeded(); });
    reloadComponents();
    setTouchBar(nullptr);
    // A store set aside at its load is told once, when the window first shows the empty list.
    showStoreNotice(*this, ledgerine::StoreNotices::Store::presets);
}

void PresetManagerWindowController::setupWindow() {
    // The steps below reach into views that exist only once the interface file has been loaded.
    if (!isWindowLoaded()) return;
    auto shown = window();
    shown->setToolbar(m_dynamicToolbar->toolbar());
    if (auto toolbar = m_dynamicToolbar->toolbar()) {
        // The items are fixed by setupToolbar, so the user can neither rearrange them nor have an
        // arrangement stored.
        toolbar->setAutosavesConfiguration(false);
        toolbar->setAllowsUserCustomization(false);
    }
    shown->setTitleVisibility(appkit::TitleVisibility::visible);
    shown->setTitlebarAppearsTransparent(false);
    shown->setToolbarStyle(appkit::ToolbarStyle::unified);
    shown->setTitlebarSeparatorStyle(appkit::TitlebarSeparatorStyle::line);
    shown->setTitle(localized("PresetManagerWindowTitle"));
    // windowWillClose is reached through this delegate; without it, closing the window would not
    // retry a failed save.
    shown->setDelegate(selfRef());
    // The outline keeps the width the interface file gives it; the entries take the rest.
    if (const auto& split = m_splitView.ifConnected())
        split->setPosition(m_mainLeftContainerView.get()->frame().minX() + groupsPaneWidth, 0);
    // These first calls to the getters create the two panes. Each pane's view fills its container.
    quillet::setFilledSubview(*m_mainLeftContainerView.get(), groupsViewController()->view());
    quillet::setFilledSubview(*m_mainRightContainerView.get(), editionsViewController()->view());
    const auto& outline = groupsViewController()->outlineView();
    // With several rows selected, deleting and exporting work on the whole selection, while
    // duplicating, pasting and editing take its first item.
    outline->setAllowsMultipleSelection(true);
    // Keyboard input goes to the outline as soon as the window opens.
    shown->makeFirstResponder(outline);
}

// Items with a menu stay enabled, as their entries have checks of their own. Delete and Paste
// carry a closure that asks the same check as their action, so the button and the command agree.
void PresetManagerWindowController::setupToolbar() {
    auto& set = m_dynamicToolbar->addItemSet([] { return true; });
    set.addItem({.title = localized("PresetManagerWindowToolbarCreate"), .symbolName = "plus"},
                m_toolbarItemCreateMenu.get(), [](appkit::ToolbarItem& item) { item.setEnabled(true); });
    // The window owns the toolbar and the toolbar keeps these closures, so a strong reference here
    // would form a cycle that keeps the window alive.
    foundation::Weak<PresetManagerWindowController> weak = weakSelf<PresetManagerWindowController>();
    set.addItem({.title = localized("PresetManagerWindowToolbarDelete"),
                 .symbolName = "minus",
                 .target = weakSelf(),
                 .action = "deleteItem:"},
                [weak](appkit::ToolbarItem& item) {
                    auto self = weak.lock();
                    // A window that is already gone counts as a disabled item.
                    item.setEnabled(self && self->canDeleteItem());
                });
    set.addItem(appkit::toolbarFlexibleSpaceItemIdentifier);
    set.addItem({.title = localized("PresetManagerWindowToolbarPaste"),
                 .symbolName = "doc.on.clipboard",
                 .target = weakSelf(),
                 .action = "pasteMultipleTags:"},
                [weak](appkit::ToolbarItem& item) {
                    auto self = weak.lock();
                    item.setEnabled(self && self->canPasteMultipleTags());
                });
    set.addItem({.title = localized("PresetManagerWindowToolbarFiles"), .symbolName = "doc.badge.ellipsis"},
                m_toolbarItemFileMenu.get(), [](appkit::ToolbarItem& item) { item.setEnabled(true); });
}

// Offers only the two commands that are always possible, so its items need no closure to enable or
// disable them.
void PresetManagerWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem({.symbolName = "folder.badge.plus", .target = weakSelf(), .action = "createGroup:"});
    set.addItem({.symbolName = "bolt", .target = weakSelf(), .action = "createPreset:"});
}

// Rebuilds everything that depends on the number of groups and presets. It reads the manager
// afresh each time, so extra calls do no harm, and a call before the window is loaded does
// nothing.
void PresetManagerWindowController::reloadComponents() {
    if (!isWindowLoaded()) return;
    // Adds up the presets of all groups: groups with 2, 0 and 3 presets give a subtitle for 5.
    long long count = 0;
    for (const auto& group : presetManager().groups())
        count += static_cast<long long>(group->presets().size());
    auto shown = window();
    shown->setSubtitle(localized("PresetManagerPresetCount", {count}));
    // Decided by groups, not presets: one empty group gives a count of 0 and still shows the split
    // view.
    const bool hasGroups = !presetManager().groups().empty();
    // A window that is not on screen yet gets a duration of 0, so it opens in its final state; a
    // visible one takes 0.3.
    quillet::setWithAnimation(*m_placeholderView.get(), shown->isVisible() ? placeholderAnimationDuration : 0,
                              hasGroups);
    // The placeholder draws no background of its own: the panes' texts would show through it.
    if (const auto& split = m_splitView.ifConnected()) split->setHidden(!hasGroups);
    m_dynamicToolbar->reloadDisplayedItems();
    dynamicTouchBar()->reloadDisplayedItems();
}

// Called after each change made here. It catches foundation::Error, so a failed write does not
// break off the command that called it. Only a file that is too large brings up an alert; other
// errors stay silent, as the presets are still marked unsaved and a later try may succeed.
void PresetManagerWindowController::save() {
    // A failure keeps the presets marked unsaved; closing the window or ending the program tries again.
    try {
        presetManager().save();
    } catch (const foundation::Error& error) {
        // The change the store could not read back is undone: the user must learn why it went.
        if (error.code() == foundation::Error::Code::fileTooLarge)
            showPresetFileError({"PresetManagerSaveDidFailMessageText",
                                 "PresetManagerSaveDidFailInformativeText",
                                 "PresetManagerSaveDidFailOKButton"},
                                error);
    }
}

// MARK: Groups and presets

void PresetManagerWindowController::performCreatePresetGroup() {
    // An index equal to the number of groups means the end: with 3 groups, the new one goes in at
    // 3.
    presetManager().insertGroups({foundation::make<PresetGroup>(std::string(), std::string())},
                                 presetManager().groups().size());
    save();
}

void PresetManagerWindowController::performCreatePresetItem(const Ref<foundation::Object>& item) {
    // Settles on the target group in two steps: the item itself if it is a group, otherwise the
    // group that holds it if it is a preset. With nothing selected the group stays null and the
    // preset gets a new group below.
    auto group = foundation::dynamicCast<PresetGroup>(item);
    if (!group) {
        if (auto preset = foundation::dynamicCast<PresetItem>(item))
            group = presetManager().groupHolding(preset);
    }
    auto preset = foundation::make<PresetItem>(std::string(), std::string());
    // A group that is no longer the manager's would hide the new preset; it then gets a group of its own.
    if (group && std::find(presetManager().groups().begin(), presetManager().groups().end(), group) !=
                     presetManager().groups().end())
        group->insertPresets({preset}, group->presets().size());
    else
        presetManager().insertGroups({foundation::make<PresetGroup>(std::string(), std::string(),
                                                                    std::vector<Ref<PresetItem>>{preset})},
                                     presetManager().groups().size());
    // Selected only after the insertion, when the preset already belongs to one of the manager's
    // groups.
    presetManager().setSelectedItems({preset});
    save();
}

// A copy takes the index of its original and so lands just before it: duplicating B in [A, B]
// gives [A, copy of B, B]. A group that the manager does not hold has no index, and its copy goes
// to the front.
void PresetManagerWindowController::performDuplicatePresetItem(const Ref<foundation::Object>& item) {
    if (auto group = foundation::dynamicCast<PresetGroup>(item)) {
        const auto positions = positionsOf(presetManager().groups(), group);
        presetManager().insertGroups({foundation::make<PresetGroup>(group)}, positions.first().value_or(0));
    } else if (auto preset = foundation::dynamicCast<PresetItem>(item)) {
        // Looks through all groups for the preset, because the item does not say where it belongs.
        // Inserting changes only the holder's presets, so the loop over the groups stays valid. A
        // preset found in no group adds nothing.
        for (const auto& holder : presetManager().groups())
            if (auto first = positionsOf(holder->presets(), preset).first())
                holder->insertPresets({foundation::make<PresetItem>(preset)}, *first);
    }
    save();
}

// An item that is no longer in the manager is left alone: its positions are empty, nothing is
// removed, and only the save runs.
void PresetManagerWindowController::performDeletePresetItem(const Ref<foundation::Object>& item) {
    if (foundation::dynamicCast<PresetGroup>(item)) {
        const auto positions = positionsOf(presetManager().groups(), item);
        if (!positions.isEmpty()) presetManager().removeGroups(positions);
    } else if (foundation::dynamicCast<PresetItem>(item)) {
        // A copy of the list: removing changes the groups' presets, never the list of groups.
        const auto groups = presetManager().groups();
        for (const auto& group : groups) {
            const auto positions = positionsOf(group->presets(), item);
            if (!positions.isEmpty()) group->removePresets(positions);
        }
    }
    save();
}

// MARK: Sheets

void PresetManagerWindowController::beginEditSheet(const Ref<appkit::WindowController>& sheet) {
    // Holding the sheet does two jobs: it keeps the controller alive while the sheet is open, and
    // it makes canEditPresetProperty and canEditPresetEntry answer false, so a second sheet cannot
    // open over the first.
    m_editWindowController = sheet;
    foundation::Weak<PresetManagerWindowController> weak = weakSelf<PresetManagerWindowController>();
    beginSheet(*this, sheet, [weak](appkit::ModalResponse response) {
        // The sheet may end after the window controller is gone, hence the weak reference.
        auto self = weak.lock();
        if (!self) return;
        // Only OK saves. The reference is dropped for every response, since otherwise no further
        // sheet could open.
        if (response == appkit::modalResponseOK) self->save();
        self->m_editWindowController = nullptr;
    });
}

void PresetManagerWindowController::editPresetProperty(const PresetEditableProperty& property) {
    // The item may be a group or a preset, as both have properties to edit.
    auto item = firstSelected();
    if (!canEditPresetProperty() || !item || !isWindowLoaded()) return;
    auto sheet = foundation::dynamicCast<PresetEditPropertyWindowController>(
        property.makeEditPropertyWindowController());
    // Not every property has to yield a sheet of this type; one that does not leaves the window as
    // it was, with no sheet recorded.
    if (!sheet) return;
    // The sheet is loaded before it gets its item, and it has the item before it is shown.
    quillet::forceLoadIfNeeded(*sheet);
    sheet->setItem(item);
    beginEditSheet(sheet);
}

// Entries belong to presets, so a group as the first selected item answers false, as does an empty
// selection or an open sheet.
bool PresetManagerWindowController::canEditPresetEntry() const {
    return !m_editWindowController && foundation::dynamicCast<PresetItem>(firstSelected()) != nullptr;
}

void PresetManagerWindowController::editPresetEntry(std::optional<long long> row) {
    if (!canEditPresetEntry() || !isWindowLoaded()) return;
    auto preset = foundation::dynamicCast<PresetItem>(firstSelected());
    // No row becomes -1, which is no valid index, so the lookup finds no entry and the wizard
    // starts as one for a new entry. With row 2 of a preset with 4 entries, the wizard starts from
    // the third entry's own kind.
    const auto entry = quillet::safe(preset->entries(), row.value_or(-1));
    auto wizard = (entry ? PresetEditableProperty::entry(*entry)
                         : PresetEditableProperty(PresetEditableProperty::editionEntry))
                      .makeEditEditionWindowController();
    quillet::forceLoadIfNeeded(*wizard);
    // The cache takes the row as it was given, not the -1 used for the lookup, so a new entry is
    // still marked by having no row.
    wizard->setCache(PresetEditionCache(preset, row));
    wizard->setPresetManagerWindowController(
        Ref<PresetManagerInterfaceController>(selfRef<PresetManagerWindowController>()));
    beginEditSheet(wizard);
}

// MARK: Actions

bool PresetManagerWindowController::canDuplicateItem() const {
    return !presetManager().selectedItems().empty();
}

bool PresetManagerWindowController::canDeleteItem() const {
    return !presetManager().selectedItems().empty();
}

bool PresetManagerWindowController::canExportPresets() const {
    return !presetManager().selectedItems().empty();
}

bool PresetManagerWindowController::canPasteMultipleTags() const {
    // Pasting needs a target as well as content: the first selected item must be a preset, and the
    // tag pasteboard must hold something.
    return foundation::dynamicCast<PresetItem>(firstSelected()) &&
           ledgerine::TagPasteboard::shared().hasItems();
}

void PresetManagerWindowController::createGroup(const Ref<foundation::Object>&) {
    performCreatePresetGroup();
}

void PresetManagerWindowController::createPreset(const Ref<foundation::Object>&) {
    // A null item is allowed here and leads to a new group, so this command works with an empty
    // selection.
    performCreatePresetItem(firstSelected());
}

void PresetManagerWindowController::duplicateItem(const Ref<foundation::Object>&) {
    if (auto item = firstSelected()) performDuplicatePresetItem(item);
}

void PresetManagerWindowController::deleteItem(const Ref<foundation::Object>&) {
    // The selection as it was: each removal drops the removed item from the manager's selection.
    const auto selected = presetManager().selectedItems();
    // Runs from the last selected item to the first, and each step saves on its own. If a group
    // went before one of its presets, that preset is then found in no group and its step removes
    // nothing.
    for (auto item = selected.rbegin(); item != selected.rend(); ++item)
        performDeletePresetItem(*item);
}

void PresetManagerWindowController::pasteMultipleTags(const Ref<foundation::Object>&) {
    auto preset = foundation::dynamicCast<PresetItem>(firstSelected());
    // Tested again although the check exists, because the selection may have changed since the
    // command was enabled.
    if (!preset) return;
    const auto entries = ledgerine::TagPasteboard::shared().presetEntries();
    // Returns before the save, so an empty paste writes nothing.
    if (entries.empty()) return;
    // Appends in the pasteboard's order: 2 entries pasted into a preset with 3 take the places 3
    // and 4.
    preset->insertEntries(entries, preset->entries().size());
    save();
}

void PresetManagerWindowController::importPresets(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto panel = appkit::OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({std::string(ledgerine::PresetFile::fileExtension)});
    foundation::Weak<PresetManagerWindowController> weak = weakSelf<PresetManagerWindowController>();
    // The callback captures the panel because it reads the chosen URL from it, and the window only
    // weakly, since it may be gone when the panel ends. Any response but OK changes nothing.
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (self && response == appkit::modalResponseOK && url) self->importPresets(*url);
    });
}

void PresetManagerWindowController::importPresets(const foundation::URL& url) {
    try {
        // The file is read in full before the manager is touched, so a file that cannot be read
        // leaves the groups as they were. With 4 groups present, a file of 2 fills the places 4
        // and 5.
        auto file = ledgerine::PresetFile::from(url);
        presetManager().insertGroups(file.groups(), presetManager().groups().size());
    } catch (const foundation::Error& error) {
        showPresetFileError({"PresetManagerImportDidFailMessageText",
                             "PresetManagerImportDidFailInformativeText",
                             "PresetManagerImportDidFailOKButton"},
                            error);
        return;
    }
    // Outside the try block, so a failed save is handled by save() and is not reported as a failed
    // import.
    save();
}

void PresetManagerWindowController::exportPresets(const Ref<foundation::Object>&) {
    // An empty selection is refused before the panel opens, so the user is not asked for a name
    // with nothing to write.
    if (presetManager().selectedItems().empty() || !isWindowLoaded()) return;
    auto panel = appkit::SavePanel::savePanel();
    panel->setNameFieldStringValue(localized("PresetManagerDefaultExportFilename"));
    panel->setAllowedFileTypes({std::string(ledgerine::PresetFile::fileExtension)});
    foundation::Weak<PresetManagerWindowController> weak = weakSelf<PresetManagerWindowController>();
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (self && response == appkit::modalResponseOK && url) self->exportPresets(*url);
    });
}

// Reads the selection when the panel has ended, not when it opened, and sorts it into groups and
// single presets.
void PresetManagerWindowController::exportPresets(const foundation::URL& url) {
    std::vector<Ref<PresetGroup>> groups;
    std::vector<Ref<PresetItem>> presets;
    for (const auto& item : presetManager().selectedItems()) {
        if (auto group = foundation::dynamicCast<PresetGroup>(item))
            groups.push_back(group);
        else if (auto preset = foundation::dynamicCast<PresetItem>(item))
            presets.push_back(preset);
    }
    // The file holds groups, so presets selected without any group are wrapped in one new group
    // made just for the export: two presets give one group with both. The manager never gets this
    // group.
    if (groups.empty() && !presets.empty())
        groups.push_back(foundation::make<PresetGroup>(std::string(), std::string(), presets));
    // The selection may have been emptied while the panel was open; then no file is written.
    if (groups.empty()) return;
    // Nothing is removed first: the file is written beside the target and renamed over it, so a failed
    // export keeps what was there, and a folder at the URL is refused rather than deleted.
    try {
        ledgerine::PresetFile(std::nullopt, groups).exportTo(url);
    } catch (const foundation::Error& error) {
        showPresetFileError({"PresetManagerExportDidFailMessageText",
                             "PresetManagerExportDidFailInformativeText",
                             "PresetManagerExportDidFailOKButton"},
                            error);
    }
}

void PresetManagerWindowController::showPresetFileError(const AlertKeys& keys,
                                                        const foundation::Error& error) {
    // The error's own description becomes the detail that fills the informative text.
    showAlert(keys, error.description());
}

void PresetManagerWindowController::showAlert(const AlertKeys& keys, const std::string& detail) {
    // The alert must be built and shown on the main thread, whichever thread met the error. The
    // call waits for its block, so capturing the arguments by reference is sound.
    quillet::safeSyncInMain([&] {
        // The alert is a sheet and needs a window to hang on; without a loaded one the message is
        // dropped.
        if (!isWindowLoaded()) return;
        auto alert = foundation::make<appkit::Alert>();
        alert->setMessageText(localized(keys.messageText));
        alert->setInformativeText(localized(keys.informativeText, {detail}));
        alert->addButton(localized(keys.okButton));
        alert->beginSheetModal(window());
    });
}

// MARK: Saving and validation

void PresetManagerWindowController::windowWillClose(appkit::Window&) {
    // Does its work only if an earlier save failed, as each change was already saved when it was
    // made.
    presetManager().saveIfNeeded();
}

} // namespace velloran
