/*
 * Follows tasks from their start to what the task window and its cells show, using tasks that end
 * at once, run a probe or wait at a gate. A test either calls execute(), which runs the task on
 * its own thread, or adds it to the shared TaskManager, where a worker runs it and notifications
 * carry the changes to the window and the cells. Those notifications are handled on the main
 * thread, so tests pump or settle before they look at the result. A closed gate keeps its worker
 * waiting, so it has to be opened before a test can settle or end.
 */
#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/tasks/TaskDescriptionTableCellView.h>
#include <VelloranForPhotos/tasks/TaskMonitorRegistration.h>
#include <VelloranForPhotos/tasks/TaskMoreTableCellView.h>
#include <VelloranForPhotos/tasks/TaskProgressTableCellView.h>
#include <VelloranForPhotos/tasks/TaskStatusTableCellView.h>

#include <ledgerine/tasks/AbstractTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/Gate.h>
#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/MenuItem.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/Registration.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using foundation::make;
using foundation::Ref;
using ledgerine::AbstractTask;
using ledgerine::TaskManager;
using namespace velloran;
using Status = AbstractTask::Status;

namespace {

// Runs its probe while running; a failing probe ends the task with an error.
class ProbeTask : public AbstractTask {
    VL_OBJECT(ProbeTask, AbstractTask)
public:
    std::string description() const override { return m_description; }
    // Runs on whichever thread runs the task: the test's own after execute(), a worker after
    // TaskManager::add(). It is handed the task, so it need not capture a reference to it.
    std::function<void(ProbeTask&)> probe;

protected:
    explicit ProbeTask(std::string description = "Probe") : m_description(std::move(description)) {}
    void run() override {
        // Without a probe the task does nothing and ends as done. An exception from the probe
        // passes out of run(), and the task then counts as finished with errors.
        if (probe) probe(*this);
    }

private:
    std::string m_description;
};

// Runs on a manager worker until the test opens it; every wait is bounded.
class GateTask : public AbstractTask {
    VL_OBJECT(GateTask, AbstractTask)
public:
    std::string description() const override { return "Gate"; }
    // A test may open the fixture's gate and TearDown opens it once more, so a second call must do
    // no harm.
    void open() { m_gate.open(); }

protected:
    GateTask() = default;
    // Cancelling does not end this wait: a cancelled task still sits here until the gate is
    // opened.
    void run() override { m_gate.enterAndWait(); }

private:
    testkit::Gate m_gate;
};

// The task runs on the calling thread, so it has ended by the time it is returned. Only done and
// stopped can be asked for: a cancel before execute() gives stopped, and any other value takes the
// plain path that ends as done.
Ref<ProbeTask> finishedTask(Status status) {
    auto task = make<ProbeTask>();
    if (status == Status::stopped) task->cancel();
    task->execute();
    return task;
}

std::optional<std::string> shownSymbol(TaskStatusTableCellView& cell) {
    auto& image = cell.selectionButton()->image();
    // A hidden button counts as no symbol even if it still has an image, because only what the
    // user can see matters here.
    if (!image || cell.selectionButton()->isHidden()) return std::nullopt;
    return image->symbolName();
}

// The cell is built in code and not loaded from an interface file, so awakeFromNib is called by
// hand to run the setup that loading would trigger.
template <class Cell> Ref<Cell> makeCell() {
    auto cell = make<Cell>(graphics::Rect(0, 0, 120, 38));
    cell->awakeFromNib();
    return cell;
}

// The item gets an action and nothing else, so validation can go only by the selector.
Ref<appkit::MenuItem> itemWithAction(const char* action) {
    auto item = make<appkit::MenuItem>();
    item->setAction(foundation::Selector(action));
    return item;
}

// Records on which thread each reload ran.
class WatchedStatusCell : public TaskStatusTableCellView {
    VL_OBJECT(WatchedStatusCell, TaskStatusTableCellView)
public:
    void reloadComponentValue() override {
        TaskStatusTableCellView::reloadComponentValue();
        // The flag sticks: one reload off the main thread leaves it true, however many correct
        // ones follow.
        offMainThread = offMainThread || !foundation::RunLoop::isMainThread();
    }
    bool offMainThread{false};

protected:
    explicit WatchedStatusCell(const graphics::Rect& frame) : TaskStatusTableCellView(frame) {}
};

class TaskMonitorTest : public testkit::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // All three registrations come before a controller loads its window, since the interface
        // file refers to classes by name.
        appkit::registerClasses();
        registerKitClasses();
        registerTaskMonitorClasses();
        host = make<appkit::Window>(graphics::Rect{0, 0, 800, 600}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 800, 600}));
        host->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // A test that leaves early at a failed assertion may not have opened its gate. Opening it
        // before the base class tears down lets the waiting worker finish.
        if (gate) gate->open();
        UITest::TearDown();
    }

    void open() {
        controller = make<TaskManagerWindowController>();
        // Asking for the window loads it, and that is when the controller takes in the tasks the
        // manager still holds.
        sheet = controller->window();
        // result stays empty until the sheet ends, so a test can tell a sheet still open from one
        // closed with some response.
        host->beginSheet(sheet, [this](appkit::ModalResponse response) { result = response; });
        // Not settle(): a test may keep a task running on purpose.
        pump();
        table = std::dynamic_pointer_cast<appkit::TableView>(driver().view(sheet->contentView(), "tasks"));
        noTasks =
            std::dynamic_pointer_cast<appkit::TextField>(driver().view(sheet->contentView(), "noTasks"));
        // A view that is missing or of another type leaves a null pointer after the cast, and both
        // are caught here before a test uses them.
        ASSERT_TRUE(table && noTasks);
    }
    // Settling waits for the task to end, so this is not for a GateTask whose gate is still
    // closed.
    void addAndSettle(const Ref<AbstractTask>& task) {
        TaskManager::shared().add(task);
        ASSERT_TRUE(settle());
    }
    Ref<appkit::TableColumn> column(const std::string& identifier) {
        for (auto& column : table->tableColumns())
            if (column->identifier() == identifier) return column;
        // Without a match the caller gets a new column with the same identifier and never null, so
        // a lookup that finds nothing is not mistaken for the null column case.
        return make<appkit::TableColumn>(identifier);
    }

    Ref<appkit::Window> host;
    Ref<TaskManagerWindowController> controller;
    Ref<appkit::Window> sheet;
    Ref<appkit::TableView> table;
    Ref<appkit::TextField> noTasks;
    // Set by tests that block a single task. TearDown opens it, so a test with more gates has to
    // open the others itself.
    Ref<GateTask> gate;
    std::optional<appkit::ModalResponse> result;
};

