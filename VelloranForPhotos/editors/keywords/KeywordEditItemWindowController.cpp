/*
 * Edits a keyword through working copies: the controls hold the name and the flags, and m_synonyms
 * holds the list the table shows. loadKeywordItemValues fills them from the keyword, the table
 * callbacks and synonym actions change m_synonyms, and saveKeywordItemValues writes everything
 * back from validateEdition. The can methods decide what is enabled, and reloadEditionComponents
 * applies their answers to the buttons and the Touch Bar, so it has to follow whatever changes an
 * answer. The keyword's info notices lead back to the load, except while the sheet itself is
 * writing.
 */
#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>

#include <VelloranForPhotos/editors/keywords/KeywordSynonymTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/keywords/KeywordItem.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/ui/ControlHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowDrag.h>
#include <appkit/TableView.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>

#include <numeric>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::KeywordItem;

} // namespace

const appkit::PasteboardType& KeywordEditItemWindowController::synonymTableViewRowPBType() {
    static const appkit::PasteboardType type = "private.synonymItemTableViewRow";
    return type;
}

void KeywordEditItemWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = KeywordEditItemWindowController;
    table.add("valueTextField", &Self::m_valueTextField);
    table.add("isHeaderButton", &Self::m_isHeaderButton);
    table.add("isPersonButton", &Self::m_isPersonButton);
    table.add("synonymTextField", &Self::m_synonymTextField);
    table.add("synonymAddButton", &Self::m_synonymAddButton);
    table.add("synonymTableView", &Self::m_synonymTableView);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("validateButton", &Self::m_validateButton);
}

// Each action is paired with the method that tells whether it is available. The Touch Bar buttons
// send the same action names, so a name changed here must be changed in setupTouchBarItems too.
void KeywordEditItemWindowController::registerActions(foundation::ActionTable& table) {
    using Self = KeywordEditItemWindowController;
    table.add("cancelEdition:", &Self::cancelEdition, &Self::canCancelEdition);
    table.add("validateEdition:", &Self::validateEdition, &Self::canValidateEdition);
    table.add("addSynonym:", &Self::addSynonym, &Self::canAddSynonym);
    table.add("deleteSynonym:", &Self::deleteSynonym, &Self::canDeleteSynonyms);
}

void KeywordEditItemWindowController::deinit() {
    // The member is tested directly because the accessor would create a subscriber just to stop
    // it.
    if (m_keywordDidChangeInfoSubscriber) m_keywordDidChangeInfoSubscriber->stop();
    TouchBarWindowController::deinit();
}

void KeywordEditItemWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBarItems();
    startObservations();
    // A keyword set before the window was loaded has reached only m_synonyms so far; this second
    // load fills the controls, which are connected by now.
    loadKeywordItemValues();
    reloadEditionComponents();
    setTouchBar(nullptr);
}

void KeywordEditItemWindowController::setupComponents() {
    m_synonymTableView->sizeToFit();
    // The table takes drops only of registered types; without this line the rows could be dragged
    // but not dropped.
    m_synonymTableView->registerForDraggedTypes({synonymTableViewRowPBType()});
}

void KeywordEditItemWindowController::setupTouchBarItems() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    // The closures below outlive this call, so they hold the controller weakly; a strong reference
    // in them would keep it alive.
    foundation::Weak<KeywordEditItemWindowController> weak = weakSelf<KeywordEditItemWindowController>();
    set.addItem(
        {.title = localized("KeywordEditCancelAction"), .target = weakSelf(), .action = "cancelEdition:"},
        [weak](appkit::Button& button) {
            // Once the controller is gone the lock gives null and the button is disabled.
            auto self = weak.lock();
            button.setEnabled(self && self->canCancelEdition());
        });
    set.addItem(
        {.title = localized("KeywordEditSaveAction"), .target = weakSelf(), .action = "validateEdition:"},
        [weak](appkit::Button& button) {
            auto self = weak.lock();
            button.setEnabled(self && self->canValidateEdition());
        });
}

// Made on first use. No object is set on it, so it hears the info notices of every keyword and
// keywordDidChangeInfo has to pick out its own; in return, setKeywordItem can change the keyword
// without restarting the observation.
const Ref<quillet::NoteSubscriber>& KeywordEditItemWindowController::keywordDidChangeInfoSubscriber() {
    if (!m_keywordDidChangeInfoSubscriber) {
        m_keywordDidChangeInfoSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_keywordDidChangeInfoSubscriber->setName(KeywordItem::didChangeInfoNotification);
    }
    return m_keywordDidChangeInfoSubscriber;
}

void KeywordEditItemWindowController::startObservations() {
    using Self = KeywordEditItemWindowController;
    keywordDidChangeInfoSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.keywordDidChangeInfo(note); });
}

void KeywordEditItemWindowController::stopObservations() {
    keywordDidChangeInfoSubscriber()->stop();
}

// May be called before or after the window loads: before, the controls are left alone and
// windowDidLoad fills them later.
void KeywordEditItemWindowController::setKeywordItem(Ref<KeywordItem> item) {
    m_keywordItem = std::move(item);
    loadKeywordItemValues();
    reloadEditionComponents();
}

