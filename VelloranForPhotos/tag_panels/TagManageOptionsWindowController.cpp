/*
 * Edits the tag set of one domain in a sheet with two tables: the tags that can be added, listed
 * by a background search, and the entries the set holds now. The sheet keeps no copy of the set.
 * Its edits go to the shared manager, are followed by commit(), and come back through the
 * manager's notification, which reloads both tables. The entry table reads the manager again for
 * its rows, while the tag table reads the engine's last published result. Code that changes the
 * rows therefore sets the selection after the commit.
 */
#include <VelloranForPhotos/tag_panels/TagManageOptionsWindowController.h>

#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/kit/StoreNoticeAlert.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>

#include <ledgerine/tagsets/TagSetFile.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/MainThread.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TableHelpers.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/SavePanel.h>
#include <appkit/SearchField.h>
#include <appkit/TableCell.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

#include <foundation/Error.h>
#include <foundation/URL.h>

#include <graphics/Color.h>
#include <graphics/Font.h>

#include <tagwright/TagItem.h>

namespace velloran {

namespace {

using ledgerine::TagSet;

// An entry is either a section or a tag name, so the name is read without a test once the section
// is ruled out. A tag the catalogue does not know still gets a row: a raw name of "Abc" shows as
// "- UNKNOWN(Abc)", and the user can select and delete it.
std::string entryTitle(const TagSet::FlatEntry& entry) {
    if (auto* section = entry.sectionValue()) return section->localizedName();
    auto* name = entry.tagNameValue();
    if (auto* item = tagwright::TagItem::item(*name)) return "- " + item->displayName();
    return "- UNKNOWN(" + name->rawValue() + ")";
}

} // namespace

// The two drag types tell acceptDrop() what a drop means: rows of this one are tags to insert,
// rows of the other are entries to move. Each is built once, on first use, so that registering,
// writing and reading use the same value.
const appkit::PasteboardType& TagManageOptionsWindowController::availableTagTableViewRowPBType() {
    static const auto type = privateRowDragType("private.availableTagTableViewRow");
    return type;
}

const appkit::PasteboardType& TagManageOptionsWindowController::displayedEntryTableViewRowPBType() {
    static const auto type = privateRowDragType("private.displayedEntryTableViewRow");
    return type;
}

void TagManageOptionsWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = TagManageOptionsWindowController;
    table.add("displayedEntriesTableView", &Self::m_displayedEntriesTableView);
    table.add("availableTagsTableView", &Self::m_availableTagsTableView);
    table.add("tagsSearchField", &Self::m_tagsSearchField);
    table.add("sectionTextField", &Self::m_sectionTextField);
    table.add("insertTagsButton", &Self::m_insertTagsButton);
    table.add("insertSectionButton", &Self::m_insertSectionButton);
    table.add("deleteEntriesButton", &Self::m_deleteEntriesButton);
}

void TagManageOptionsWindowController::registerActions(foundation::ActionTable& table) {
    using Self = TagManageOptionsWindowController;
    table.add("insertSelectedTags:", &Self::insertSelectedTags, &Self::canInsertSelectedTags);
    table.add("insertNewSection:", &Self::insertNewSection, &Self::canInsertSection);
    table.add("deleteSelectedEntries:", &Self::deleteSelectedEntries, &Self::canDeleteSelectedEntries);
    table.add("moveUpSelectedEntry:", &Self::moveUpSelectedEntry, &Self::canEditTagSetEntries);
    table.add("moveDownSelectedEntry:", &Self::moveDownSelectedEntry, &Self::canEditTagSetEntries);
    table.add("restoreTagSet:", &Self::restoreTagSet, &Self::canRestoreTagSet);
    table.add("searchTagName:", &Self::searchTagName, Validation::alwaysOff);
    table.add("importTagSetFile:", &Self::importTagSetFile, &Self::canImportTagSetFile);
    table.add("exportTagSetFile:", &Self::exportTagSetFile, &Self::canExportTagSetFile);
    table.add("closeSheet:", &Self::closeSheet, &Self::canCloseSheet);
    table.add("changeSectionValue:", &Self::changeSectionValue, &Self::canChangeSectionValue);
    table.add("deleteBackward:", &Self::deleteBackward, Validation::alwaysOff);
}