// Needs no host window, so it does without the fixture and registers the classes itself before the
// file is checked against them.
TEST(TaskMonitorInterfaceFile, connectsOnlyOutletsActionsAndKeysItsClassesHave) {
    appkit::registerClasses();
    registerKitClasses();
    registerTaskMonitorClasses();
    auto problems = appkit::checkInterfaceFile(std::string(VL_SOURCE_DIR) +
                                               "/VelloranForPhotos/resources/TaskManagerWindow.ui.json");
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

TEST_F(TaskMonitorTest, finishedTasksStayWhileVisibleAndGoWhenATaskIsRemovedWhileHidden) {
    open();
    EXPECT_TRUE(controller->tasks().empty());
    EXPECT_FALSE(noTasks->isHidden());

    auto first = make<ProbeTask>("First");
    addAndSettle(first);
    ASSERT_EQ(controller->tasks().size(), 1u);
    EXPECT_EQ(controller->tasks()[0], first);
    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(noTasks->isHidden());
    EXPECT_EQ(table->numberOfRows(), 1);
    auto status = std::dynamic_pointer_cast<TaskStatusTableCellView>(controller->makeStatusTableCellView(0));
    ASSERT_TRUE(status);
    EXPECT_EQ(shownSymbol(*status), "checkmark.circle");

    auto second = make<ProbeTask>("Second");
    addAndSettle(second);
    EXPECT_EQ(controller->tasks().size(), 2u) << "nothing is dropped while the window is visible";

    // The sheet has to be gone before the third task is added, because finished tasks are dropped
    // only while the window is hidden.
    ASSERT_TRUE(driver().endSheet(sheet, appkit::modalResponseCancel));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(sheet->isVisible());
    // When this task ends the manager removes it, and with the window hidden that removal clears
    // every finished row: First and Second go along with Third, and the empty label returns.
    addAndSettle(make<ProbeTask>("Third"));
    EXPECT_TRUE(controller->tasks().empty());
    EXPECT_FALSE(noTasks->isHidden());
}

TEST_F(TaskMonitorTest, loadingListsOnlyUnfinishedTasksAndARunningOneCanBeCancelledFromItsRow) {
    gate = make<GateTask>();
    TaskManager::shared().add(gate);
    // Waits until a worker has really started the task, so that the window loads with a running
    // task and not with one still queued.
    ASSERT_TRUE(driver().pumpUntil([&] { return gate->status() == Status::running; }));

    open();
    ASSERT_EQ(controller->tasks().size(), 1u);
    EXPECT_EQ(controller->tasks()[0], gate);
    // Both cells are kept and checked again after the task has ended, which shows that they update
    // by themselves without being asked for anew.
    auto status = std::dynamic_pointer_cast<TaskStatusTableCellView>(
        controller->viewFor(*table, column("TaskStatusTableColumn"), 0));
    auto more = std::dynamic_pointer_cast<TaskMoreTableCellView>(
        controller->viewFor(*table, column("TaskMoreTableColumn"), 0));
    ASSERT_TRUE(status && more);
    EXPECT_EQ(shownSymbol(*status), std::nullopt);
    EXPECT_TRUE(status->progressIndicator()->isAnimating());
    EXPECT_TRUE(more->validateMenuItem(itemWithAction("cancelTask:")));

    // Cancelling only marks the task. Its status turns to stopped once run() returns, and that
    // takes the opened gate.
    more->cancelTask(nullptr);
    EXPECT_TRUE(gate->isCancelled());
    gate->open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(gate->status(), Status::stopped);
    EXPECT_EQ(shownSymbol(*status), "xmark.circle") << "the cell follows its task";
    EXPECT_FALSE(status->progressIndicator()->isAnimating());
    EXPECT_TRUE(status->progressIndicator()->isHidden());
    EXPECT_FALSE(more->validateMenuItem(itemWithAction("cancelTask:")));
    // The stopped task keeps its row because the window is still visible.
    EXPECT_EQ(controller->tasks().size(), 1u);
}

TEST_F(TaskMonitorTest, aTaskAddedJustBeforeTheWindowLoadsIsListedOnce) {
    // A host opens the monitor right after an Apply has added its task, before the add notes have all been
    // delivered (each waits for the host's own observer on the main queue): one task is one row.
    bool heard = false;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        TaskManager::didAddTaskNotification, nullptr, foundation::OperationQueue::main(),
        [&heard](const foundation::Notification&) { heard = true; });
    auto first = make<GateTask>();
    auto second = make<GateTask>();
    // Opens both gates on every way out of the test, including a failed assertion, since the
    // fixture's gate member holds only one task.
    struct Opened {
        Ref<GateTask> first, second;
        ~Opened() {
            first->open();
            second->open();
        }
    } opened{first, second};
    TaskManager::shared().add(first);
    TaskManager::shared().add(second);

    open();
    ASSERT_TRUE(driver().pumpUntil([&] { return heard; }));
    first->open();
    second->open();
    ASSERT_TRUE(settle());
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
    // Loading takes both tasks from the manager, and then a note arrives for each. Without a check
    // for tasks already listed that would make four rows instead of two. The order is the order of
    // adding.
    EXPECT_EQ(controller->tasks(), (std::vector<Ref<AbstractTask>>{first, second}));
    EXPECT_EQ(table->numberOfRows(), 2);
}

