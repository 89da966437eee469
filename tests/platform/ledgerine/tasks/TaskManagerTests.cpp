/*
 * Runs import, edition and export tasks through the task manager against an in-memory engine, and
 * checks the limits on engine processes and workers. A test plants tags or failures in the engine,
 * adds a task, lets it finish, then reads its status, errors and result. Imported editors are the
 * input for editions, which write changes through the engine, and for exports, which write files
 * to a folder. Where timing matters, a gate holds a task inside its run until the test opens it;
 * the gate has to be opened before anything waits for that task.
 */
#include "Fixtures.h"

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <testkit/Gate.h>

#include <platform/foundation/AffinityGuard.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace task_manager_tests {

using namespace ledgerine;
using tagwright::TagName;
namespace fs = std::filesystem;

namespace {

// Each test gets an in-memory engine as the shared one, and gives the real one back afterwards.
class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        // Time and pending work of the main loop are shared by the whole program, so each test
        // starts them afresh.
        foundation::RunLoop::main().resetWithVirtualClock();
        m_engine = std::make_shared<InMemoryEngine>();
        setSharedEngine(m_engine);
        // The switch belongs to a shared object, so it is set here and again in TearDown, in case
        // a test stops while writes are off.
        EditionManager::shared().setWritesDisabled(false);
        // The engine stores Artist under IFD0, while the tests ask the editors for EXIF. The
        // import has to map one to the other, whereas the export keeps IFD0.
        m_engine->setTags("/photos/a.jpg",
                          {{"IFD0", "Artist", EngineValue::single("Ann"), EngineValue::single("Ann"), {}},
                           {"IPTC", "City", EngineValue::single("Paris"), EngineValue::single("Paris"), {}}});
        m_engine->setTags("/photos/b.jpg",
                          {{"IFD0", "Artist", EngineValue::single("Bo"), EngineValue::single("Bo"), {}}});
    }

    void TearDown() override {
        EditionManager::shared().setWritesDisabled(false);
        setSharedEngine(nullptr);
    }

    // Imports and waits: when runNow returns, the task has ended and its result can be read. The
    // editors come in the order of the sources, without those that could not be read.
    std::vector<foundation::Ref<TagEditor>> import(std::vector<TagStorageSource> sources) {
        auto task =
            foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(std::move(sources)));
        TaskManager::shared().add(task);
        TaskManager::shared().runNow();
        // An assertion that returns early is not possible in a function with a result, hence the
        // expectation.
        EXPECT_EQ(task->status(), AbstractTask::Status::done);
        return task->result();
    }

    // The same object the tasks reach as the shared engine, kept here so that tests can plant tags
    // and failures and look at reads and writes.
    std::shared_ptr<InMemoryEngine> m_engine;
};

// A task that waits until the test lets it go, so that a test sees it running.
class GateTask : public AbstractTask {
    VL_OBJECT(GateTask, AbstractTask)
public:
    std::string description() const override { return "gate"; }

    void open() { m_gate.open(); }
    // True once run() has reached the gate. A test that looks at the running state must wait for
    // this first, because the task starts on another thread.
    bool waitUntilRunning() { return m_gate.waitUntilEntered(); }

protected:
    GateTask() = default;

    void run() override {
        // The cancellation check is handed to the gate, so the wait can take a cancelled task into
        // account.
        m_gate.enterAndWait([this] { return isCancelled(); });
        // Added once the gate is passed. A task that reports errors but was not cancelled still
        // ends as done.
        addError("gate error");
    }

private:
    testkit::Gate m_gate{std::chrono::seconds(30)};
};

} // namespace

TEST_F(Tasks, importReadsEveryFileItCanAndReportsTheOthers) {
    // The missing file stands in the middle, so its gap must close: b.jpg becomes the second
    // editor.
    const auto editors = import({TagStorageSource("/photos/a.jpg"), TagStorageSource("/photos/missing.jpg"),
                                 TagStorageSource("/photos/b.jpg")});
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[0]->storageSource().url, "/photos/a.jpg");
    EXPECT_EQ(editors[1]->currentValue(TagName("EXIF", "Artist")), "Bo");
    EXPECT_EQ(editors[0]->currentValue(TagName("IPTC", "City")), "Paris");
}