// The engine is made before the window is loaded, because the tables' data source and
// setupComponents() use it without a test. Until its first result is published it lists no tags.
void TagManageOptionsWindowController::didInit() {
    TouchBarWindowController::didInit();
    m_searchEngine = foundation::make<TagItemSearchEngine>();
}

void TagManageOptionsWindowController::deinit() {
    // The member is tested directly, since tagSetDidEditEntriesSubscriber() would create a
    // subscriber just to stop it. There is none when the window was never loaded and nobody asked
    // for it.
    if (m_tagSetDidEditEntriesSubscriber) m_tagSetDidEditEntriesSubscriber->stop();
    TouchBarWindowController::deinit();
}

// Makes the subscriber on first use, bound to the edit notification of the shared manager. It is
// only configured here; windowDidLoad() starts it and deinit() stops it.
const foundation::Ref<quillet::NoteSubscriber>&
TagManageOptionsWindowController::tagSetDidEditEntriesSubscriber() {
    if (!m_tagSetDidEditEntriesSubscriber) {
        m_tagSetDidEditEntriesSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_tagSetDidEditEntriesSubscriber->setName(ledgerine::TagSetManager::didEditSetsNotification);
        m_tagSetDidEditEntriesSubscriber->setObject(ledgerine::TagSetManager::shared());
    }
    return m_tagSetDidEditEntriesSubscriber;
}

void TagManageOptionsWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    // Started once the tables are set up, because the handler calls reloadTables(), which uses the
    // outlets without asking whether the window is loaded.
    tagSetDidEditEntriesSubscriber()->start<TagManageOptionsWindowController>(
        selfRef<TagManageOptionsWindowController>(),
        [](TagManageOptionsWindowController& self, const foundation::Notification&) { self.reloadTables(); });
    reloadButtons();
    setTouchBar(nullptr);
    // The manager sets an unreadable store aside only when it next writes; done now, the sheet can say where
    // it went as it opens. One that cannot be moved stays, and no commit writes over it.
    try {
        manager().setAsideStoreThatFailedToLoad(m_selectedDomain);
    } catch (const foundation::Error&) {
    }
    showStoreNotice(*this, ledgerine::StoreNotices::Store::tagSets);
}

void TagManageOptionsWindowController::setupComponents() {
    m_availableTagsTableView->sizeToFit();
    m_availableTagsTableView->registerForDraggedTypes({availableTagTableViewRowPBType()});
    m_displayedEntriesTableView->sizeToFit();
    // The entry table takes both types: tags dragged in from the other table and its own rows
    // being reordered.
    m_displayedEntriesTableView->registerForDraggedTypes(
        {availableTagTableViewRowPBType(), displayedEntryTableViewRowPBType()});
    m_displayedEntriesTableView->reloadData();

    foundation::Weak<TagManageOptionsWindowController> weak = weakSelf<TagManageOptionsWindowController>();
    // The callbacks are registered before the first search, since a request reports its state
    // change at once. They hold the sheet weakly: the sheet owns the engine, and a strong
    // reference in a stored callback would keep both alive for good.
    m_searchEngine->registerOnStateChange([weak] {
        if (auto self = weak.lock()) self->reloadButtons();
    });
    m_searchEngine->registerOnTagItemChange([weak] {
        if (auto self = weak.lock()) {
            // The table is reloaded in this callback and not in the one above, because the engine
            // reports its state before it stores the new result; a reload there would still show
            // the old tags.
            self->m_availableTagsTableView->reloadData();
            self->reloadButtons();
        }
    });
    // The first request is not skipped although its text is empty, because the engine has no
    // earlier text to compare it with. It fills the tag table when its result is published.
    m_searchEngine->reloadTagItems({});
}

void TagManageOptionsWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    quillet::DynamicButtonSettings close;
    close.title = localized("EditorPanelCloseTouchButton");
    close.target = weakSelf();
    close.action = foundation::Selector("closeSheet:");
    close.width = 160;
    close.bezelColor = graphics::Color::controlAccentColor();
    foundation::Weak<TagManageOptionsWindowController> weak = weakSelf<TagManageOptionsWindowController>();
    // The button stays enabled as long as the sheet exists; closing needs no selection and no
    // text.
    set.addItem(close, [weak](appkit::Button& button) { button.setEnabled(weak.lock() != nullptr); });
    dynamicTouchBar()->reloadDisplayedItems();
}

// Engine callbacks, selection changes and typing all lead here, and the buttons can be used only
// once the window is loaded. Each button follows the same test that validates its action, so the
// two cannot disagree.
void TagManageOptionsWindowController::reloadButtons() {
    if (!isWindowLoaded()) return;
    m_insertTagsButton->setEnabled(canInsertSelectedTags());
    m_insertSectionButton->setEnabled(canInsertSection());
    m_deleteEntriesButton->setEnabled(canDeleteSelectedEntries());
}

// The window must be loaded: setTagSetDomain() tests for it, and the subscription that also calls
// this starts in windowDidLoad().
void TagManageOptionsWindowController::reloadTables() {
    m_displayedEntriesTableView->reloadData();
    m_availableTagsTableView->reloadData();
    reloadButtons();
}

void TagManageOptionsWindowController::setTagSetDomain(Domain domain) {
    // Reads and edits pass this domain to the manager each time, so changing it and reloading is
    // enough to switch sets. The tag search does not depend on it and is not repeated.
    m_selectedDomain = domain;
    if (isWindowLoaded()) reloadTables();
}

ledgerine::TagSetManager& TagManageOptionsWindowController::manager() const {
    return *ledgerine::TagSetManager::shared();
}

// The set is returned by value: a change made to the result does not reach the manager. Edits have
// to go through the manager's own methods.
ledgerine::TagSet TagManageOptionsWindowController::tagSet() const {
    return manager().tagSet(m_selectedDomain);
}

void TagManageOptionsWindowController::commit() {
    // The manager logs a failed write; the sheet keeps showing what the manager holds.
    try {
        manager().commitTagSet(m_selectedDomain);
    } catch (const foundation::Error&) {
    }
}

bool TagManageOptionsWindowController::canInsertSelectedTags() const {
    return isWindowLoaded() && m_availableTagsTableView->numberOfSelectedRows() > 0;
}

bool TagManageOptionsWindowController::canInsertSection() const {
    return isWindowLoaded() && quillet::nonBlank(m_sectionTextField->stringValue()).has_value();
}

bool TagManageOptionsWindowController::canDeleteSelectedEntries() const {
    return isWindowLoaded() && m_displayedEntriesTableView->numberOfSelectedRows() > 0;
}

// New entries go in at the first selected row, or at the top when none is selected. With rows 3
// and 5 selected the index is 3.
std::size_t TagManageOptionsWindowController::insertionIndex() const {
    return m_displayedEntriesTableView->selectedRowIndexes().first().value_or(0);
}

void TagManageOptionsWindowController::insertSelectedTags(const foundation::Ref<foundation::Object>&) {
    if (!canInsertSelectedTags()) return;
    std::vector<TagSet::FlatEntry> entries;
    // The selected rows index the engine's current result, not the whole catalogue, so after a
    // search row 0 is the first match.
    for (auto* item : quillet::at(m_searchEngine->tagItems(), m_availableTagsTableView->selectedRowIndexes()))
        entries.push_back(TagSet::FlatEntry::tagName(item->name()));
    // With no entries to add the manager is left alone and nothing is written.
    if (entries.empty()) return;
    manager().insertEntries(m_selectedDomain, entries, insertionIndex());
    commit();
}