TEST_F(TaskMonitorTest, aTaskThatEndedBeforeTheWindowLoadedGetsNoRowWhenItsAddNoteComesLate) {
    // The add notes wait in line behind one that waits for the main queue: a short task has come and gone
    // before the window loads, and its note comes after the load. Only the task still running is listed.
    int heard = 0;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        TaskManager::didAddTaskNotification, nullptr, foundation::OperationQueue::main(),
        [&heard](const foundation::Notification&) { ++heard; });
    gate = make<GateTask>();
    TaskManager::shared().add(gate);
    // It has no probe, so it ends as soon as a worker picks it up, while the gate task before it
    // stays running.
    auto brief = make<ProbeTask>("Brief");
    TaskManager::shared().add(brief);
    // Without serving the main queue, so that the notes stay held; a worker runs the task at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The manager drops a task once it has ended, so its absence from the list is the sign that
    // the short task is over.
    const auto listed = [&] {
        const auto tasks = TaskManager::shared().tasks();
        return std::find(tasks.begin(), tasks.end(), brief) != tasks.end();
    };
    while (listed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(listed()) << "the short task did not end";
    // Guards the setup: had a note been delivered by now, the window would not meet a late one and
    // the test would pass without showing anything.
    ASSERT_EQ(heard, 0) << "the notes were not held";

    open();
    // Two tasks were added, so two notes are due. The extra pump afterwards gives the controller
    // its turn at anything still queued behind the last one.
    ASSERT_TRUE(driver().pumpUntil([&] { return heard == 2; }));
    pump();
    // The lambda writes to a local through a reference, so the observer must not outlive this
    // test.
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(controller->tasks(), (std::vector<Ref<AbstractTask>>{gate}));
    EXPECT_EQ(table->numberOfRows(), 1);

    // A task added once the window has loaded is listed, and stays once it has ended.
    gate->open();
    // The gate task is already open, so settling ends both tasks. Both keep their rows because the
    // window is visible.
    auto later = make<ProbeTask>("Later");
    addAndSettle(later);
    EXPECT_EQ(controller->tasks(), (std::vector<Ref<AbstractTask>>{gate, later}));
}

