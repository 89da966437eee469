/*
 * Shows the first selected group or preset as a table of headers, texts and entries, and passes
 * clicks on to the window controller that opens the matching sheet. The rows are not stored:
 * editableProperties() derives them from m_selectedItem at each call, and the cells, heights and
 * selection rules look them up by row number. Notifications about the manager, the group or the
 * preset therefore have to trigger a table reload. Entry rows sit at firstEntryRow and below it in
 * the table, and that offset is taken off wherever a table row becomes an index into the preset's
 * entries.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditionsViewController.h>

#include <VelloranForPhotos/edit_actions/presets/PresetManagerInterfaceController.h>
#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/ContentTableRowView.h>
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/kit/SplitViewTracker.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/presets/PresetManager.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/ScrollView.h>
#include <appkit/SplitView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/UserInterfaceItem.h>

#include <foundation/ActionTable.h>
#include <foundation/Dispatch.h>
#include <foundation/Error.h>
#include <foundation/Fatal.h>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::PresetGroup;
using ledgerine::PresetItem;
using ledgerine::PresetManager;
using Property = PresetEditableProperty;

constexpr double kAnimationDuration = 0.3;

// With several items selected the pane follows the first one; with none it gets null and shows the
// placeholder.
Ref<foundation::Object> firstSelectedItem() {
    const auto& selected = PresetManager::shared()->selectedItems();
    return selected.empty() ? nullptr : Ref<foundation::Object>(selected.front());
}

const char* headerKey(Property::Case value) {
    switch (value) {
    case Property::groupHeader:
        return "PresetManagerGroupHeaderInformation";
    case Property::presetHeader:
        return "PresetManagerPresetHeaderInformation";
    case Property::editionHeader:
        return "PresetManagerPresetHeaderEditions";
    default:
        return nullptr;
    }
}

// Converts table rows to positions in the preset's entries: firstEntryRow and firstEntryRow + 2
// become 0 and 2. Rows above the entries are left out, since the unsigned subtraction would wrap
// them round to huge indexes.
foundation::IndexSet entryIndexes(const foundation::IndexSet& rows) {
    foundation::IndexSet indexes;
    for (auto row : rows)
        if (row >= static_cast<std::size_t>(PresetEditionsViewController::firstEntryRow))
            indexes.insert(row - PresetEditionsViewController::firstEntryRow);
    return indexes;
}

} // namespace

const appkit::PasteboardType& PresetEditionsViewController::editionsTableViewRowPBType() {
    static const auto type = privateRowDragType("private.editionsTableViewRow");
    return type;
}

void PresetEditionsViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditionsViewController;
    table.add("tableView", &Self::m_tableView);
    table.add("contentView", &Self::m_contentView);
    table.add("placeholderView", &Self::m_placeholderView);
    table.add("addEditionButton", &Self::m_addEditionButton);
    table.add("entriesMoreMenu", &Self::m_entriesMoreMenu);
}

void PresetEditionsViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditionsViewController;
    // Pairs an action with the test for its availability. The methods repeat that test themselves,
    // so a direct call is covered too.
    table.add("createPresetEdition:", &Self::createPresetEdition, &Self::canCreatePresetEdition);
    table.add("deleteClickedEntries:", &Self::deleteClickedEntries, &Self::canDeleteClickedEntries);
    table.add("editClickedEntries:", &Self::editClickedEntries, &Self::canEditClickedEntries);
}

PresetEditionsViewController::PresetEditionsViewController(
    const Ref<PresetManagerInterfaceController>& controller)
    : appkit::ViewController(defaultNibName), m_windowController(controller) {}

void PresetEditionsViewController::deinit() {
    // Reads the members instead of the accessors, which would create a missing subscriber just to
    // stop it. Those never created are null and skipped.
    for (auto* subscriber : {&m_managerDidChangeGroupsSubscriber, &m_presetGroupDidChangeInfoSubscriber,
                             &m_presetItemDidChangeInfoSubscriber, &m_presetItemDidChangeEntriesSubscriber,
                             &m_splitViewDidEndResizingSubscriber})
        if (*subscriber) (*subscriber)->stop();
    appkit::ViewController::deinit();
}

namespace {

// Creates the subscriber on first use and returns the held one afterwards. The name and the sender
// are set only at creation, so a different object passed later has no effect.
const Ref<quillet::NoteSubscriber>& subscriber(Ref<quillet::NoteSubscriber>& held,
                                               const foundation::NotificationName& name,
                                               const Ref<foundation::Object>& object = nullptr) {
    if (!held) {
        held = foundation::make<quillet::NoteSubscriber>();
        held->setName(name);
        if (object) held->setObject(object);
    }
    return held;
}

} // namespace

const Ref<quillet::NoteSubscriber>& PresetEditionsViewController::managerDidChangeGroupsSubscriber() {
    // Limited to the shared manager as sender.
    return subscriber(m_managerDidChangeGroupsSubscriber, PresetManager::didChangeGroupsNotification,
                      PresetManager::shared());
}

const Ref<quillet::NoteSubscriber>& PresetEditionsViewController::presetGroupDidChangeInfoSubscriber() {
    // No sender is set here or for the two preset subscribers, because the shown item changes over
    // time; the handlers compare the note's object with m_selectedItem instead.
    return subscriber(m_presetGroupDidChangeInfoSubscriber, PresetGroup::didChangeInfoNotification);
}

const Ref<quillet::NoteSubscriber>& PresetEditionsViewController::presetItemDidChangeInfoSubscriber() {
    return subscriber(m_presetItemDidChangeInfoSubscriber, PresetItem::didChangeInfoNotification);
}

const Ref<quillet::NoteSubscriber>& PresetEditionsViewController::presetItemDidChangeEntriesSubscriber() {
    return subscriber(m_presetItemDidChangeEntriesSubscriber, PresetItem::didChangeEntriesNotification);
}

const Ref<quillet::NoteSubscriber>& PresetEditionsViewController::splitViewDidEndResizingSubscriber() {
    // The sender is fixed by the first call, so the window controller and its split view have to
    // exist by then. Without a controller no sender would be set.
    auto controller = windowController();
    return subscriber(m_splitViewDidEndResizingSubscriber, SplitViewTracker::didEndResizingNotification(),
                      controller ? Ref<foundation::Object>(controller->splitView()) : nullptr);
}

void PresetEditionsViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    // Has to come before the subscriptions: it makes sure there is a split view, which the last
    // subscriber takes as its sender, and it sets the item the handlers compare against.
    setupComponents();
    using Self = PresetEditionsViewController;
    using Note = foundation::Notification;
    managerDidChangeGroupsSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const Note& note) { self.presetManagerDidChangeGroups(note); });
    presetGroupDidChangeInfoSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const Note& note) { self.presetGroupDidChangeInfo(note); });
    presetItemDidChangeInfoSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const Note& note) { self.presetItemDidChangeInfo(note); });
    presetItemDidChangeEntriesSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const Note& note) { self.presetItemDidChangeEntries(note); });
    // Row heights depend on the column width, so they are measured again once the divider has come
    // to rest.
    splitViewDidEndResizingSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const Note&) { quillet::resizeRowHeights(*self.m_tableView.get()); });
    reloadComponents();
}

void PresetEditionsViewController::setupComponents() {
    // Set before the table reloads, because the number of rows and their contents are derived from
    // it.
    m_selectedItem = firstSelectedItem();
    const auto& table = m_tableView.get();
    table->sizeToFit();
    table->reloadData();
    quillet::resizeRowHeights(*table);
    quillet::addFilledSubview(*view(), m_placeholderView.get());
    // Only this table's private row type is registered, so drags that carry nothing else are not
    // offered to it.
    table->registerForDraggedTypes({editionsTableViewRowPBType()});
    table->setMenu(m_entriesMoreMenu.get());
    // The tracker and the resizing subscription both need the split view, so a window without one
    // stops the program here instead of running with stale row heights.
    auto controller = windowController();
    if (!controller || !controller->splitView())
        foundation::fatal("The preset manager window has no split view");
    m_splitViewTracker = foundation::make<SplitViewTracker>(controller->splitView());
}

void PresetEditionsViewController::reloadComponents() {
    const bool shows = m_selectedItem != nullptr;
    // The two views get opposite flags, so the placeholder gives way to the content as soon as an
    // item is shown, and the other way round.
    quillet::setWithAnimation(*m_placeholderView.get(), kAnimationDuration, shows);
    quillet::setWithAnimation(*m_contentView.get(), kAnimationDuration, !shows);
    m_addEditionButton.get()->setEnabled(canCreatePresetEdition());
    if (auto scroll = m_tableView.get()->enclosingScrollView()) {
        // Automatic adjustment goes off first, as the scroll view could otherwise replace the
        // insets set on the next line.
        scroll->setAutomaticallyAdjustsContentInsets(false);
        scroll->setContentInsets({.top = 0, .left = 4, .bottom = 0, .right = 4});
        if (auto clip = scroll->contentView()) {
            clip->setAutomaticallyAdjustsContentInsets(false);
            // Read, changed and written back, so that the left and right insets keep their values.
            auto insets = clip->contentInsets();
            insets.top = -4;
            insets.bottom = 0;
            clip->setContentInsets(insets);
        }
    }
}

void PresetEditionsViewController::reloadTable() {
    const auto& table = m_tableView.get();
    table->reloadData();
    // The heights are measured after the reload, when the table already knows its new rows.
    quillet::resizeRowHeights(*table);
}

// MARK: Rows

std::vector<Property> PresetEditionsViewController::editableProperties() const {
    // A group has just its three fixed rows, so none of them reaches the entry rows.
    if (foundation::dynamicCast<PresetGroup>(m_selectedItem)) return Property::allGroupProperties();
    auto preset = foundation::dynamicCast<PresetItem>(m_selectedItem);
    if (!preset) return {};
    auto properties = Property::allPresetProperties();
    // Without entries the editions header is left out as well, and the preset shows three rows.
    // With two entries there are six: three fixed ones, the header at row 3, and the entries at
    // rows 4 and 5.
    if (preset->entries().empty()) return properties;
    properties.emplace_back(Property::editionHeader);
    for (const auto& entry : preset->entries())
        properties.push_back(Property::entry(entry));
    return properties;
}

std::optional<Property> PresetEditionsViewController::propertyAt(int row) const {
    const auto properties = editableProperties();
    // Covers the table's -1 for no row as well as a row that went away when the item changed. The
    // negative test comes first, as the cast would turn -1 into a huge number.
    if (row < 0 || static_cast<std::size_t>(row) >= properties.size()) return std::nullopt;
    return properties[static_cast<std::size_t>(row)];
}

std::optional<ContentValue> PresetEditionsViewController::contentValue(const Property& property) const {
    if (property.isHeader()) return std::nullopt;
    // Entry rows are the ones that carry an entry; their text comes from the editor class
    // responsible for the tag.
    if (auto entry = property.fetchEditablePresetEntry()) {
        const auto* tagItem = ledgerine::item(entry->tagName);
        auto rowValue = ledgerine::PresetEditionTable::RowValue::make(*entry);
        // An entry whose tag or value cannot be resolved gets an empty content instead of none.
        // makeValueCellView() returns no cell for none, so the row would otherwise have no view at
        // all.
        if (!tagItem || !rowValue) return ContentValue(std::string());
        return EditorClasses::editionViewControllerType(*tagItem).contentFromPresetEntry(*rowValue);
    }
    // At most one of the two casts succeeds for a selected group or preset, and the cases below
    // read only the one that fits the property.
    const auto group = foundation::dynamicCast<PresetGroup>(m_selectedItem);
    const auto preset = foundation::dynamicCast<PresetItem>(m_selectedItem);
    const char* titleKey = "";
    const char* placeholderKey = "";
    std::optional<std::string> text;
    switch (property.value()) {
    case Property::groupName:
        titleKey = "PresetManagerGroupName";
        placeholderKey = "PresetItemUntitledName";
        if (group) text = quillet::nonBlank(group->name());
        break;
    case Property::groupDescription:
        titleKey = "PresetManagerGroupDescription";
        placeholderKey = "PresetManagerGroupNoDescription";
        if (group) text = quillet::nonBlank(group->detail());
        break;
    case Property::presetName:
        titleKey = "PresetManagerPresetName";
        placeholderKey = "PresetItemUntitledName";
        if (preset) text = quillet::nonBlank(preset->name());
        break;
    case Property::presetDescription:
        titleKey = "PresetManagerPresetDescription";
        placeholderKey = "PresetManagerPresetNoDescription";
        if (preset) text = quillet::nonBlank(preset->detail());
        break;
    default:
        return std::nullopt;
    }
    ContentValue content(localized(titleKey));
    // A text is present only if the matching item was found in the switch, so the pointers used
    // below are not null.
    if (text) {
        // The text as typed: only a blank one gives way to the placeholder.
        const auto& typed =
            group ? (property.value() == Property::groupName ? group->name() : group->detail())
                  : (property.value() == Property::presetName ? preset->name() : preset->detail());
        content.item = ContentValue::TextItem{typed};
    } else {
        content.item = ContentValue::TextItem{localized(placeholderKey)};
        // Sets the placeholder apart from a name or description that someone typed.
        content.mode = ContentValue::Mode{ContentValue::Mode::secondary, ContentValue::Mode::italic};
    }
    return content;
}

int PresetEditionsViewController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(editableProperties().size());
}

Ref<ContentTableRowView> PresetEditionsViewController::makeRowView(int row) {
    // Takes a row view the table can supply under this identifier and builds one only if there is
    // none.
    auto rowView = foundation::dynamicCast<ContentTableRowView>(
        m_tableView.get()->makeView("ContentItemTableRowView", nullptr));
    if (!rowView) rowView = foundation::make<ContentTableRowView>();
    const auto property = propertyAt(row);
    // Set for both outcomes, since a reused view may still be marked as a header from its earlier
    // row.
    rowView->setHeader(property && property->isHeader());
    rowView->setNeedsDisplay(true);
    return rowView;
}

Ref<appkit::View> PresetEditionsViewController::makeHeaderCellView(int row) {
    auto cell = foundation::dynamicCast<ContentHeaderTableCellView>(
        m_tableView.get()->makeView(ContentHeaderTableCellView::defaultIdentifier(), selfRef()));
    if (!cell) return nullptr;
    const auto property = propertyAt(row);
    // A row without a header key leaves the cell's value as it is; viewFor() asks for header cells
    // only on header rows.
    if (const char* key = property ? headerKey(property->value()) : nullptr)
        cell->setObjectValue(localized(key));
    return cell;
}

Ref<appkit::View> PresetEditionsViewController::makeValueCellView(int row) {
    const auto property = propertyAt(row);
    // The content is settled before a cell is requested, so a row without content does not take
    // one from the table.
    auto content = property ? contentValue(*property) : std::nullopt;
    if (!content) return nullptr;
    auto cell = foundation::dynamicCast<ContentValueTableCellView>(
        m_tableView.get()->makeView(ContentValueTableCellView::defaultIdentifier(), selfRef()));
    if (!cell) return nullptr;
    cell->setObjectValue(std::move(*content));
    return cell;
}

Ref<appkit::View> PresetEditionsViewController::viewFor(appkit::TableView&, const Ref<appkit::TableColumn>&,
                                                        int row) {
    const auto property = propertyAt(row);
    if (!property) return nullptr;
    return property->isHeader() ? makeHeaderCellView(row) : makeValueCellView(row);
}

Ref<appkit::TableRowView> PresetEditionsViewController::rowViewForRow(appkit::TableView&, int row) {
    return makeRowView(row);
}

double PresetEditionsViewController::heightOfRow(appkit::TableView& table, int row) {
    const auto property = propertyAt(row);
    // The table may ask about a row the current item no longer has; such a row takes no space.
    if (!property) return 0;
    if (property->isHeader()) return headerRowHeight;
    // The texts are laid out in the first column, so its width sets the height. A table without
    // columns is measured with width 0.
    const double width = table.tableColumns().empty() ? 0 : table.tableColumns().front()->width();
    // Measured from the same content that makeValueCellView() displays, so a change in
    // contentValue() affects the cell and its height together.
    auto content = contentValue(*property);
    return ContentValueTableCellView::cellHeight(width, content ? std::any(*content) : std::any());
}

bool PresetEditionsViewController::shouldSelectRow(appkit::TableView&, int row) {
    const auto property = propertyAt(row);
    // Clicking a row opens it through the selection change, so refusing the selection also keeps
    // headers from opening anything.
    return property && !property->isHeader();
}

void PresetEditionsViewController::tableViewSelectionDidChange(const foundation::Notification&) {
    // A plain left click opens the row: our table selects on the press, the platform's on the release.
    const auto* event = appkit::Application::shared()->currentEvent();
    const bool leftClick = event && (event->type == appkit::EventType::leftMouseDown ||
                                     event->type == appkit::EventType::leftMouseUp);
    // Changes made by the keyboard or by code open nothing, and a command click is left alone so
    // that several rows can be gathered for deleting or dragging.
    if (!leftClick || event->has(appkit::modifier::command)) return;
    const auto& table = m_tableView.get();
    const auto first = table->selectedRowIndexes().first();
    // Also ends the follow-up call if clearing the selection below reports a change of its own.
    if (!first) return;
    // Cleared so that a second click on the same row counts as a change again and reopens it. The
    // row number was taken beforehand.
    quillet::selectOnlyRows(*table, {});
    editProperty(static_cast<int>(*first));
}

void PresetEditionsViewController::editProperty(int row) {
    const auto property = propertyAt(row);
    if (!property) return;
    // Held weakly, so the queued block does not keep the window controller alive; if it is gone by
    // the time the block runs, nothing opens.
    foundation::Weak<PresetManagerInterfaceController> weak = m_windowController;
    const bool isEntry = property->fetchEditablePresetEntry().has_value();
    // After the click's own selection change has been handled.
    foundation::DispatchQueue::main()->async([weak, property = *property, isEntry, row] {
        auto controller = weak.lock();
        if (!controller) return;
        if (isEntry)
            controller->editPresetEntry(row - firstEntryRow);
        else
            controller->editPresetProperty(property);
    });
}

// MARK: Change notices

void PresetEditionsViewController::presetManagerDidChangeGroups(const foundation::Notification&) {
    auto first = firstSelectedItem();
    // The notice also comes when the shown item is still the first selected one; the table is then
    // left as it is.
    if (first == m_selectedItem) return;
    m_selectedItem = std::move(first);
    reloadTable();
    reloadComponents();
}

void PresetEditionsViewController::presetGroupDidChangeInfo(const foundation::Notification& note) {
    auto group = foundation::dynamicCast<PresetGroup>(note.object);
    // The cast gives null for a note without a group, and changes to groups other than the shown
    // one are ignored.
    if (!group || group != m_selectedItem) return;
    const auto& table = m_tableView.get();
    // A new name or description leaves the number of rows unchanged, so refreshing the cells is
    // enough. The heights still follow, as the text may wrap differently.
    quillet::reloadFirstColumnData(*table);
    quillet::resizeRowHeights(*table);
    reloadComponents();
}

void PresetEditionsViewController::presetItemDidChangeInfo(const foundation::Notification& note) {
    auto preset = foundation::dynamicCast<PresetItem>(note.object);
    // The same filter as for groups: the subscriber hears about any preset, the pane shows one.
    if (!preset || preset != m_selectedItem) return;
    const auto& table = m_tableView.get();
    quillet::reloadFirstColumnData(*table);
    quillet::resizeRowHeights(*table);
    reloadComponents();
}

void PresetEditionsViewController::presetItemDidChangeEntries(const foundation::Notification& note) {
    auto preset = foundation::dynamicCast<PresetItem>(note.object);
    if (!preset || preset != m_selectedItem) return;
    // Entries add or remove rows, and the first or last one also brings or takes the editions
    // header, so the whole table is reloaded rather than just its cells.
    reloadTable();
    reloadComponents();
}

// MARK: Actions

foundation::IndexSet PresetEditionsViewController::clickedRowIndexes() const {
    const auto& table = m_tableView.ifConnected();
    // The clicked row is negative when the click hit no row, and the menu actions then have
    // nothing to work on.
    if (!table || table->clickedRow() < 0) return {};
    const auto clicked = static_cast<std::size_t>(table->clickedRow());
    const auto selected = table->selectedRowIndexes();
    // A click inside the selection stands for all of it, a click outside for that row alone: with
    // rows 4 and 5 selected, clicking 5 gives both, while clicking 6 gives just 6.
    return selected.contains(clicked) ? selected : foundation::IndexSet(clicked);
}

bool PresetEditionsViewController::canCreatePresetEdition() const {
    // A group cannot hold entries, so the button and the action are available only for a preset.
    return foundation::dynamicCast<PresetItem>(m_selectedItem) != nullptr;
}

bool PresetEditionsViewController::canDeleteClickedEntries() const {
    const auto rows = clickedRowIndexes();
    // The first index is the lowest, so testing it covers the whole set: a selection that also
    // includes the name row cannot be deleted.
    return !rows.isEmpty() && *rows.first() >= static_cast<std::size_t>(firstEntryRow);
}

bool PresetEditionsViewController::canEditClickedEntries() const {
    return !clickedRowIndexes().isEmpty();
}

void PresetEditionsViewController::createPresetEdition(const Ref<foundation::Object>&) {
    if (!canCreatePresetEdition()) return;
    // No row means a new entry, as in PresetEditionCache, which appends it on saving.
    if (auto controller = windowController()) controller->editPresetEntry(std::nullopt);
}

void PresetEditionsViewController::deleteClickedEntries(const Ref<foundation::Object>&) {
    auto preset = foundation::dynamicCast<PresetItem>(m_selectedItem);
    if (!canDeleteClickedEntries() || !preset) return;
    // The indexes are handed over as one set, so removing one entry does not shift the numbers of
    // those still to be removed.
    preset->removeEntries(entryIndexes(clickedRowIndexes()));
    try {
        PresetManager::shared()->save();
    } catch (const foundation::Error&) {
        // Kept in memory and marked unsaved: the window saves again when it closes.
    }
}

void PresetEditionsViewController::editClickedEntries(const Ref<foundation::Object>&) {
    if (!canEditClickedEntries()) return;
    if (auto first = m_tableView.get()->selectedRowIndexes().first()) editProperty(static_cast<int>(*first));
}

bool PresetEditionsViewController::canRightClickAt(appkit::TableView&, int row) {
    // The menu belongs to the entries, so headers, names and descriptions do not open it.
    return row >= firstEntryRow;
}

void PresetEditionsViewController::willShowMenu(appkit::TableView&, const Ref<appkit::Menu>&) {}

// MARK: Dragging entries

bool PresetEditionsViewController::writeRowsWith(appkit::TableView&, const foundation::IndexSet& rows,
                                                 appkit::Pasteboard& pasteboard) {
    // A mixed selection drags just its entries. Table rows are written here, not entry indexes;
    // acceptDrop() converts them when they come back.
    foundation::IndexSet entryRows;
    for (auto row : rows)
        if (row >= static_cast<std::size_t>(firstEntryRow)) entryRows.insert(row);
    // Returning false refuses the drag, which is what happens if only fixed rows were picked up.
    if (entryRows.isEmpty()) return false;
    return writePrivateRowDrag(pasteboard, entryRows, editionsTableViewRowPBType());
}

appkit::DragOperation PresetEditionsViewController::validateDrop(appkit::TableView&, appkit::DraggingInfo&,
                                                                 int proposedRow,
                                                                 appkit::TableViewDropOperation operation) {
    // Entries go between rows, not onto one. The gap above firstEntryRow is the place before the
    // first entry, and the gaps further up are refused.
    if (operation == appkit::TableViewDropOperation::above && proposedRow >= firstEntryRow)
        return appkit::DragOperation::move;
    return appkit::DragOperation::none;
}

bool PresetEditionsViewController::acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                                              appkit::TableViewDropOperation operation) {
    auto preset = foundation::dynamicCast<PresetItem>(m_selectedItem);
    // Tests the conditions again on the drop itself, which keeps the subtraction below from going
    // negative.
    if (!preset || operation != appkit::TableViewDropOperation::above || row < firstEntryRow) return false;
    // Rows of another table, or rows since changed, would name other entries than the user dragged.
    auto rows = readPrivateRowDrag(info, editionsTableViewRowPBType(), table,
                                   static_cast<std::size_t>(table.numberOfRows()));
    if (!rows) return false;
    const auto indexes = entryIndexes(*rows);
    if (indexes.isEmpty()) return false;
    // The target is a gap between entries: with two entries, dropping below the last one gives
    // position 2, one past the final index.
    preset->moveEntries(indexes, static_cast<std::size_t>(row - firstEntryRow));
    return true;
}

} // namespace velloran