void TagManageOptionsWindowController::insertNewSection(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto name = quillet::nonBlank(m_sectionTextField->stringValue());
    if (!name) return;
    m_sectionTextField->setStringValue({});
    manager().insertEntries(m_selectedDomain, {TagSet::FlatEntry::section(ledgerine::TagSection(*name))},
                            insertionIndex());
    commit();
    // The emptied field makes canInsertSection() false, and this brings the button into line.
    reloadButtons();
}

void TagManageOptionsWindowController::deleteSelectedEntries(const foundation::Ref<foundation::Object>&) {
    if (!canDeleteSelectedEntries()) return;
    // The manager's answer is kept until after the commit, because the selection is dropped only
    // when something was removed. For example, deleting rows 2 and 3 of six entries puts the
    // former rows 4 and 5 in their place, and those would otherwise stay selected.
    bool removed =
        manager().removeEntries(m_selectedDomain, m_displayedEntriesTableView->selectedRowIndexes());
    commit();
    // The reload keeps the old indexes, which now name the entries that moved up into their place: a
    // second Delete must not remove what the user never selected.
    if (removed) m_displayedEntriesTableView->deselectAll();
    reloadButtons();
}

void TagManageOptionsWindowController::moveUpSelectedEntry(const foundation::Ref<foundation::Object>&) {
    // A move needs a selected row just as a delete does; without this test the first index of an
    // empty selection would be dereferenced below.
    if (!canDeleteSelectedEntries()) return;
    // Only the first selected row moves, and its index is copied out before the move and the
    // reload can change the selection.
    auto row = *m_displayedEntriesTableView->selectedRowIndexes().first();
    manager().moveEntryUp(m_selectedDomain, row);
    commit();
    // The selection follows the entry, so repeated moves carry the same one along: row 4 becomes
    // 3, and row 0 stays 0 instead of going below the table.
    quillet::selectOnlyRow(*m_displayedEntriesTableView, row == 0 ? 0 : static_cast<int>(row) - 1);
}

void TagManageOptionsWindowController::moveDownSelectedEntry(const foundation::Ref<foundation::Object>&) {
    if (!canDeleteSelectedEntries()) return;
    auto row = *m_displayedEntriesTableView->selectedRowIndexes().first();
    manager().moveEntryDown(m_selectedDomain, row);
    commit();
    // The last entry has nowhere to go, so the selection stops at the end. With five entries, row
    // 2 becomes 3, while row 4 gives 5, which is not below the count, and the selection falls back
    // to 4.
    auto count = tagSet().count();
    quillet::selectOnlyRow(*m_displayedEntriesTableView,
                           static_cast<int>(row + 1 < count ? row + 1 : count - 1));
}

void TagManageOptionsWindowController::restoreTagSet(const foundation::Ref<foundation::Object>&) {
    try {
        manager().resetTagSet(m_selectedDomain);
    } catch (const foundation::Error&) {
    }
    commit();
}

void TagManageOptionsWindowController::searchTagName(const foundation::Ref<foundation::Object>&) {
    // No filter is passed, so the engine ignores a text equal to the last one searched. The result
    // arrives later through the callback set in setupComponents().
    if (isWindowLoaded()) m_searchEngine->reloadTagItems(m_tagsSearchField->stringValue());
}

void TagManageOptionsWindowController::closeSheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // The sheet ends with the OK response in every case: edits were committed as they were made,
    // so closing has nothing left to save or to undo.
    if (auto parent = sheet->sheetParent()) parent->endSheet(sheet, appkit::modalResponseOK);
}