TEST_F(TaskMonitorTest, rowsAreUnselectableFixedHeightAndUnknownColumnsGetNoCell) {
    open();
    addAndSettle(make<ProbeTask>());
    EXPECT_FALSE(controller->shouldSelectRow(*table, 0));
    EXPECT_EQ(controller->heightOfRow(*table, 0), 38.0);
    EXPECT_TRUE(std::dynamic_pointer_cast<FileTableRowView>(controller->rowViewForRow(*table, 0)));
    // An unknown identifier and a missing column both give null, and the table then shows no cell
    // there.
    EXPECT_EQ(controller->viewFor(*table, make<appkit::TableColumn>("OtherTableColumn"), 0), nullptr);
    EXPECT_EQ(controller->viewFor(*table, nullptr, 0), nullptr);
    for (const char* id : {"TaskStatusTableColumn", "TaskDescriptionTableColumn", "TaskProgressTableColumn",
                           "TaskMoreTableColumn"})
        EXPECT_NE(controller->viewFor(*table, column(id), 0), nullptr) << id;
    auto description = std::dynamic_pointer_cast<TaskDescriptionTableCellView>(
        controller->viewFor(*table, column("TaskDescriptionTableColumn"), 0));
    ASSERT_TRUE(description);
    // "Probe" is the default description of ProbeTask, so the text has come all the way from the
    // task to the cell.
    EXPECT_EQ(description->textTextField()->stringValue(), "Probe");
}