// Replaces the working copies, so edits not yet saved are lost, as when the keyword changes
// elsewhere. With no keyword the name and the synonyms become empty and both flags go off. Text
// waiting in the synonym entry field is not touched.
void KeywordEditItemWindowController::loadKeywordItemValues() {
    const auto& item = m_keywordItem;
    // Comes before the window test so that synonyms() answers for the new keyword even when no
    // window is loaded.
    m_synonyms = item ? item->synonyms() : std::vector<std::string>{};
    if (!isWindowLoaded()) return;
    m_valueTextField->setStringValue(item ? item->name() : std::string());
    quillet::setOnIf(*m_isHeaderButton, item && item->isHeader());
    quillet::setOnIf(*m_isPersonButton, item && item->isPerson());
    m_synonymTableView->reloadData();
    // The synonyms may be others now, row for row: none stays selected.
    quillet::selectOnlyRows(*m_synonymTableView, {});
}

void KeywordEditItemWindowController::reloadKeywordComponents() {
    loadKeywordItemValues();
    reloadEditionComponents();
}

// Called after typing, a selection change and each change of the synonym list. The delete action
// has no button among the outlets; its availability comes from canDeleteSynonyms in the action
// table.
void KeywordEditItemWindowController::reloadEditionComponents() {
    if (!isWindowLoaded()) return;
    m_cancelButton->setEnabled(canCancelEdition());
    m_validateButton->setEnabled(canValidateEdition());
    m_synonymAddButton->setEnabled(canAddSynonym());
    dynamicTouchBar()->reloadDisplayedItems();
}

void KeywordEditItemWindowController::saveKeywordItemValues() {
    if (!m_keywordItem || !isWindowLoaded()) return;
    // Every field is read before the first is written: each write posts the keyword's info notice, and
    // the fields must not be reloaded from the half-written keyword in between.
    std::string name = m_valueTextField->stringValue();
    const bool isHeader = m_isHeaderButton->isOn();
    const bool isPerson = m_isPersonButton->isOn();
    std::vector<std::string> synonyms = m_synonyms;
    // The flag covers the four writes and is cleared right after them, so it holds back the
    // notices delivered before each setter returns.
    m_isSaving = true;
    m_keywordItem->setName(std::move(name));
    m_keywordItem->setHeader(isHeader);
    m_keywordItem->setPerson(isPerson);
    m_keywordItem->setSynonyms(std::move(synonyms));
    m_isSaving = false;
}

void KeywordEditItemWindowController::keywordDidChangeInfo(const foundation::Notification& note) {
    if (m_isSaving) return;
    // Compared by identity: a notice from another keyword must not overwrite the fields, even if
    // that keyword has the same name.
    if (note.object.get() != m_keywordItem.get()) return;
    loadKeywordItemValues();
}

// MARK: Actions

bool KeywordEditItemWindowController::canValidateEdition() const {
    // The window test comes first because the field is not connected until the window is loaded. A
    // blank name keeps the sheet from being validated.
    return isWindowLoaded() && quillet::nonBlank(m_valueTextField->stringValue()).has_value();
}

bool KeywordEditItemWindowController::canAddSynonym() const {
    return isWindowLoaded() && quillet::nonBlank(m_synonymTextField->stringValue()).has_value();
}

bool KeywordEditItemWindowController::canDeleteSynonyms() const {
    return isWindowLoaded() && m_synonymTableView->numberOfSelectedRows() > 0;
}

void KeywordEditItemWindowController::cancelEdition(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // Nothing has to be undone, since the edits so far are only in the controls and in m_synonyms.
    // A window that is not attached as a sheet stays as it is.
    if (auto parent = sheet->sheetParent()) parent->endSheet(sheet, appkit::modalResponseCancel);
}

void KeywordEditItemWindowController::validateEdition(const Ref<foundation::Object>&) {
    // Tested again here so that a call that did not go through the action table's check cannot
    // save a blank name.
    if (!canValidateEdition()) return;
    auto sheet = window();
    auto parent = sheet->sheetParent();
    // The parent is looked up before anything is written: with no sheet to end, the keyword stays
    // unchanged.
    if (!parent) return;
    // Must come before the save: a synonym still being edited in its cell reaches m_synonyms
    // through setObjectValue only when the editing ends.
    quillet::forceEndEditing(*sheet);
    saveKeywordItemValues();
    parent->endSheet(sheet, appkit::modalResponseOK);
}

void KeywordEditItemWindowController::addSynonym(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto synonym = quillet::nonBlank(m_synonymTextField->stringValue());
    if (!synonym) return;
    // Goes to the end of the list, even when the same synonym is already there.
    m_synonyms.push_back(*synonym);
    m_synonymTableView->reloadData();
    m_synonymTextField->setStringValue({});
    quillet::selectOnlyRows(*m_synonymTableView, {});
    // The entry field has just been emptied by code and not by typing, so the Add button is
    // refreshed here explicitly.
    reloadEditionComponents();
}

