/*
 * Shows a set of files in a grid and lets presets be applied to the selected ones. m_allFiles
 * keeps the whole set, while m_fileList holds what passes the filter, in sorted order, and the
 * grid reads its items from that list by index. A new filter or sort therefore goes through
 * showFiles, which refills the list before reloading the grid. Selection runs both ways between
 * grid and list, with m_syncingSelection stopping one side's update from echoing back. Preset
 * edits are queued as an EditionTask on the editors selected at that moment.
 */
#include "host/FileListWindow.h"

#include "host/SheetParentWindow.h"
#include "host/WindowSizeMemory.h"

#include <VelloranForPhotos/edit_actions/presets/PresetPopUpMenu.h>
#include <VelloranForPhotos/files/FileCollectionView.h>
#include <VelloranForPhotos/files/FileCollectionViewItem.h>
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/files/QuickLookWindowController.h>
#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/presets/PresetItem.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/ui/ControlHelpers.h>

#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/TextField.h>
#include <appkit/View.h>

#include <foundation/NotificationCenter.h>

namespace host {

using foundation::make;
using foundation::Ref;
using velloran::FileCollectionViewItem;

namespace {

constexpr double gridWidth = 880;
constexpr double gridHeight = 660;
constexpr double listMargin = 12;
constexpr double presetsWidth = 180;

// The grid has a single section, so list index 3 becomes the path {0, 3}.
std::set<appkit::IndexPath> pathsOf(const foundation::IndexSet& indexes) {
    std::set<appkit::IndexPath> paths;
    for (auto index : indexes)
        paths.insert({0, static_cast<int>(index)});
    return paths;
}

} // namespace

FileListWindowController::FileListWindowController(std::vector<Ref<ledgerine::TagEditor>> editors) {
    for (const auto& editor : editors)
        m_allFiles.push_back(velloran::MetadataFile::make(editor));
}

void FileListWindowController::registerActions(foundation::ActionTable& table) {
    // canApplyPreset is registered beside applyPreset as its check, so the action depends on there
    // being a selection.
    table.add("quickLook:", &FileListWindowController::quickLook);
    table.add("applyPreset:", &FileListWindowController::applyPreset,
              &FileListWindowController::canApplyPreset);
}

void FileListWindowController::didInit() {
    appkit::WindowController::didInit();
    auto self = selfRef();
    // The list comes first: the observer below is tied to this one object, and Quick Look later
    // shares it.
    m_fileList = make<velloran::MetadataFileList>();
    m_listObserver = foundation::NotificationCenter::defaultCenter().addObserver(
        velloran::MetadataFileList::didChangeFilesNotification, m_fileList, nullptr,
        [weak = weakSelf<FileListWindowController>()](const foundation::Notification&) {
            if (auto controller = weak.lock()) controller->listDidChange();
        });

    const graphics::Rect frame(0, 0, gridWidth, gridHeight + barHeight);
    auto content = make<appkit::View>(frame);

    // The starting width is 860. The insets of 10 leave 840, room for four items of 200 with gaps
    // of 10 between them (830).
    m_collectionView = make<velloran::FileCollectionView>(graphics::Rect(0, 0, gridWidth - 20, 0));
    m_collectionView->setIdentifier("files");
    m_collectionView->registerItemFactory(FileCollectionViewItem::defaultIdentifier(), [] {
        return Ref<appkit::CollectionViewItem>(
            make<FileCollectionViewItem>(FileCollectionViewItem::defaultIdentifier()));
    });
    auto layout = m_collectionView->collectionViewLayout();
    layout->setItemSize({200, 200});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({10, 10, 10, 10});
    // The controller is both data source and delegate: the grid asks it for counts and items and
    // reports selection changes to it.
    m_collectionView->setDataSource(self);
    m_collectionView->setDelegate(self);
    m_collectionView->setSelectable(true);
    m_collectionView->setAllowsMultipleSelection(true);
    auto scroll = make<appkit::ScrollView>(graphics::Rect(0, 0, gridWidth, gridHeight));
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(m_collectionView);
    scroll->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
    content->addSubview(scroll);

    m_countField = appkit::TextField::labelWithString("");
    m_countField->setIdentifier("fileCount");
    // The field runs from 12 to 676 and the presets start at 880 - 12 - 180 = 688, which leaves
    // one margin between them.
    m_countField->setFrame(
        {listMargin, gridHeight + (barHeight - 18) / 2, gridWidth - 3 * listMargin - presetsWidth, 18});
    // It narrows as the window does, leaving the presets their room.
    m_countField->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::minYMargin);
    content->addSubview(m_countField);