TEST_F(TaskMonitorTest, theCloseButtonsEndOnlyASheetWithResponseOne) {
    // Reloading before the window exists must do nothing, and above all must not load the window
    // as a side effect.
    auto unloaded = make<TaskManagerWindowController>();
    unloaded->reloadFilteredTasks();
    EXPECT_FALSE(unloaded->isWindowLoaded());

    open();
    ASSERT_TRUE(controller->makeTouchBar());
    Ref<appkit::Button> close;
    for (auto& button : controller->dynamicTouchBar()->buttons())
        if (button->title() == "Close") close = button;
    ASSERT_TRUE(close);
    close->performClick();
    ASSERT_TRUE(settle());
    // Closing from the touch bar answers OK, which differs from the cancel response another test
    // passes to endSheet itself.
    EXPECT_EQ(result, appkit::modalResponseOK);

    // This window is shown on its own and belongs to no sheet, so closeSheet has nothing to end
    // and must leave it on screen.
    auto loose = make<TaskManagerWindowController>();
    auto window = loose->window();
    window->makeKeyAndOrderFront();
    loose->closeSheet(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TaskMonitorTest, statusCellsShowTheSymbolOfEachStatusAndSpinOnlyForARunningTask) {
    auto cell = makeCell<TaskStatusTableCellView>();
    struct Case {
        const char* name;
        // std::any keeps the exact type put into it, so each task is first converted to
        // Ref<foundation::Object>, the same type in every task case.
        std::any value;
        std::optional<std::string> symbol;
    };
    auto failed = make<ProbeTask>();
    // The exception leaves run() and is caught by the task, so execute() returns normally with the
    // error recorded.
    failed->probe = [](ProbeTask&) { throw std::runtime_error("no file"); };
    failed->execute();
    Case cases[] = {
        {"not started", Ref<foundation::Object>(make<ProbeTask>()), "circle"},
        {"done", Ref<foundation::Object>(finishedTask(Status::done)), "checkmark.circle"},
        {"done with errors", Ref<foundation::Object>(failed), "exclamationmark.circle"},
        {"stopped", Ref<foundation::Object>(finishedTask(Status::stopped)), "xmark.circle"},
        {"no value", std::any(), std::nullopt},
        {"not a task", std::string("IMG_0001.JPG"), std::nullopt},
    };
    for (auto& c : cases) {
        // One cell goes through all the cases in turn, so each value must also clear what the last
        // one left: "no value" comes right after "stopped" and may not keep its symbol.
        cell->setObjectValue(c.value);
        EXPECT_EQ(shownSymbol(*cell), c.symbol) << c.name;
        EXPECT_FALSE(cell->progressIndicator()->isAnimating()) << c.name;
        EXPECT_TRUE(cell->progressIndicator()->isHidden()) << c.name;
    }

    auto running = make<ProbeTask>();
    // The checks sit inside the probe because the task has the running status only during run().
    // execute() keeps all this on the test's thread, where views may be touched.
    running->probe = [&](ProbeTask& task) {
        cell->setObjectValue(Ref<foundation::Object>(task.selfRef()));
        EXPECT_EQ(shownSymbol(*cell), std::nullopt);
        EXPECT_TRUE(cell->selectionButton()->isHidden());
        EXPECT_TRUE(cell->progressIndicator()->isAnimating());
        EXPECT_FALSE(cell->progressIndicator()->isHidden());
    };
    running->execute();
    // The note that the task has ended reaches the cell through the main queue, so the symbol
    // changes only after settling.
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownSymbol(*cell), "checkmark.circle");
    EXPECT_FALSE(cell->progressIndicator()->isAnimating());
}