TEST_F(Tasks, aLargeImportReadInGroupsKeepsEachFileWithItsOwnTagsAndError) {
    // Enough files that they are read several to a request; every seventh is missing or fails.
    std::vector<TagStorageSource> sources;
    // Filled in the order of the files, which is also the order the task must report in, however
    // the reads are grouped.
    std::vector<std::string> expectedErrors;
    for (int index = 0; index < 60; ++index) {
        const std::string path = "/photos/many-" + std::to_string(index) + ".jpg";
        sources.emplace_back(path);
        // Matches 3, 10, 17 and so on up to 59, which is nine files without tags. File 50 is not
        // among them, as 50 % 7 is 1, so its failure makes ten errors and leaves 50 editors.
        if (index % 7 == 3) {
            expectedErrors.push_back(EngineError(EngineError::Code::fileNotFound, path).what());
            continue;
        }
        // Every value carries its file's number, so tags handed to the wrong file of a group would
        // show.
        m_engine->setTags(path, {{"IFD0",
                                  "Artist",
                                  EngineValue::single("A" + std::to_string(index)),
                                  EngineValue::single("A" + std::to_string(index)),
                                  {}}});
        if (index == 50) expectedErrors.push_back(EngineError(EngineError::Code::engineDied, path).what());
    }
    // File 50 has tags like its neighbours, but reading it fails. The others read in the same
    // request must still get theirs.
    m_engine->failWith(EngineError::Code::engineDied, "/photos/many-50.jpg");

    auto task = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(sources));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    EXPECT_EQ(task->status(), AbstractTask::Status::done);
    EXPECT_EQ(task->errors(), expectedErrors);
    const auto editors = task->result();
    ASSERT_EQ(editors.size(), sources.size() - expectedErrors.size());
    // Position in the result, which moves on only for files that were read and so falls behind
    // index after each gap.
    size_t next = 0;
    for (int index = 0; index < 60; ++index) {
        if (index % 7 == 3 || index == 50) continue;
        SCOPED_TRACE(index);
        ASSERT_LT(next, editors.size());
        EXPECT_EQ(editors[next]->storageSource().url, sources[static_cast<size_t>(index)].url);
        EXPECT_EQ(editors[next]->currentValue(TagName("EXIF", "Artist")), "A" + std::to_string(index));
        ++next;
    }
    // The count is of files, not requests: 60 means each one was asked for once, and the failure
    // did not cause its group to be read again.
    EXPECT_EQ(m_engine->readCount(), sources.size());
}

TEST_F(Tasks, importOfAFileThatFailsGivesAnErrorAndNoEditor) {
    m_engine->failWith(EngineError::Code::timedOut, "/photos/a.jpg");
    auto task = foundation::make<ImportTagEditorsTask>(
        ImportTagEditorsTask::Settings({TagStorageSource("/photos/a.jpg")}));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    // A file's failure belongs to the errors and not to the status, even when it is the only file.
    EXPECT_EQ(task->status(), AbstractTask::Status::done);
    EXPECT_TRUE(task->result().empty());
    ASSERT_EQ(task->errors().size(), 1u);
    EXPECT_NE(task->errors()[0].find("did not answer in time"), std::string::npos);
    // Failed files count towards progress too, otherwise the task would end below 1.
    EXPECT_DOUBLE_EQ(task->progress(), 1.0);
}