    // A pull-down: its first item is its title, the presets follow.
    m_presetsButton =
        make<appkit::PopUpButton>(graphics::Rect(gridWidth - listMargin - presetsWidth,
                                                 gridHeight + (barHeight - 26) / 2, presetsWidth, 26),
                                  true);
    m_presetsButton->setIdentifier("presets");
    m_presetsButton->setAutoresizingMask(appkit::autoresizing::minXMargin | appkit::autoresizing::minYMargin);
    m_presetMenu = make<velloran::PresetPopUpMenu>();
    m_presetMenu->setTopItems(std::vector{quillet::menuItem("Apply Preset", -1)});
    m_presetMenu->setApplyPresetTarget(self);
    m_presetMenu->setApplyPresetAction(foundation::Selector("applyPreset:"));
    // With no preset there is nothing to pull down: the button says so by being disabled.
    m_presetMenu->setReloadCompletion([weak = weakSelf<FileListWindowController>()] {
        auto controller = weak.lock();
        if (controller && controller->m_presetsButton)
            controller->m_presetsButton->setEnabled(!controller->m_presetMenu->presetItems().empty());
    });
    // Loaded only after the completion is set, so that the first load also decides whether the
    // button is enabled. The completion holds the controller weakly, as the controller itself owns
    // the menu.
    m_presetMenu->reloadPresetItems();
    m_presetsButton->setMenu(m_presetMenu);
    content->addSubview(m_presetsButton);

    auto window = make<appkit::Window>(frame, appkit::windowStyle::standard);
    window->setTitle("Files");
    window->setContentView(content);
    window->setMinSize({420, 300});
    window->setDelegate(self);
    rememberWindowSize(window, "FileList");
    setWindow(window);
    // Comes last because it uses the list, the grid and the count field made above.
    showFiles();
}

void FileListWindowController::deinit() {
    // Ends the observation begun in didInit before the base class tears down.
    foundation::NotificationCenter::defaultCenter().removeObserver(m_listObserver);
    appkit::WindowController::deinit();
}

// The filter is stored, so a later change of sort still applies it; applyFileSort does the same
// for the sort.
void FileListWindowController::applyFileFilter(const velloran::MetadataFileFilter& filter) {
    m_filter = filter;
    showFiles();
}

void FileListWindowController::applyFileSort(const velloran::MetadataFileSort& sort) {
    m_sort = sort;
    showFiles();
}

// Starts from m_allFiles each time, so files hidden by an earlier filter can come back. The order
// matters: the list is filled, then sorted, and only then does the grid reload, because grid
// positions are indexes into the sorted list. The selection moves to the first file, if there is
// one. With no sort set, the files keep the order the editors were given in.
void FileListWindowController::showFiles() {
    velloran::MetadataFileList::Files shown;
    velloran::MetadataFileFilter::Matcher matcher(m_filter);
    for (const auto& file : m_allFiles)
        if (matcher.filter(*file)) shown.push_back(file);
    m_fileList->setFiles(shown);
    if (m_sort) m_fileList->sortFiles(*m_sort);
    m_collectionView->reloadData();
    if (!m_fileList->files().empty()) m_fileList->selectFirstFile();
    updateCount();
}