TEST_F(TaskMonitorTest, cellsFollowOnlyTheirCurrentTaskOnTheMainThread) {
    auto status = makeCell<WatchedStatusCell>();
    auto description = makeCell<TaskDescriptionTableCellView>();
    auto progress = makeCell<TaskProgressTableCellView>();

    auto former = make<ProbeTask>("Former");
    auto current = make<ProbeTask>("Current");
    // Each cell is given the former task and then the current one, so it has a subscription to
    // drop as well as one to take up.
    for (const Ref<foundation::Object>& task :
         {Ref<foundation::Object>(former), Ref<foundation::Object>(current)}) {
        status->setObjectValue(task);
        description->setObjectValue(task);
        progress->setObjectValue(task);
    }
    EXPECT_EQ(description->textTextField()->stringValue(), "Current");
    EXPECT_EQ(progress->progressIndicator()->doubleValue(), 0.0);

    // Only the former task runs here. The current one has not started, so a cell that follows it
    // correctly still shows the empty circle and zero progress.
    TaskManager::shared().add(former);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownSymbol(*status), "circle") << "notes of the former task no longer reach the cell";
    EXPECT_EQ(progress->progressIndicator()->doubleValue(), 0.0);

    TaskManager::shared().add(current);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownSymbol(*status), "checkmark.circle");
    EXPECT_EQ(progress->progressIndicator()->doubleValue(), 1.0);
    // The manager ran both tasks on workers, so a cell that reloaded straight from the sender's
    // thread would have set this flag.
    EXPECT_FALSE(status->offMainThread);

    // Reuse must wipe the old task's traces: the text goes from "Current" to empty and the
    // progress from 1.0 back to 0.0.
    description->prepareForReuse();
    progress->prepareForReuse();
    EXPECT_EQ(description->textTextField()->stringValue(), "");
    EXPECT_EQ(progress->progressIndicator()->doubleValue(), 0.0);
}

TEST_F(TaskMonitorTest, cancelIsOfferedAndActsOnlyWhileTheTaskRuns) {
    auto cell = makeCell<TaskMoreTableCellView>();
    struct Case {
        const char* name;
        std::any value;
    } cases[] = {
        {"not started", Ref<foundation::Object>(make<ProbeTask>())},
        {"done", Ref<foundation::Object>(finishedTask(Status::done))},
        {"stopped", Ref<foundation::Object>(finishedTask(Status::stopped))},
        {"no value", std::any()},
        {"not a task", std::string("IMG_0001.JPG")},
    };
    for (auto& c : cases) {
        cell->setObjectValue(c.value);
        EXPECT_FALSE(cell->canCancelTask()) << c.name;
        EXPECT_FALSE(cell->validateMenuItem(itemWithAction("cancelTask:"))) << c.name;
        auto task = cell->abstractTask();
        // The stopped task was cancelled before it ran, so the test compares with the state before
        // the call instead of expecting false. The last two cases have no task at all, hence the
        // null checks.
        const bool wasCancelled = task && task->isCancelled();
        cell->cancelTask(nullptr);
        if (task) {
            EXPECT_EQ(task->isCancelled(), wasCancelled) << c.name;
        }
    }

    auto running = make<ProbeTask>();
    // The task is cancelled from within its own run(), the one moment when the cell offers it. The
    // probe then returns normally, yet the task ends as stopped and not as done.
    running->probe = [&](ProbeTask& task) {
        cell->setObjectValue(Ref<foundation::Object>(task.selfRef()));
        EXPECT_TRUE(cell->validateMenuItem(itemWithAction("cancelTask:")));
        EXPECT_FALSE(cell->validateMenuItem(itemWithAction("copy:"))) << "other items get the base's answer";
        EXPECT_TRUE(cell->respondsTo(foundation::Selector("cancelTask:")));
        cell->cancelTask(nullptr);
    };
    running->execute();
    EXPECT_EQ(running->status(), Status::stopped);
    // Lets notes still queued for the cell arrive while the cell exists.
    ASSERT_TRUE(settle());
}

} // namespace
