/*
 * Lists the unfinished tasks of the shared task manager and follows them as they come and go.
 * windowDidLoad() takes a first listing, then subscribes to the add and remove notes, which are
 * handled on the main queue. Their handlers update m_tasks, and reloadComponents() redraws the
 * table, the text for an empty list and the touch bar from it. viewFor() gives each cell its task
 * as the object value.
 */
#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/tasks/TaskDescriptionTableCellView.h>
#include <VelloranForPhotos/tasks/TaskMoreTableCellView.h>
#include <VelloranForPhotos/tasks/TaskProgressTableCellView.h>
#include <VelloranForPhotos/tasks/TaskStatusTableCellView.h>

#include <ledgerine/tasks/AbstractTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TouchBar.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>
#include <foundation/OperationQueue.h>

namespace velloran {

namespace {

// The task is stored as a Ref to Object, since std::any keeps the exact type it is given and the
// reader has to ask for that type.
template <class Cell>
foundation::Ref<appkit::View>
makeTaskCell(appkit::TableView& table, const foundation::Ref<foundation::Object>& owner,
             const std::vector<foundation::Ref<ledgerine::AbstractTask>>& tasks, int row) {
    auto view = table.makeView(Cell::defaultIdentifier(), owner);
    if (auto cell = foundation::dynamicCast<Cell>(view)) {
        // The sign is tested before the cast, which would turn -1 into a huge index. A row outside
        // the list sets no value.
        if (row >= 0 && static_cast<std::size_t>(row) < tasks.size())
            cell->setObjectValue(foundation::Ref<foundation::Object>(tasks[static_cast<std::size_t>(row)]));
    }
    return view;
}

} // namespace

void TaskManagerWindowController::registerOutlets(appkit::OutletTable& table) {
    table.add("noTasksTextField", &TaskManagerWindowController::m_noTasksTextField);
    table.add("taskTableView", &TaskManagerWindowController::m_taskTableView);
}

void TaskManagerWindowController::registerActions(foundation::ActionTable& table) {
    table.add("closeSheet:", &TaskManagerWindowController::closeSheet);
}

// Made on the first call and held by the static reference, so the controller outlives the closing
// of its sheet and its list is still there at the next opening.
const foundation::Ref<TaskManagerWindowController>& TaskManagerWindowController::shared() {
    static const foundation::Ref<TaskManagerWindowController> controller =
        foundation::make<TaskManagerWindowController>();
    return controller;
}

// Tests the fields instead of calling the accessors, which would make subscribers only to stop
// them. Both stop before the base teardown, so no note arrives in the middle of it.
void TaskManagerWindowController::deinit() {
    if (m_taskManagerDidAddTaskSubscriber) m_taskManagerDidAddTaskSubscriber->stop();
    if (m_taskManagerDidRemoveTaskSubscriber) m_taskManagerDidRemoveTaskSubscriber->stop();
    TouchBarWindowController::deinit();
}

foundation::Ref<quillet::NoteSubscriber>
TaskManagerWindowController::makeTaskManagerSubscriber(foundation::NotificationName name) const {
    auto subscriber = foundation::make<quillet::NoteSubscriber>();
    subscriber->setName(std::move(name));
    // Limits the subscriber to notes from the shared manager.
    subscriber->setObject(ledgerine::TaskManager::shared().selfRef());
    // The handlers change views, which must happen on the main queue.
    subscriber->setQueue(foundation::OperationQueue::main());
    return subscriber;
}

// Made once and kept, so that deinit() stops the same subscriber that windowDidLoad() started.
const foundation::Ref<quillet::NoteSubscriber>&
TaskManagerWindowController::taskManagerDidAddTaskSubscriber() {
    if (!m_taskManagerDidAddTaskSubscriber)
        m_taskManagerDidAddTaskSubscriber =
            makeTaskManagerSubscriber(ledgerine::TaskManager::didAddTaskNotification);
    return m_taskManagerDidAddTaskSubscriber;
}

const foundation::Ref<quillet::NoteSubscriber>&
TaskManagerWindowController::taskManagerDidRemoveTaskSubscriber() {
    if (!m_taskManagerDidRemoveTaskSubscriber)
        m_taskManagerDidRemoveTaskSubscriber =
            makeTaskManagerSubscriber(ledgerine::TaskManager::didRemoveTaskNotification);
    return m_taskManagerDidRemoveTaskSubscriber;
}

void TaskManagerWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    m_taskTableView->sizeToFit();
    // The tasks and the last add number come from one listing, so the number tells which add notes
    // the list already covers.
    auto listing = ledgerine::TaskManager::shared().listing();
    m_tasks = std::move(listing.tasks);
    m_listedAddNumber = listing.lastAddNumber;
    // Drops tasks of the listing that have already finished.
    reloadFilteredTasks();
    setupTouchBar();
    using Self = TaskManagerWindowController;
    // The callback captures nothing and receives the controller as an argument, so it holds no
    // reference of its own.
    taskManagerDidAddTaskSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.taskManagerDidAddTask(note); });
    taskManagerDidRemoveTaskSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification&) { self.taskManagerDidRemoveTask(); });
    // The reload inside reloadFilteredTasks() ran before the touch bar had its items; this one
    // includes them.
    reloadComponents();
    setTouchBar(nullptr);
}