TEST_F(Tasks, aTaskGoesThroughItsStatusesWithNotificationsAndLeavesTheList) {
    // The task monitor sees each task appear, run, finish and go, on the main queue.
    auto gate = foundation::make<GateTask>();
    std::vector<std::string> events;
    std::mutex mutex;
    auto& center = foundation::NotificationCenter::defaultCenter();
    const auto main = foundation::OperationQueue::main();
    // Listens for tasks from any sender, so the callback has to pick out the gate. The status
    // observer below is registered for the gate itself and needs no such test.
    auto added = center.addObserver(
        TaskManager::didAddTaskNotification, nullptr, main, [&](const foundation::Notification& note) {
            EXPECT_TRUE(foundation::RunLoop::isMainThread());
            std::lock_guard lock(mutex);
            if (TaskManager::task(note) == gate)
                events.push_back("added " + TaskManager::task(note)->description());
        });
    auto removed = center.addObserver(TaskManager::didRemoveTaskNotification, nullptr, main,
                                      [&](const foundation::Notification& note) {
                                          std::lock_guard lock(mutex);
                                          if (TaskManager::task(note) == gate) events.push_back("removed");
                                      });
    // Expected twice: when the task starts running and when it is done.
    auto status = center.addObserver(AbstractTask::didUpdateStatusNotification, gate, main,
                                     [&](const foundation::Notification&) {
                                         EXPECT_TRUE(foundation::RunLoop::isMainThread());
                                         std::lock_guard lock(mutex);
                                         events.push_back("status");
                                     });

    TaskManager::shared().add(gate);
    // Without this wait, the checks for the running status and the task list would race with the
    // worker thread.
    ASSERT_TRUE(gate->waitUntilRunning());
    EXPECT_EQ(gate->status(), AbstractTask::Status::running);
    EXPECT_EQ(TaskManager::shared().tasks(), std::vector<foundation::Ref<AbstractTask>>{gate});
    // Has to come before runNow, which waits for the task to end while the task waits for the
    // gate.
    gate->open();
    TaskManager::shared().runNow();
    EXPECT_EQ(gate->status(), AbstractTask::Status::done);
    EXPECT_EQ(gate->errors(), std::vector<std::string>{"gate error"});
    EXPECT_TRUE(TaskManager::shared().tasks().empty());

    // The observers are called through the main queue, so the loop must deliver what is still
    // pending before they are removed, or the last events would be lost.
    ASSERT_TRUE(foundation::RunLoop::main().settle(30));
    center.removeObserver(added);
    center.removeObserver(removed);
    center.removeObserver(status);
    std::lock_guard lock(mutex);
    // Status notes carry no state of their own (observers read the task), so their order is what counts.
    EXPECT_EQ(events, (std::vector<std::string>{"added gate", "status", "status", "removed"}));
}

TEST_F(Tasks, aCancelledTaskEndsStopped) {
    auto gate = foundation::make<GateTask>();
    TaskManager::shared().add(gate);
    ASSERT_TRUE(gate->waitUntilRunning());
    // Cancelled while run() is held at the gate. Opening it afterwards lets run() return normally,
    // and the task must still end as stopped rather than done.
    gate->cancel();
    gate->open();
    TaskManager::shared().runNow();
    EXPECT_EQ(gate->status(), AbstractTask::Status::stopped);
    EXPECT_TRUE(gate->isFinished());
}

TEST_F(Tasks, anEditionWritesWhatChangedUnlessWritesAreOff) {
    const auto editors = import({TagStorageSource("/photos/a.jpg")});
    ASSERT_EQ(editors.size(), 1u);
    const auto editor = editors.front();

    // Filled by the observer with the history of the latest flush, so it is looked at only after
    // both editions have run.
    std::shared_ptr<const EditionHistory> history;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        EditionManager::didFlushHistoryNotification, nullptr, nullptr,
        [&](const foundation::Notification& note) { history = EditionManager::history(note); });

    EditionManager::shared().setWritesDisabled(true);
    // The closure holds its own reference to the editor, so the editor lives for as long as the
    // task may need it.
    TaskManager::shared().add(foundation::make<EditionTask>(
        std::nullopt, [editor] { editor->setValue(TagName("EXIF", "Artist"), "Cy"); }));
    TaskManager::shared().runNow();
    EXPECT_TRUE(m_engine->writes().empty()) << "the extension never writes a file";
    // With writes off, the edition still changes the editor. The value stays unwritten there and
    // is picked up by the next edition that may write.
    EXPECT_EQ(editor->currentValue(TagName("EXIF", "Artist")), "Cy");

    EditionManager::shared().setWritesDisabled(false);
    // This edition touches only City, and no value means removal. The single write that follows
    // must also carry the Artist set earlier, with both changes in one set of assignments.
    TaskManager::shared().add(foundation::make<EditionTask>(
        "Set city", [editor] { editor->setValue(TagName("IPTC", "City"), std::nullopt); }));
    TaskManager::shared().runNow();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    ASSERT_EQ(m_engine->writes().size(), 1u);
    EXPECT_EQ(
        m_engine->writes()[0].assignments,
        (std::vector<TagAssignment>{TagAssignment::set("EXIF", "Artist", "Cy", TagAssignment::Form::raw),
                                    TagAssignment::remove("IPTC", "City")}));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->tagNames({editor}), (std::set<TagName>{{"EXIF", "Artist"}, {"IPTC", "City"}}));
    // Being edited and being unwritten are separate states: after the write the tag still counts
    // as edited, but nothing is left to write.
    EXPECT_TRUE(editor->isValueEdited(TagName("EXIF", "Artist")));
    EXPECT_TRUE(editor->unwrittenValues().empty());
}