void TagManageOptionsWindowController::changeSectionValue(const foundation::Ref<foundation::Object>&) {
    reloadButtons();
}

// Reached from keyDown(), which has the key events interpreted as editing commands. The focus test
// limits it to the entry table: with the focus in the tag table, Delete leaves the set alone.
void TagManageOptionsWindowController::deleteBackward(const foundation::Ref<foundation::Object>& sender) {
    if (!isWindowLoaded()) return;
    if (window()->firstResponder() == m_displayedEntriesTableView.get()) deleteSelectedEntries(sender);
}

void TagManageOptionsWindowController::keyDown(const appkit::Event& event) {
    interpretKeyEvents({event});
}

// The sheet is the data source of both tables and tells them apart by address. A table that is
// neither gets no rows.
int TagManageOptionsWindowController::numberOfRows(appkit::TableView& table) {
    if (&table == m_availableTagsTableView.ifConnected().get())
        return static_cast<int>(m_searchEngine->tagItems().size());
    if (&table == m_displayedEntriesTableView.ifConnected().get()) return static_cast<int>(tagSet().count());
    return 0;
}

std::any TagManageOptionsWindowController::objectValueFor(appkit::TableView& table,
                                                          const foundation::Ref<appkit::TableColumn>&,
                                                          int row) {
    if (&table == m_availableTagsTableView.ifConnected().get()) {
        // A row outside the current result gives an empty value. The prefix matches the one
        // entryTitle() puts before tags, so a tag looks the same in both tables.
        if (auto item = quillet::safe(m_searchEngine->tagItems(), row))
            return std::string("- ") + (*item)->displayName();
        return {};
    }
    if (&table == m_displayedEntriesTableView.ifConnected().get()) {
        if (auto entry = quillet::safe(tagSet().entries, row)) return entryTitle(*entry);
    }
    return {};
}

void TagManageOptionsWindowController::setObjectValue(appkit::TableView& table, const std::any& value,
                                                      const foundation::Ref<appkit::TableColumn>&, int row) {
    // The pointer form of any_cast gives null for a value that is not a string, where the other
    // form would throw. A negative row is turned away as well, since the conversion to an unsigned
    // index below would make it a huge number.
    auto* text = std::any_cast<std::string>(&value);
    if (&table != m_displayedEntriesTableView.ifConnected().get() || !text || row < 0) return;
    // A blank name would leave a header nobody can see or click: the section keeps its name.
    if (!quillet::nonBlank(*text)) return;
    manager().renameSection(m_selectedDomain, static_cast<std::size_t>(row), *text);
    commit();
}

void TagManageOptionsWindowController::tableViewSelectionDidChange(
    const foundation::Notification& notification) {
    auto* object = notification.object.get();
    // Both tables matter: the insert button depends on the selection in the tag table, the delete
    // button on the one in the entry table.
    if (object == m_availableTagsTableView.ifConnected().get() ||
        object == m_displayedEntriesTableView.ifConnected().get())
        reloadButtons();
}

// Only section headers can be renamed; a tag's title comes from the catalogue or its raw name.
// Editing is limited to the first column, but a column the table does not list is let through to
// the section test.
bool TagManageOptionsWindowController::shouldEdit(appkit::TableView& table,
                                                  const foundation::Ref<appkit::TableColumn>& column,
                                                  int row) {
    if (&table != m_displayedEntriesTableView.ifConnected().get()) return false;
    const auto& columns = table.tableColumns();
    auto position = std::find(columns.begin(), columns.end(), column);
    if (position != columns.end() && position != columns.begin()) return false;
    auto entry = quillet::safe(tagSet().entries, row);
    return entry && entry->isSection();
}