void FileListWindowController::updateCount() {
    const auto shown = m_fileList->files().size();
    // The total is added only when the filter hides something: 12 of 12 reads "12 files", 1 of 12
    // reads "1 file of 12", and none reads "0 files of 12".
    std::string text = std::to_string(shown) + (shown == 1 ? " file" : " files");
    if (shown != m_allFiles.size()) text += " of " + std::to_string(m_allFiles.size());
    m_countField->setStringValue(text);
}

void FileListWindowController::quickLook(const Ref<foundation::Object>&) {
    // Made on first use and then kept. It works on the same list as the grid, so its steps through
    // the files reach listDidChange.
    if (!m_quickLook) m_quickLook = make<velloran::QuickLookWindowController>(m_fileList);
    m_quickLook->toggleQuicklook();
}

bool FileListWindowController::canApplyPreset() const {
    return !m_fileList->isFileSelectionEmpty();
}

void FileListWindowController::applyPreset(const Ref<foundation::Object>& sender) {
    // A sender that is not a menu item, or an item with no preset behind its tag, ends in a null
    // preset and nothing is queued. The selection is checked again here, since the method can also
    // be called without the menu's check.
    auto item = foundation::dynamicCast<appkit::MenuItem>(sender);
    auto preset = item ? m_presetMenu->presetItem(item->tag()) : nullptr;
    if (!preset || !canApplyPreset()) return;
    // The editors and entries are captured when the preset is chosen, so selecting other files
    // before the task runs does not change what it edits.
    ledgerine::EditionTask::queue([editors = m_fileList->selectedEditors(), entries = preset->entries()] {
        ledgerine::applyPresetEntries(editors, entries);
    });
}

int FileListWindowController::numberOfItemsInSection(appkit::CollectionView&, int) {
    return static_cast<int>(m_fileList->files().size());
}

Ref<appkit::CollectionViewItem>
FileListWindowController::itemForRepresentedObjectAt(appkit::CollectionView& view,
                                                     const appkit::IndexPath& path) {
    // The identifier must be the one registered in didInit, or the grid has no factory for the
    // item.
    auto item = view.makeItem(FileCollectionViewItem::defaultIdentifier(), path);
    const auto files = m_fileList->files();
    // The path's item is an index into the same list that numberOfItemsInSection counts, so the
    // list must not change length without a reloadData.
    item->setRepresentedObject(
        FileCollectionViewItem::representing(files.at(static_cast<std::size_t>(path.item))));
    return item;
}

void FileListWindowController::didSelectItemsAt(appkit::CollectionView&, const std::set<appkit::IndexPath>&) {
    gridSelectionDidChange();
}

void FileListWindowController::didDeselectItemsAt(appkit::CollectionView&,
                                                  const std::set<appkit::IndexPath>&) {
    gridSelectionDidChange();
}

void FileListWindowController::gridSelectionDidChange() {
    // True while listDidChange is setting the grid's selection: the list already has it and must
    // not be written again.
    if (m_syncingSelection) return;
    // While this is set, a list change posted from inside setSelection is ignored by
    // listDidChange.
    m_syncingSelection = true;
    m_fileList->setSelection(m_collectionView->selectionIndexes());
    m_syncingSelection = false;
}

void FileListWindowController::listDidChange() {
    // Quick Look steps through the list; the grid shows where it is.
    if (m_syncingSelection) return;
    m_syncingSelection = true;
    // The grid is touched only when it differs from the list, so a notice that leaves the
    // selection alone costs nothing.
    if (m_collectionView->selectionIndexes() != m_fileList->selection())
        m_collectionView->setSelectionIndexPaths(pathsOf(m_fileList->selection()));
    m_syncingSelection = false;
}

bool FileListWindowController::windowShouldClose(appkit::Window& window) {
    // Attached sheets and Quick Look are put away first, since the close is then always allowed.
    endAttachedSheets(window);
    if (m_quickLook) m_quickLook->disableQuickLook();
    return true;
}

} // namespace host