TEST_F(Tasks, exportWritesOneSidecarPerEditorAndReportsMissingData) {
    const auto editors = import({TagStorageSource("/photos/a.jpg"), TagStorageSource("/photos/b.jpg")});
    ASSERT_EQ(editors.size(), 2u);
    // Set outside an edition task, so the file's stored tags still say Ann, which is what the
    // export must show.
    editors[0]->setValue(TagName("EXIF", "Artist"), "Ann, Cy");
    m_engine->setContainerSidecar("/photos/a.jpg", SidecarType::icc, "profile-a");
    const fs::path folder = fixtures::freshFolder("Tasks-export");
    // Takes the name the first sidecar would get, so the export has to use a-2.json and leave this
    // one alone.
    fixtures::writeFile(folder / "a.json", "existing");

    // Exports both editors as one type and returns the finished task, so that its errors and
    // written files can be read.
    const auto exportAs = [&](const std::string& type) {
        ExportTagValuesTask::Settings settings(editors);
        settings.destinationFolder = folder;
        settings.fileType = type;
        auto task = foundation::make<ExportTagValuesTask>(settings);
        TaskManager::shared().add(task);
        TaskManager::shared().runNow();
        return task;
    };

    auto json = exportAs("json");
    EXPECT_TRUE(json->errors().empty());
    EXPECT_EQ(json->writtenFiles(), (std::vector<fs::path>{folder / "a-2.json", folder / "b.json"}));
    EXPECT_EQ(fixtures::readFile(folder / "a.json"), "existing");
    // The file's stored tags under the places they were read from, in the engine command's shapes; the
    // unwritten edit stays the editor's.
    EXPECT_EQ(nlohmann::json::parse(fixtures::readFile(folder / "a-2.json")),
              nlohmann::json::parse(
                  R"([{"SourceFile": "/photos/a.jpg", "IFD0:Artist": "Ann", "IPTC:City": "Paris"}])"));

    auto csv = exportAs("csv");
    EXPECT_EQ(fixtures::readFile(folder / "b.csv"), "SourceFile,IFD0:Artist\n/photos/b.jpg,Bo\n");

    // Only a.jpg was given a profile. The missing one for b.jpg is an error of its own and must
    // not leave an empty file behind or stop the other.
    auto icc = exportAs("icc");
    EXPECT_EQ(icc->writtenFiles(), std::vector<fs::path>{folder / "a.icc"});
    ASSERT_EQ(icc->errors().size(), 1u) << "b.jpg has no colour profile";
    EXPECT_FALSE(fs::exists(folder / "b.icc"));

    // One error for the whole task, not one for each of the two editors.
    auto unknown = exportAs("tiff");
    EXPECT_EQ(unknown->errors().size(), 1u);
}