void KeywordEditItemWindowController::deleteSynonym(const Ref<foundation::Object>&) {
    if (!canDeleteSynonyms()) return;
    // The selected rows index m_synonyms directly, so they are used before the reload. With rows 0
    // and 2 of four selected, the old rows 1 and 3 remain as rows 0 and 1.
    quillet::remove(m_synonyms, m_synonymTableView->selectedRowIndexes());
    m_synonymTableView->reloadData();
    // The reload keeps the old row numbers, which now name the synonyms that moved up: a second Delete
    // must not remove what the user never selected.
    quillet::selectOnlyRows(*m_synonymTableView, {});
    reloadEditionComponents();
}

// The field is not looked at: typing in the name can change whether the sheet may be validated,
// typing in the synonym field whether it may be added, and one refresh covers both.
void KeywordEditItemWindowController::controlTextDidChange(appkit::TextField&) {
    reloadEditionComponents();
}

// MARK: Synonym table

int KeywordEditItemWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_synonyms.size());
}

std::any KeywordEditItemWindowController::objectValueFor(appkit::TableView&, const Ref<appkit::TableColumn>&,
                                                         int row) {
    // The column is ignored, so each column of a row gets the same text. A row outside the list
    // gives an empty value.
    if (auto synonym = quillet::safe(m_synonyms, row)) return *synonym;
    return {};
}

void KeywordEditItemWindowController::setObjectValue(appkit::TableView& table, const std::any& value,
                                                     const Ref<appkit::TableColumn>&, int row) {
    const auto* text = std::any_cast<std::string>(&value);
    // A value that is not a string, or a row the list does not have, changes nothing.
    if (!text || row < 0 || static_cast<std::size_t>(row) >= m_synonyms.size()) return;
    m_synonyms[static_cast<std::size_t>(row)] = *text;
    table.reloadData();
}

bool KeywordEditItemWindowController::writeRowsWith(appkit::TableView&, const foundation::IndexSet& rows,
                                                    appkit::Pasteboard& pasteboard) {
    // The rows travel by number, not by text, so the drag means something only to the table it
    // started from.
    return writePrivateRowDrag(pasteboard, rows, synonymTableViewRowPBType());
}

appkit::DragOperation
KeywordEditItemWindowController::validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int,
                                              appkit::TableViewDropOperation operation) {
    // Only this table's own rows may be dropped, and only between rows; a drop onto a row is
    // refused because it would name no place in the order.
    if (info.draggingSource().get() != &table || operation != appkit::TableViewDropOperation::above)
        return appkit::DragOperation::none;
    return appkit::DragOperation::move;
}

bool KeywordEditItemWindowController::acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info,
                                                 int row, appkit::TableViewDropOperation operation) {
    if (operation != appkit::TableViewDropOperation::above || row < 0) return false;
    // The type has no run identifier, so the drag is also checked against this table and its rows.
    auto rows = readPrivateRowDrag(info, synonymTableViewRowPBType(), table, m_synonyms.size());
    // No rows come back when the drag does not pass those checks, and the list is then left as it
    // was.
    if (!rows) return false;
    // The selection follows the synonyms it names to their new rows, wherever the drag put them.
    std::vector<std::size_t> origins(m_synonyms.size());
    std::iota(origins.begin(), origins.end(), std::size_t{0});
    // The row numbers go through the same move as the synonyms, so each place tells which old row
    // is now there. Dragging row 0 of A, B, C, D above row 3 gives B, C, A, D and origins 1, 2, 0,
    // 3; if A was selected, origin 0 is found at place 2, and row 2 is selected.
    quillet::move(origins, *rows, static_cast<std::size_t>(row));
    quillet::move(m_synonyms, *rows, static_cast<std::size_t>(row));
    // Read before the reload and the new selection, while the table still names the old rows that
    // origins refers to.
    const auto selected = table.selectedRowIndexes();
    table.reloadData();
    quillet::selectOnlyRows(
        table, quillet::indexes(origins, [&](std::size_t origin) { return selected.contains(origin); }));
    reloadEditionComponents();
    return true;
}

Ref<appkit::View> KeywordEditItemWindowController::viewFor(appkit::TableView& table,
                                                           const Ref<appkit::TableColumn>& column, int) {
    if (!column) return nullptr;
    // The column's identifier picks the kind of cell; a call with no column or an unknown one gets
    // no view.
    if (column->identifier() == synonymValueColumnIdentifier)
        return table.makeView(FileTextTableCellView::defaultIdentifier(), selfRef());
    if (column->identifier() == KeywordSynonymTableCellView::columnIdentifier())
        return table.makeView(KeywordSynonymTableCellView::defaultIdentifier(), selfRef());
    return nullptr;
}

Ref<appkit::TableRowView> KeywordEditItemWindowController::rowViewForRow(appkit::TableView& table, int) {
    return FileTableRowView::reusedOrMade(table);
}

void KeywordEditItemWindowController::tableViewSelectionDidChange(const foundation::Notification&) {
    reloadEditionComponents();
}

} // namespace velloran