void TaskManagerWindowController::setupTouchBar() {
    // The condition is constant, so the set does not depend on the state. The flexible space comes
    // first and pushes the close button to the far end.
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    quillet::DynamicButtonSettings close;
    close.title = localized("TaskManagerWindowCloseButton");
    // Weak, so that the button does not keep the controller alive.
    close.target = weakSelf();
    // Must match the name in registerActions().
    close.action = foundation::Selector("closeSheet:");
    set.addItem(close);
}

void TaskManagerWindowController::reloadComponents() {
    // The outlets are connected only once the window has loaded.
    if (!isWindowLoaded()) return;
    m_noTasksTextField->setHidden(!m_tasks.empty());
    m_taskTableView->reloadData();
    dynamicTouchBar()->reloadDisplayedItems();
}

// Removes finished tasks from this list alone; the task manager is not touched. Before the load
// there is nothing to filter, as windowDidLoad() fills the list.
void TaskManagerWindowController::reloadFilteredTasks() {
    if (!isWindowLoaded()) return;
    std::erase_if(m_tasks,
                  [](const foundation::Ref<ledgerine::AbstractTask>& task) { return task->isFinished(); });
    reloadComponents();
}

void TaskManagerWindowController::taskManagerDidAddTask(const foundation::Notification& note) {
    // The note of a task added before the window loaded may come after the load, which listed the task
    // already, or left it out as ended: one task is one row, and a task that ended unseen has none.
    if (ledgerine::TaskManager::addNumber(note) <= m_listedAddNumber) return;
    // A note that yields no task adds no row.
    if (auto task = ledgerine::TaskManager::task(note)) m_tasks.push_back(task);
    reloadComponents();
}

// Does not look up which task was removed; the filter asks each listed task whether it is
// finished.
void TaskManagerWindowController::taskManagerDidRemoveTask() {
    // While the user watches, a finished task stays with its final status.
    if (!window()->isVisible()) reloadFilteredTasks();
    // With a visible window the rows stay the same and are only drawn again.
    reloadComponents();
}

// Does nothing unless the window is attached as a sheet. Editing is ended before the sheet leaves
// its parent. The list and the subscribers are kept, so tasks are still followed while the sheet
// is closed.
void TaskManagerWindowController::closeSheet(const foundation::Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    auto parent = sheet->sheetParent();
    if (!parent) return;
    quillet::forceEndEditing(*sheet);
    parent->endSheet(sheet, appkit::modalResponseOK);
}

// This and the next three methods use the table outlet and m_tasks, so a row number is all they
// need; they require a loaded window.
foundation::Ref<appkit::View> TaskManagerWindowController::makeStatusTableCellView(int row) {
    return makeTaskCell<TaskStatusTableCellView>(*m_taskTableView, selfRef(), m_tasks, row);
}

foundation::Ref<appkit::View> TaskManagerWindowController::makeDescriptionTableCellView(int row) {
    return makeTaskCell<TaskDescriptionTableCellView>(*m_taskTableView, selfRef(), m_tasks, row);
}

foundation::Ref<appkit::View> TaskManagerWindowController::makeProgressTableCellView(int row) {
    return makeTaskCell<TaskProgressTableCellView>(*m_taskTableView, selfRef(), m_tasks, row);
}

foundation::Ref<appkit::View> TaskManagerWindowController::makeMoreTableCellView(int row) {
    return makeTaskCell<TaskMoreTableCellView>(*m_taskTableView, selfRef(), m_tasks, row);
}

int TaskManagerWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_tasks.size());
}

foundation::Ref<appkit::View>
TaskManagerWindowController::viewFor(appkit::TableView&, const foundation::Ref<appkit::TableColumn>& column,
                                     int row) {
    // AppKit passes no column when it asks for a group row, and this table has no view for one.
    if (!column) return nullptr;
    const auto& id = column->identifier();
    if (id == TaskStatusTableCellView::columnIdentifier()) return makeStatusTableCellView(row);
    if (id == TaskDescriptionTableCellView::columnIdentifier()) return makeDescriptionTableCellView(row);
    if (id == TaskProgressTableCellView::columnIdentifier()) return makeProgressTableCellView(row);
    if (id == TaskMoreTableCellView::columnIdentifier()) return makeMoreTableCellView(row);
    // A column with an unknown identifier stays empty.
    return nullptr;
}

foundation::Ref<appkit::TableRowView> TaskManagerWindowController::rowViewForRow(appkit::TableView& table,
                                                                                 int) {
    return FileTableRowView::reusedOrMade(table);
}

// Rows cannot be selected, so nothing here may depend on a selection.
bool TaskManagerWindowController::shouldSelectRow(appkit::TableView&, int) {
    return false;
}

// The height is the same for each row, whatever its task.
double TaskManagerWindowController::heightOfRow(appkit::TableView&, int) {
    return rowHeight;
}

} // namespace velloran
