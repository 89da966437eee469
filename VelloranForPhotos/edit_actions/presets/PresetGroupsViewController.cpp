/*
 * Shows the shared preset manager's groups and their presets in an outline, and turns selection,
 * drags and keys into calls on that manager. Control runs in a loop: a drop changes only the
 * model, the model's notice comes back through a subscriber, and the handler applies the same
 * insertion or removal to the rows. Each handler then matches the selection against the new rows
 * and opens the groups again. Data source answers are read from the model at the time of the call,
 * so the model must be changed before the rows are. The subscribers start once the outline is
 * filled, and stop in deinit.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetGroupsViewController.h>

#include <VelloranForPhotos/edit_actions/presets/PresetCountTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetManagerInterfaceController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetMoreTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetNameTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/PrivateRowDrag.h>

#include <ledgerine/presets/PresetManager.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/OutlineView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowDrag.h>
#include <appkit/UserInterfaceItem.h>

#include <foundation/ActionTable.h>

#include <algorithm>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::EquatableObject;
using ledgerine::PresetGroup;
using ledgerine::PresetItem;
using ledgerine::PresetManager;

PresetManager& groupsManager() {
    return *PresetManager::shared();
}

// A null result is also an answer: callers use it to tell a preset from a group. The outline's
// root, passed as a null item, must come out null too, because the data source takes that to mean
// the list of groups.
Ref<PresetGroup> groupOf(const appkit::OutlineItem& item) {
    return foundation::dynamicCast<PresetGroup>(item);
}

Ref<PresetItem> presetOf(const appkit::OutlineItem& item) {
    return foundation::dynamicCast<PresetItem>(item);
}

// The outline may hand back a cell that served another row, so the value is set in both cases;
// with no item it is emptied, or the old row's content would stay. A view of another class is
// returned untouched.
template <class Cell>
Ref<appkit::View> makePresetCell(appkit::OutlineView& outline, const Ref<foundation::Object>& owner,
                                 const appkit::OutlineItem& item) {
    auto view = outline.makeView(Cell::defaultIdentifier(), owner);
    if (auto cell = foundation::dynamicCast<Cell>(view)) {
        if (item)
            cell->setObjectValue(Ref<foundation::Object>(item));
        else
            cell->setObjectValue(std::any());
    }
    return view;
}

// Gives the first match, so B in A, B, C is 1, and no value when the item is not in the list.
// Callers must test for that before they remove by index.
template <class T> std::optional<std::size_t> indexOf(const std::vector<Ref<T>>& list, const Ref<T>& item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

} // namespace

// Made once, on first use. Registration, the drag writer and the drag reader all take the type
// from here, since a drop is recognised only if they agree.
const appkit::PasteboardType& PresetGroupsViewController::presetOutlineViewRowPBType() {
    static const auto type = privateRowDragType("private.presetOutlineViewRow");
    return type;
}

void PresetGroupsViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("outlineView", &PresetGroupsViewController::m_outlineView);
}

// These names are the commands that key interpretation sends, so their spelling, colon included,
// has to stay as it is.
void PresetGroupsViewController::registerActions(foundation::ActionTable& table) {
    using Self = PresetGroupsViewController;
    table.add("moveUp:", &Self::moveUp, Validation::alwaysOff);
    table.add("moveDown:", &Self::moveDown, Validation::alwaysOff);
    table.add("deleteBackward:", &Self::deleteBackward, Validation::alwaysOff);
}

// The window controller is held weakly, so the pane does not keep it alive, and windowController()
// can come back empty.
PresetGroupsViewController::PresetGroupsViewController(
    const Ref<PresetManagerInterfaceController>& controller)
    : appkit::ViewController(defaultNibName), m_windowController(controller) {}

// The fields are tested directly because the getters would make a subscriber just to stop it, for
// instance when the view was never loaded. Both are stopped before the base class tears the
// controller down.
void PresetGroupsViewController::deinit() {
    if (m_presetManagerDidChangeGroupsSubscriber) m_presetManagerDidChangeGroupsSubscriber->stop();
    if (m_presetGroupDidChangePresetsSubscriber) m_presetGroupDidChangePresetsSubscriber->stop();
    appkit::ViewController::deinit();
}

// Made on the first call and then kept, so starting and stopping act on one subscriber. Naming the
// shared manager as the object leaves out notices from other managers.
const Ref<quillet::NoteSubscriber>& PresetGroupsViewController::presetManagerDidChangeGroupsSubscriber() {
    if (!m_presetManagerDidChangeGroupsSubscriber) {
        m_presetManagerDidChangeGroupsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_presetManagerDidChangeGroupsSubscriber->setName(PresetManager::didChangeGroupsNotification);
        m_presetManagerDidChangeGroupsSubscriber->setObject(PresetManager::shared());
    }
    return m_presetManagerDidChangeGroupsSubscriber;
}

// No object is set here, since the groups are many and come and go. Notices from groups outside
// this outline therefore arrive too, and presetGroupDidChangePresets has to sort them out.
const Ref<quillet::NoteSubscriber>& PresetGroupsViewController::presetGroupDidChangePresetsSubscriber() {
    if (!m_presetGroupDidChangePresetsSubscriber) {
        m_presetGroupDidChangePresetsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_presetGroupDidChangePresetsSubscriber->setName(PresetGroup::didChangePresetsNotification);
    }
    return m_presetGroupDidChangePresetsSubscriber;
}

void PresetGroupsViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    // The outline is filled before the subscribers start, so the first notice finds rows that its
    // indexes can be applied to.
    setupComponents();
    using Self = PresetGroupsViewController;
    presetManagerDidChangeGroupsSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.presetManagerDidChangeGroups(note); });
    presetGroupDidChangePresetsSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.presetGroupDidChangePresets(note); });
}

void PresetGroupsViewController::setupComponents() {
    const auto& outline = m_outlineView.get();
    outline->setAllowsColumnReordering(false);
    outline->reloadData();
    outline->setAllowsEmptySelection(true);
    // A null item stands for the root, and true takes in everything below it. This has to come
    // before reloadSelection, which finds only items that have a row: a selected preset inside a
    // closed group would count as not shown.
    outline->expandItem(nullptr, true);
    outline->sizeToFit();
    reloadSelection();
    outline->registerForDraggedTypes({presetOutlineViewRowPBType()});
}

// Rows are found by comparing items, not by remembered numbers, because numbers shift with each
// change. With group G at row 0 and presets P and Q at rows 1 and 2, a selected Q gives row 2;
// once P is removed, the same search gives row 1.
void PresetGroupsViewController::reloadSelection() {
    const auto& outline = m_outlineView.get();
    const auto selected = groupsManager().selectedItems();
    foundation::IndexSet rows;
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        const auto item = outline->itemAtRow(row);
        if (item && std::any_of(selected.begin(), selected.end(), [&](const auto& s) { return s == item; }))
            rows.insert(static_cast<std::size_t>(row));
    }
    // A selection the outline cannot show is dropped; writing back the same selection posts nothing.
    groupsManager().setSelectedItems(rows.isEmpty() ? std::vector<Ref<EquatableObject>>{} : selected);
    quillet::selectOnlyRows(*outline, rows);
}

// Opens all groups again, so that one just inserted or reloaded shows its presets. Both notice
// handlers call this after endUpdates, when the row changes are complete.
void PresetGroupsViewController::followModelChange() {
    const auto& outline = m_outlineView.get();
    outline->expandItem(nullptr, true);
    quillet::asyncNeedsDiplay(*outline);
}

void PresetGroupsViewController::presetManagerDidChangeGroups(const foundation::Notification& note) {
    const auto& outline = m_outlineView.get();
    outline->beginUpdates();
    using Kind = PresetManager::GroupsEdition::Kind;
    // A notice without edition details is treated like a full reload, as nothing tells which rows
    // to touch. Otherwise the indexes count groups, which is why the parent passed with them is
    // null, the root.
    const auto edition = PresetManager::groupEdition(note);
    if (!edition || edition->kind == Kind::reloaded)
        outline->reloadItem(nullptr, true);
    else if (edition->kind == Kind::inserted)
        outline->insertItems(edition->indexes, nullptr, appkit::TableViewAnimation::fade);
    else if (edition->kind == Kind::removed)
        outline->removeItems(edition->indexes, nullptr, appkit::TableViewAnimation::fade);
    // Comes after the row edits, because the search goes by the rows as they now stand.
    reloadSelection();
    outline->endUpdates();
    followModelChange();
}

void PresetGroupsViewController::presetGroupDidChangePresets(const foundation::Notification& note) {
    const auto& outline = m_outlineView.get();
    const auto group = groupOf(note.object);
    // Another manager's group, or one not shown: nothing of this outline changed.
    if (!group || outline->rowForItem(group) < 0) return;
    outline->beginUpdates();
    using Kind = PresetGroup::PresetsEdition::Kind;
    // Here the indexes count presets within the group, so the group is passed as the parent. A
    // notice with no details, or of another kind, reloads this group alone and leaves the others
    // as they are.
    const auto edition = PresetGroup::presetEdition(note);
    if (edition && edition->kind == Kind::inserted)
        outline->insertItems(edition->indexes, group, appkit::TableViewAnimation::fade);
    else if (edition && edition->kind == Kind::removed)
        outline->removeItems(edition->indexes, group, appkit::TableViewAnimation::fade);
    else
        outline->reloadItem(group, true);
    reloadSelection();
    outline->endUpdates();
    followModelChange();
}

// MARK: Data source

int PresetGroupsViewController::numberOfChildrenOfItem(appkit::OutlineView&,
                                                       const appkit::OutlineItem& item) {
    // Anything that is not a group gets the number of groups, which is meant for the null root. A
    // preset would get it as well, but isItemExpandable answers false for presets, so the outline
    // has no cause to ask.
    if (auto group = groupOf(item)) return static_cast<int>(group->presets().size());
    return static_cast<int>(groupsManager().groups().size());
}

appkit::OutlineItem PresetGroupsViewController::child(appkit::OutlineView&, int index,
                                                      const appkit::OutlineItem& ofItem) {
    // An index out of range gives null instead of reading past the list: with three presets, 0 to
    // 2 are valid and 3 gives null. The same holds for the groups below.
    if (auto group = groupOf(ofItem)) {
        if (index < 0 || static_cast<std::size_t>(index) >= group->presets().size()) return nullptr;
        return group->presets()[static_cast<std::size_t>(index)];
    }
    const auto& groups = groupsManager().groups();
    if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) return nullptr;
    return groups[static_cast<std::size_t>(index)];
}

bool PresetGroupsViewController::isItemExpandable(appkit::OutlineView&, const appkit::OutlineItem& item) {
    // A group without presets is expandable too, so it is already open when a first preset is put
    // in it.
    return groupOf(item) != nullptr;
}

Ref<appkit::PasteboardWriting>
PresetGroupsViewController::pasteboardWriterForItem(appkit::OutlineView& outline,
                                                    const appkit::OutlineItem& item) {
    // Only the row number travels with the drag, not the item, so it means something only while
    // the rows stay as they are; draggedItem checks that on the way back. An item without a row
    // gives no writer and so cannot be dragged.
    const int row = outline.rowForItem(item);
    if (row < 0) return nullptr;
    return appkit::TableRowDrag::makeItem(foundation::IndexSet(static_cast<std::size_t>(row)),
                                          presetOutlineViewRowPBType());
}

// Used both while the drag hovers and when it is released, so the drop is judged by the rows at
// that moment. Null means there is nothing usable to drop, and both callers then refuse.
appkit::OutlineItem PresetGroupsViewController::draggedItem(appkit::DraggingInfo& info) const {
    const auto& outline = m_outlineView.ifConnected();
    if (!outline) return nullptr;
    // Rows of another outline, or rows since changed, would name other items than the user dragged.
    auto rows = readPrivateRowDrag(info, presetOutlineViewRowPBType(), *outline,
                                   static_cast<std::size_t>(outline->numberOfRows()));
    if (!rows) return nullptr;
    return outline->itemAtRow(static_cast<int>(*rows->first()));
}

appkit::DragOperation PresetGroupsViewController::validateDrop(appkit::OutlineView&,
                                                               appkit::DraggingInfo& info,
                                                               const appkit::OutlineItem& proposedItem, int) {
    // A group may go only to the top level, and a preset only into a group. Group into group,
    // preset at the top level and an unreadable drag all fall through to none. acceptDrop handles
    // the same two pairs, so the two methods must change together.
    const auto dragged = draggedItem(info);
    if (groupOf(dragged) && !proposedItem) return appkit::DragOperation::generic;
    if (presetOf(dragged) && groupOf(proposedItem)) return appkit::DragOperation::generic;
    return appkit::DragOperation::none;
}

bool PresetGroupsViewController::acceptDrop(appkit::OutlineView& outline, appkit::DraggingInfo& info,
                                            const appkit::OutlineItem& item, int childIndex) {
    const auto dragged = draggedItem(info);
    const auto target = groupOf(item);
    if (auto preset = presetOf(dragged); preset && target) {
        // The outline is asked for the parent before the removal, while the preset still has a
        // row. Both early returns come before any change, so a refused drop leaves the model as it
        // was.
        const auto oldGroup = groupOf(outline.parentForItem(dragged));
        if (!oldGroup) return false;
        const auto oldIndex = indexOf(oldGroup->presets(), preset);
        if (!oldIndex) return false;
        // The proposed index counts the list with the preset still in it: moving down within its own
        // group, the place the user dropped on is one less once it has left.
        long long index = childIndex;
        // In A, B, C, dropping A between B and C proposes 2. A was at 0, so the index becomes 1,
        // and inserting there into B, C gives B, A, C. A move up, or into another group, needs no
        // correction.
        if (oldGroup == target && childIndex >= 0 && static_cast<std::size_t>(childIndex) > *oldIndex)
            --index;
        oldGroup->removePresets(foundation::IndexSet(*oldIndex));
        // Counted after the removal, since a move within one group has just shortened this list. A
        // drop on the group itself proposes -1, which the clamp turns into 0, so the preset goes
        // first.
        const auto count = static_cast<long long>(target->presets().size());
        target->insertPresets({preset}, static_cast<std::size_t>(std::clamp(index, 0LL, count)));
        return true;
    }
    if (auto group = groupOf(dragged); group && !item) {
        const auto oldIndex = indexOf(groupsManager().groups(), group);
        if (!oldIndex) return false;
        long long index = childIndex;
        // The same correction as for presets, without a test for the owner, as there is only one
        // list of groups. Moving the third group to the front proposes 0, which is not past 2, so
        // it stays 0.
        if (childIndex >= 0 && static_cast<std::size_t>(childIndex) > *oldIndex) --index;
        groupsManager().removeGroups(foundation::IndexSet(*oldIndex));
        const auto count = static_cast<long long>(groupsManager().groups().size());
        groupsManager().insertGroups({group}, static_cast<std::size_t>(std::clamp(index, 0LL, count)));
        return true;
    }
    return false;
}

// MARK: Delegate

Ref<appkit::View> PresetGroupsViewController::viewFor(appkit::OutlineView&,
                                                      const Ref<appkit::TableColumn>& column,
                                                      const appkit::OutlineItem& item) {
    // AppKit passes no column when it asks for a full-width group row. Otherwise the column's
    // identifier picks the cell, so the identifiers set on the columns must match those of the
    // cell classes.
    if (!column) return nullptr;
    const auto& id = column->identifier();
    if (id == PresetNameTableCellView::columnIdentifier()) return makeNameTableCellView(item);
    if (id == PresetCountTableCellView::columnIdentifier()) return makeCountTableCellView(item);
    if (id == PresetMoreTableCellView::columnIdentifier()) return makeMoreTableCellView(item);
    return nullptr;
}

Ref<appkit::View> PresetGroupsViewController::makeNameTableCellView(const appkit::OutlineItem& item) {
    return makePresetCell<PresetNameTableCellView>(*m_outlineView, selfRef(), item);
}

Ref<appkit::View> PresetGroupsViewController::makeCountTableCellView(const appkit::OutlineItem& item) {
    return makePresetCell<PresetCountTableCellView>(*m_outlineView, selfRef(), item);
}

Ref<appkit::View> PresetGroupsViewController::makeMoreTableCellView(const appkit::OutlineItem& item) {
    return makePresetCell<PresetMoreTableCellView>(*m_outlineView, selfRef(), item);
}

Ref<appkit::TableRowView> PresetGroupsViewController::rowViewForItem(appkit::OutlineView& outline,
                                                                     const appkit::OutlineItem&) {
    return FileTableRowView::reusedOrMade(outline);
}

bool PresetGroupsViewController::isGroupItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    // Groups are drawn as ordinary rows, so they get their name, count and more cells column by
    // column as presets do.
    return false;
}

bool PresetGroupsViewController::shouldShowOutlineCellForItem(appkit::OutlineView&,
                                                              const appkit::OutlineItem&) {
    // Without the disclosure triangle there is no control in the row for closing a group, in
    // keeping with an outline that is opened again after each model change.
    return false;
}

bool PresetGroupsViewController::selectionShouldChange(appkit::OutlineView&) {
    return true;
}

bool PresetGroupsViewController::shouldSelectItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool PresetGroupsViewController::shouldExpandItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    return true;
}

bool PresetGroupsViewController::shouldCollapseItem(appkit::OutlineView&, const appkit::OutlineItem&) {
    // Closing is still allowed if it comes by another way; the group then stays closed until
    // followModelChange next runs.
    return true;
}

void PresetGroupsViewController::outlineViewSelectionDidChange(const foundation::Notification&) {
    const auto& outline = m_outlineView.get();
    std::vector<Ref<EquatableObject>> items;
    // The rows come in ascending order, so the topmost selected row is the first of the manager's
    // items. With no row selected, an empty list is written, which clears the manager's selection.
    for (auto row : outline->selectedRowIndexes())
        if (auto item = foundation::dynamicCast<EquatableObject>(outline->itemAtRow(static_cast<int>(row))))
            items.push_back(item);
    groupsManager().setSelectedItems(std::move(items));
}

void PresetGroupsViewController::outlineViewItemDidExpand(const foundation::Notification&) {
    // Opening a group pushes the rows below it down, so the selected rows are worked out again
    // from the items.
    reloadSelection();
}

void PresetGroupsViewController::outlineViewItemDidCollapse(const foundation::Notification&) {
    // The presets of a closed group have no rows. If no selected item has a row left,
    // reloadSelection empties the manager's selection as well.
    reloadSelection();
}

// MARK: Keys and validation

void PresetGroupsViewController::keyDown(const appkit::Event& event) {
    // Key interpretation turns the arrow and delete keys into the commands named in
    // registerActions, which then arrive at the methods below.
    interpretKeyEvents({event});
}

void PresetGroupsViewController::moveUp(const Ref<foundation::Object>& sender) {
    // The outline moves its own selection; the manager learns of it through
    // outlineViewSelectionDidChange, so nothing is written to it here.
    m_outlineView->moveUp(sender);
}

void PresetGroupsViewController::moveDown(const Ref<foundation::Object>& sender) {
    m_outlineView->moveDown(sender);
}

void PresetGroupsViewController::deleteBackward(const Ref<foundation::Object>& sender) {
    // Only the outline's own answer: passing it up the chain would come back here.
    m_outlineView->perform("deleteBackward:", sender);
}

} // namespace velloran