void TagManageOptionsWindowController::willDisplayCell(appkit::TableView& table,
                                                       const foundation::Ref<appkit::TableCell>& cell,
                                                       const foundation::Ref<appkit::TableColumn>&, int row) {
    auto text = foundation::dynamicCast<appkit::TableTextFieldCell>(cell);
    if (&table != m_displayedEntriesTableView.ifConnected().get() || !text) return;
    auto entry = quillet::safe(tagSet().entries, row);
    if (!entry) return;
    // The font is set for tags too, not just for sections: a table cell is reused from row to row,
    // and a tag drawn after a section would otherwise keep the bold font.
    text->setFont(entry->isSection() ? graphics::Font::boldSystemFont(13) : graphics::Font::systemFont(13));
}

bool TagManageOptionsWindowController::writeRowsWith(appkit::TableView& table,
                                                     const foundation::IndexSet& rows,
                                                     appkit::Pasteboard& pasteboard) {
    if (&table == m_availableTagsTableView.ifConnected().get())
        return writePrivateRowDrag(pasteboard, rows, availableTagTableViewRowPBType());
    if (&table == m_displayedEntriesTableView.ifConnected().get())
        return writePrivateRowDrag(pasteboard, rows, displayedEntryTableViewRowPBType());
    return false;
}

appkit::DragOperation
TagManageOptionsWindowController::validateDrop(appkit::TableView& table, appkit::DraggingInfo&, int,
                                               appkit::TableViewDropOperation operation) {
    // Entries can be dropped only between rows, never onto one, and only in the entry table. The
    // same operation is answered for both kinds of drag, though tags dragged in stay in their own
    // table.
    if (&table == m_displayedEntriesTableView.ifConnected().get() &&
        operation == appkit::TableViewDropOperation::above)
        return appkit::DragOperation::move;
    return appkit::DragOperation::none;
}

bool TagManageOptionsWindowController::acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info,
                                                  int row, appkit::TableViewDropOperation operation) {
    if (&table != m_displayedEntriesTableView.ifConnected().get() ||
        operation != appkit::TableViewDropOperation::above || row < 0)
        return false;
    // Counted before the edit: the count limits the drop position and is also the length of the
    // list that dragged entry rows refer to.
    auto count = tagSet().count();
    // A drop below the last row means the end of the set, so the position may equal the count but
    // not pass it: with six entries, 6 is kept and 9 becomes 6. Negative rows were refused above,
    // before this conversion.
    auto destination = std::min(static_cast<std::size_t>(row), count);
    // Tags from the other table are tried first. Their rows refer to the search result as it is at
    // the moment of the drop.
    if (auto rows = readPrivateRowDrag(info, availableTagTableViewRowPBType(), *m_availableTagsTableView,
                                       m_searchEngine->tagItems().size())) {
        std::vector<TagSet::FlatEntry> entries;
        for (auto* item : quillet::at(m_searchEngine->tagItems(), *rows))
            entries.push_back(TagSet::FlatEntry::tagName(item->name()));
        // When the manager inserts nothing the drop is refused, with no write and no change of
        // selection.
        if (!manager().insertEntries(m_selectedDomain, entries, destination)) return false;
        commit();
        // The first of the inserted entries now stands at the drop position.
        quillet::selectOnlyRow(*m_displayedEntriesTableView, static_cast<int>(destination));
        return true;
    }
    if (auto rows = readPrivateRowDrag(info, displayedEntryTableViewRowPBType(), table, count)) {
        manager().moveEntries(m_selectedDomain, *rows, destination);
        commit();
        // One row is selected, also after moving several: the one before the gap when the drag came
        // from above it, the drop row otherwise.
        bool fromAbove = rows->first().value_or(0) < destination;
        // Taking a row out above the gap shifts the gap up by one. Row 1 dropped at gap 4 ends in
        // row 3, while row 5 dropped at gap 2 ends in row 2. Subtracting is possible only because
        // a drag from above implies a destination of at least 1.
        quillet::selectOnlyRow(*m_displayedEntriesTableView,
                               static_cast<int>(fromAbove ? destination - 1 : destination));
        return true;
    }
    return false;
}