// A photo whose name takes all 255 bytes a folder allows still exports: the sidecar's name is shortened,
// between characters, so that the counter and the extension stay whole.
TEST_F(Tasks, aPhotoNameOfTheLongestLengthStillExports) {
    // One byte plus 125 characters of two bytes gives 251, and the four bytes of .jpg bring the
    // name to 255.
    std::string stem = "a";
    while (stem.size() + 2 <= 251)
        stem += "\u00e9"; // two bytes each, so that the cut falls inside a character
    const std::string photo = "/photos/" + stem + ".jpg";
    ASSERT_EQ(fs::path(photo).filename().string().size(), 255u);
    m_engine->setTags(photo,
                      {{"IFD0", "Artist", EngineValue::single("Ann"), EngineValue::single("Ann"), {}}});
    m_engine->setContainerSidecar(photo, SidecarType::icc, "profile");
    const auto editors = import({TagStorageSource(photo)});
    ASSERT_EQ(editors.size(), 1u);
    const fs::path folder = fixtures::freshFolder("Tasks-long-name");

    // The second json export finds the first one's name taken, so it needs room for a counter as
    // well as for the extension.
    for (const char* type : {"json", "json", "icc"}) {
        ExportTagValuesTask::Settings settings(editors);
        settings.destinationFolder = folder;
        settings.fileType = type;
        auto task = foundation::make<ExportTagValuesTask>(settings);
        TaskManager::shared().add(task);
        TaskManager::shared().runNow();
        ASSERT_TRUE(task->errors().empty()) << type << ": " << task->errors().front();
        ASSERT_EQ(task->writtenFiles().size(), 1u);
        const std::string name = task->writtenFiles()[0].filename().string();
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_TRUE(name.ends_with(std::string(".") + type)) << name;
        // The stem holds neither a dash nor a dot, so the first of either ends the part taken from
        // the photo's name.
        const std::string base = name.substr(0, name.find_first_of("-."));
        EXPECT_TRUE(stem.starts_with(base)) << name;
        // Whole characters after the leading a always give an odd length. With .json, 250 bytes
        // are left for the stem; a cut there would split a character, so 249 is the most that
        // fits.
        EXPECT_EQ(base.size() % 2, 1u) << "cut between characters: " << name;
    }
    // Three exports, three files: none replaced another, and nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

// Edition tasks keep one lane: the next one waits until the one before it has ended, while other tasks
// go on beside it.
TEST_F(Tasks, editionTasksRunOneAtATimeWhileOtherTasksGoOn) {
    testkit::Gate gate(std::chrono::seconds(30));
    // Atomic because a worker sets it while the test's thread reads it.
    std::atomic<bool> secondStarted = false;
    auto first = foundation::make<EditionTask>(std::nullopt, [&] { gate.enterAndWait(); });
    auto second = foundation::make<EditionTask>(std::nullopt, [&] { secondStarted = true; });
    TaskManager::shared().add(first);
    // The first edition must be in the lane before the second is added, or the order of the two
    // would not be certain.
    ASSERT_TRUE(gate.waitUntilEntered());
    TaskManager::shared().add(second);
    auto reading = foundation::make<ImportTagEditorsTask>(
        ImportTagEditorsTask::Settings({TagStorageSource("/photos/a.jpg")}));
    TaskManager::shared().add(reading);
    // Runs the main loop until the import ends. A plain runNow would also wait for the first
    // edition, which is still held at the gate.
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return reading->isFinished(); }, 30));
    EXPECT_FALSE(secondStarted) << "the second edition waits for the first";
    gate.open();
    TaskManager::shared().runNow();
    EXPECT_TRUE(secondStarted);
    EXPECT_EQ(first->status(), AbstractTask::Status::done);
    EXPECT_EQ(second->status(), AbstractTask::Status::done);
}