void TagManageOptionsWindowController::controlTextDidChange(appkit::TextField&) {
    reloadButtons();
}

void TagManageOptionsWindowController::importTagSetFile(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto panel = appkit::OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({std::begin(ledgerine::TagSetFile::importExtensions),
                                std::end(ledgerine::TagSetFile::importExtensions)});
    foundation::Weak<TagManageOptionsWindowController> weak = weakSelf<TagManageOptionsWindowController>();
    // The handler keeps the panel to read its URL, but holds the sheet weakly, so a sheet that has
    // gone away by the time the user answers is left out.
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (!self || response != appkit::modalResponseOK || !url) return;
        // The manager hands over the current set and takes the returned one. A failed import
        // returns the set it was given, so the entries stay as they were.
        self->manager().updateTagSet(self->m_selectedDomain, [&](const TagSet& current) {
            return self->importTagSetFromURL(current, *url);
        });
        self->commit();
    });
}

// Returns the set read from the file, which replaces the current one and is not merged with it.
// Errors are shown here and do not reach the manager, which is in the middle of an update when
// this is called.
ledgerine::TagSet TagManageOptionsWindowController::importTagSetFromURL(const ledgerine::TagSet& current,
                                                                        const foundation::URL& url) {
    try {
        return ledgerine::TagSetFile::from(url).tagSet;
    } catch (const foundation::Error& error) {
        if (isWindowLoaded()) {
            auto sheet = window();
            // The block captures by reference, which works because the call is synchronous: the
            // error and the window are still there while it runs. It puts the alert together on
            // the main thread, where interface work belongs.
            quillet::safeSyncInMain([&] {
                showTagSetFileError(error, sheet,
                                    {"TagSetImportDidFailMessageText", "TagSetImportDidFailInformativeText",
                                     "TagSetImportDidFailOKButton"});
            });
        }
        return current;
    }
}

void TagManageOptionsWindowController::exportTagSetFile(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto panel = appkit::SavePanel::savePanel();
    panel->setNameFieldStringValue(localized("TagSetDefaultExportFilename"));
    panel->setAllowedFileTypes({std::string(ledgerine::TagSetFile::fileExtension)});
    foundation::Weak<TagManageOptionsWindowController> weak = weakSelf<TagManageOptionsWindowController>();
    // Nothing is exported on Cancel, without a chosen URL, or when the sheet no longer exists.
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (self && response == appkit::modalResponseOK && url) self->exportTagSetToURL(*url);
    });
}

void TagManageOptionsWindowController::exportTagSetToURL(const foundation::URL& url) {
    // Nothing is removed first: the export writes beside the target and renames over it, so a failed
    // export keeps the old file, and a folder (or what a link points to) is never deleted.
    try {
        // Writes the set the manager holds at this moment, which includes edits whose commit
        // failed.
        tagSet().exportTo(url);
    } catch (const foundation::Error& error) {
        // The alert needs a window to attach to; without one the failure is not shown.
        if (!isWindowLoaded()) return;
        auto sheet = window();
        quillet::safeSyncInMain([&] {
            showTagSetFileError(error, sheet,
                                {"TagSetExportDidFailMessageText", "TagSetExportDidFailInformativeText",
                                 "TagSetExportDidFailOKButton"});
        });
    }
}

// Shared by import and export, which differ only in the keys of their localized texts. The error's
// own description is passed as an argument to the informative text. The alert has a single button
// and no handler, so dismissing it has no further effect on the set.
void TagManageOptionsWindowController::showTagSetFileError(const foundation::Error& error,
                                                           const foundation::Ref<appkit::Window>& window,
                                                           const AlertKeys& keys) {
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized(keys.messageText));
    alert->setInformativeText(localized(keys.informativeText, {error.description()}));
    alert->addButton(localized(keys.okButton));
    alert->beginSheetModal(window);
}

} // namespace velloran