TEST_F(Tasks, aTaskRunNowNeitherRunsNorWaitsForWhatOthersQueued) {
    // One window's edition runs on and another waits behind it in the lane; a second window's import,
    // run now, ends at once, and leaves both as they were.
    testkit::Gate gate(std::chrono::seconds(30));
    std::atomic<bool> secondStarted = false;
    auto first = foundation::make<EditionTask>(std::nullopt, [&] { gate.enterAndWait(); });
    auto second = foundation::make<EditionTask>(std::nullopt, [&] { secondStarted = true; });
    TaskManager::shared().add(first);
    ASSERT_TRUE(gate.waitUntilEntered());
    TaskManager::shared().add(second);
    auto reading = foundation::make<ImportTagEditorsTask>(
        ImportTagEditorsTask::Settings({TagStorageSource("/photos/a.jpg")}));
    TaskManager::shared().add(reading);
    // Given a task, runNow waits for that one alone. The first edition is still at the gate, so
    // waiting for everything would block here.
    TaskManager::shared().runNow(reading);
    EXPECT_EQ(reading->status(), AbstractTask::Status::done);
    ASSERT_EQ(reading->result().size(), 1u);
    EXPECT_FALSE(first->isFinished()) << "the running edition was waited for";
    EXPECT_FALSE(secondStarted) << "the edition queued behind it was run";

    // Run now, the edition the lane holds back keeps its place: it starts only after the first.
    std::atomic<bool> secondDone = false;
    // Needs its own thread, because this call returns only after the second edition, which waits
    // for the first, and the gate is opened from the test's thread.
    std::thread waiting([&] {
        TaskManager::shared().runNow(second);
        secondDone = true;
    });
    // An expectation on purpose: returning early from here would destroy a thread that can still
    // be joined, which ends the program.
    EXPECT_FALSE(secondStarted);
    gate.open();
    waiting.join();
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(first->status(), AbstractTask::Status::done);
    EXPECT_EQ(second->status(), AbstractTask::Status::done);
}

// Nobody runs the queue by hand here: the edition held back by the lane starts once the lane is free.
TEST_F(Tasks, anEditionHeldBackByTheLaneStartsByItselfOnceTheLaneIsFree) {
    testkit::Gate gate(std::chrono::seconds(30));
    auto first = foundation::make<EditionTask>(std::nullopt, [&] { gate.enterAndWait(); });
    auto second = foundation::make<EditionTask>(std::nullopt, [] {});
    TaskManager::shared().add(first);
    ASSERT_TRUE(gate.waitUntilEntered());
    TaskManager::shared().add(second);
    gate.open();
    // Only the main loop is run and runNow is not called, so the end of the first edition itself
    // has to start the second.
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return second->isFinished(); }, 30));
    EXPECT_EQ(second->status(), AbstractTask::Status::done);
}

// A program held to fewer processors (by taskset, or a container's CPU set) starts no more engine
// processes and runs no more tasks at once than it has processors: more would only wait for each other.
TEST(TaskWidths, followTheProcessorsTheProgramMayUse) {
    for (const int processors : {1, 2}) {
        const AffinityGuard guard(processors);
        // Taken from what the guard really holds and not from the number asked for, which a
        // smaller machine may not have.
        const auto expected = static_cast<size_t>(guard.held());
        EXPECT_EQ(ExifToolEngine::defaultPoolSize(), expected) << processors << " processors";
        EXPECT_EQ(ExifToolEngine().concurrency(), expected) << processors << " processors";
        // A new manager is created under the guard, since the worker count of the shared one may
        // date from before it.
        EXPECT_EQ(foundation::make<TaskManager>()->workerCount(), expected) << processors << " processors";
    }
}

// Beyond the processors the machine's load leaves idle, an engine process only shares one with other
// work and costs more processor time for the same files; two stay, so that one reads while the other's
// answer is taken in.
TEST(TaskWidths, theEnginePoolKeepsToTheIdleProcessorsAndNoFewerThanTwo) {
    // The pool follows the idle count, but with no fewer than two, no more than the active
    // processors and no more than eight. So 8 active with 5 idle gives 5, and with 1 idle gives 2;
    // 1 active gives 1 whatever is idle; 16 of each gives 8. Even with 0 active, one process
    // remains.
    const struct {
        size_t active, idle, pool;
    } cases[] = {
        {8, 8, 8}, {8, 5, 5}, {8, 2, 2},   {8, 1, 2}, {8, 0, 2}, {2, 0, 2},
        {1, 0, 1}, {1, 8, 1}, {16, 16, 8}, {0, 0, 1}, {3, 8, 3},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ExifToolEngine::poolSizeFor(entry.active, entry.idle), entry.pool)
            << entry.active << " processors the program may use, " << entry.idle << " idle";
}

} // namespace task_manager_tests
