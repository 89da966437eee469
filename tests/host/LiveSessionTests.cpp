// When a run on the screen is over: once no window shows and no task is left, so that a write a person
// asked for is never dropped; the task monitor shows a task that runs on, and holds no run open itself;
// a window closed with a sheet on it ends the sheet as Cancel.
#include "host/LiveSession.h"
#include "host/SheetParentWindow.h"

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <testkit/Gate.h>
#include <testkit/UITest.h>

#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionReport.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class LiveSessionTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        // The monitor is the process's one: another test may have left it shown.
        hideMonitor();
    }
    void TearDown() override {
        gate.open();
        ledgerine::TaskManager::shared().runNow();
        hideMonitor();
        testkit::UITest::TearDown();
    }

    static void hideMonitor() {
        const auto& monitor = velloran::TaskManagerWindowController::shared();
        if (!monitor->isWindowLoaded()) return;
        auto window = monitor->window();
        if (auto parent = window->sheetParent()) parent->performClose();
        window->orderOut();
    }

    // Queues the edit and returns once the session has heard of it: the test's notice comes on the main
    // queue after the session's, which observes first.
    void queueNoticed(ledgerine::EditionTask::Edition edition) {
        addNoticed([&] { ledgerine::EditionTask::queue(std::move(edition)); });
    }
    void addNoticed(const std::function<void()>& add) {
        bool noticed = false;
        auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
            ledgerine::TaskManager::didAddTaskNotification, nullptr, foundation::OperationQueue::main(),
            [&noticed](const foundation::Notification&) { noticed = true; });
        add();
        EXPECT_TRUE(driver().pumpUntil([&] { return noticed; }));
        foundation::NotificationCenter::defaultCenter().removeObserver(observer);
    }

    // An edit that runs until the test lets it end.
    void queueHeldTask() {
        queueNoticed([this] { gate.enterAndWait(); });
        ASSERT_TRUE(gate.waitUntilEntered());
    }

    testkit::Gate gate;
};

bool tasksAreLeft() {
    return !ledgerine::TaskManager::shared().tasks().empty();
}

} // namespace

TEST_F(LiveSessionTest, endsOnceNoWindowShowsAndNoTaskIsLeft) {
    host::LiveSession session;
    auto window = host::SheetParentWindow::open({300, 200}, "Files");
    EXPECT_FALSE(session.isOver());

    // A task that runs on shows in the monitor a moment after it started.
    queueHeldTask();
    pump();
    EXPECT_FALSE(host::LiveSession::showsTaskMonitor());
    advance(host::LiveSession::monitorDelaySeconds);
    EXPECT_TRUE(host::LiveSession::showsTaskMonitor());
    EXPECT_TRUE(host::LiveSession::showsWindows());

    // The last window closed, the run waits for the task; the monitor alone does not hold it.
    window->performClose();
    pump();
    EXPECT_FALSE(host::LiveSession::showsWindows());
    EXPECT_FALSE(session.isOver());
    gate.open();
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aTaskLeftWhenTheLastWindowClosesOpensTheMonitorAtOnce) {
    host::LiveSession session;
    queueHeldTask();
    EXPECT_FALSE(host::LiveSession::showsTaskMonitor());
    EXPECT_FALSE(session.isOver());
    EXPECT_TRUE(host::LiveSession::showsTaskMonitor());
    // Closed by the person while the task runs on, it comes back: the run shows what it waits for.
    velloran::TaskManagerWindowController::shared()->window()->sheetParent()->performClose();
    pump();
    EXPECT_FALSE(host::LiveSession::showsTaskMonitor());
    EXPECT_FALSE(session.isOver());
    EXPECT_TRUE(host::LiveSession::showsTaskMonitor());
    gate.open();
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aTaskThatEndsWithinTheMomentNeverShowsTheMonitor) {
    host::LiveSession session;
    auto window = host::SheetParentWindow::open({300, 200}, "Files");
    queueNoticed([] {});
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    advance(host::LiveSession::monitorDelaySeconds);
    EXPECT_FALSE(host::LiveSession::showsTaskMonitor());
    window->performClose();
    pump();
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aWindowClosedWithASheetOnItEndsTheSheetAsCancel) {
    // A window of the system's own, whose delegate knows nothing of the host.
    host::LiveSession session;
    auto window =
        foundation::make<appkit::Window>(graphics::Rect{0, 0, 400, 300}, appkit::windowStyle::standard);
    window->makeKeyAndOrderFront();
    auto sheet =
        foundation::make<appkit::Window>(graphics::Rect{0, 0, 200, 100}, appkit::windowStyle::titled);
    std::vector<appkit::ModalResponse> responses;
    window->beginSheet(sheet, [&](appkit::ModalResponse response) { responses.push_back(response); });
    ASSERT_TRUE(sheet->isVisible());
    window->performClose();
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseCancel});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, theMonitorAPersonOpenedHoldsTheRunAsAnyWindowDoes) {
    host::LiveSession session;
    auto parent = host::SheetParentWindow::open({600, 360}, "Tasks");
    parent->beginSheet(velloran::TaskManagerWindowController::shared()->window());
    EXPECT_TRUE(host::LiveSession::showsTaskMonitor());
    EXPECT_FALSE(session.isOver());
    parent->performClose();
    pump();
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aTaskThatEndsWithErrorsSaysSoAndHoldsTheRunUntilAnswered) {
    // The edit ends at once, before any monitor could show it: its errors still reach the person, in an
    // alert of its own window, and the run ends once the person has answered it.
    host::LiveSession session;
    foundation::Ref<appkit::Alert> alert;
    bool answered = false;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        alert = foundation::dynamicCast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(request.window->isVisible());
        EXPECT_FALSE(session.isOver()) << "the alert holds the run";
        alert->respond(appkit::alertFirstButtonReturn);
        answered = true;
    });
    queueNoticed(
        [] { throw std::runtime_error("c.gif: EXIF:Artist not written: this file cannot hold EXIF"); });
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_FALSE(session.isOver());
    ASSERT_TRUE(driver().pumpUntil([&] { return answered; })) << "no alert shows the errors";
    EXPECT_EQ(alert->messageText(), "\"Editing tags\" ended with an error.");
    EXPECT_EQ(alert->informativeText(), "c.gif: EXIF:Artist not written: this file cannot hold EXIF");
    pump();
    EXPECT_TRUE(session.isOver())
        << "answered, the alert's window goes, and the same errors are not shown again";

    // A task without errors says nothing.
    queueNoticed([] {});
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_TRUE(session.isOver());
}

namespace {

// A desktop whose notification of written files runs the test's step, in the middle of the session's
// report of the tasks that ended.
class NoticingServer final : public appkit::WindowServer {
public:
    void windowDidOrderFront(appkit::Window&) override {}
    void windowDidOrderOut(appkit::Window&) override {}
    void windowDidChange(appkit::Window&, appkit::WindowChange) override {}
    void windowNeedsDisplay(appkit::Window&, const graphics::Rect&) override {}
    void menuDidOpen(appkit::Menu&) override {}
    void menuDidClose(appkit::Menu&) override {}
    void popoverDidShow(appkit::Popover&) override {}
    void popoverDidClose(appkit::Popover&) override {}
    void modalSessionDidBegin(appkit::Window&) override {}
    void modalSessionDidEnd(appkit::Window&) override {}
    void generalPasteboardDidChange(appkit::Pasteboard&) override {}
    void deliverNotification(const std::string&, const std::string&) override {
        if (auto step = std::exchange(onNotice, nullptr)) step();
    }
    std::function<void()> onNotice;
};

} // namespace

TEST_F(LiveSessionTest, aTaskThatEndsWhileTheSessionReportsIsStillReported) {
    // Regression: a task that ended after the session had looked for ended tasks, and before it looked
    // whether any was left, was never reported: the run ended and its errors were not shown. Here the
    // held edit ends while the session tells of an export that ended before it.
    NoticingServer server;
    appkit::WindowServer::install(&server);
    struct Uninstall {
        ~Uninstall() {
            appkit::WindowServer::install(nullptr);
            ledgerine::setSharedEngine(nullptr);
        }
    } uninstall;
    auto engine = std::make_shared<ledgerine::InMemoryEngine>();
    engine->setTags("/photos/a.jpg", {{"IFD0",
                                       "Artist",
                                       ledgerine::EngineValue::single("Ann"),
                                       ledgerine::EngineValue::single("Ann"),
                                       {}}});
    ledgerine::setSharedEngine(engine);
    auto import = foundation::make<ledgerine::ImportTagEditorsTask>(
        ledgerine::ImportTagEditorsTask::Settings({ledgerine::TagStorageSource("/photos/a.jpg")}));
    ledgerine::TaskManager::shared().add(import);
    ledgerine::TaskManager::shared().runNow();
    ASSERT_EQ(import->result().size(), 1u);

    host::LiveSession session;
    queueNoticed([this] {
        gate.enterAndWait();
        throw std::runtime_error("a.jpg: EXIF:Artist not written");
    });
    ASSERT_TRUE(gate.waitUntilEntered());
    ledgerine::ExportTagValuesTask::Settings settings(import->result());
    settings.destinationFolder = testFolder() / "exports";
    settings.fileType = "json";
    std::filesystem::create_directories(settings.destinationFolder);
    auto exported = foundation::make<ledgerine::ExportTagValuesTask>(settings);
    addNoticed([&] {
        ledgerine::TaskManager::shared().add(exported);
        ledgerine::TaskManager::shared().runNow(exported);
    });
    ASSERT_FALSE(exported->writtenFiles().empty());
    bool ended = false;
    server.onNotice = [&] {
        gate.open();
        for (int turn = 0; turn < 2000 && tasksAreLeft(); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ended = !tasksAreLeft();
    };
    foundation::Ref<appkit::Alert> alert;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        alert = foundation::dynamicCast<appkit::Alert>(request.source);
        if (alert) alert->respond(appkit::alertFirstButtonReturn);
    });
    EXPECT_FALSE(session.isOver()) << "the run ended with the edit's error untold";
    ASSERT_TRUE(ended) << "the held edit did not end while the session reported";
    // The session's next look tells of it.
    EXPECT_FALSE(session.isOver());
    ASSERT_TRUE(driver().pumpUntil([&] { return alert != nullptr; })) << "no alert shows the edit's error";
    EXPECT_EQ(alert->informativeText(), "a.jpg: EXIF:Artist not written");
    pump();
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aTaskThatEndsBeforeItsNoteComesIsStillWaitedForAndReported) {
    // The task manager's notes come later than its adds, from another thread: an edit may end and leave
    // the list before the session hears of it. Here the notes are held on the first one, of a quick
    // task, while the edit that fails runs and ends.
    host::LiveSession session;
    testkit::Gate notes;
    std::atomic<int> heard{0};
    auto holder = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TaskManager::didAddTaskNotification, nullptr, nullptr,
        [&](const foundation::Notification&) {
            if (heard++ == 0) notes.enterAndWait();
        });
    ledgerine::EditionTask::queue([] {});
    ASSERT_TRUE(notes.waitUntilEntered());
    auto failing = foundation::make<ledgerine::EditionTask>(
        std::nullopt, [] { throw std::runtime_error("b.jpg: EXIF:Artist not written"); });
    ledgerine::TaskManager::shared().add(failing);
    ledgerine::TaskManager::shared().runNow(failing);
    ASSERT_TRUE(failing->isFinished());
    ASSERT_FALSE(tasksAreLeft());
    EXPECT_FALSE(session.isOver()) << "the run ended before it heard of the edit";

    foundation::Ref<appkit::Alert> alert;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        alert = foundation::dynamicCast<appkit::Alert>(request.source);
        if (alert) alert->respond(appkit::alertFirstButtonReturn);
    });
    notes.open();
    // On the notes' own thread, in real time; the main queue is served meanwhile.
    for (int turn = 0; turn < 2000 && heard < 2; ++turn) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(heard, 2);
    EXPECT_FALSE(session.isOver()) << "the alert holds the run";
    ASSERT_TRUE(driver().pumpUntil([&] { return alert != nullptr; })) << "no alert shows the edit's error";
    EXPECT_EQ(alert->informativeText(), "b.jpg: EXIF:Artist not written");
    pump();
    EXPECT_TRUE(session.isOver());
    foundation::NotificationCenter::defaultCenter().removeObserver(holder);
}

TEST(LiveSessionNotice, saysWhatWasWrittenAndWhere) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    struct Case {
        std::vector<std::filesystem::path> files;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {{home + "/exports/photo.json"}, "Exported photo.json", "Written in ~/exports."},
        {{home + "/exports/a.json", home + "/exports/b.json"}, "Exported 2 files", "Written in ~/exports."},
        {{"/srv/a.xmp", "/srv/b.xmp", "/tmp/c.xmp"},
         "Exported 3 files",
         "Written in /srv and one other folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(host::LiveSession::writtenFilesNotice(c.files), std::make_pair(c.title, c.text));
    }
}

TEST_F(LiveSessionTest, aTasksErrorsHangFromTheWindowItWasStartedFromBehindItsSheetOrFromOneOfTheirOwn) {
    // A person edits from a sheet of the photo's window: the edit's error waits behind the sheet, which
    // it neither ends nor replaces, and then hangs from that window. An edit whose window has closed
    // by the time it fails tells in a window of its own, titled by the task.
    host::LiveSession session;
    auto window =
        foundation::make<appkit::Window>(graphics::Rect{0, 0, 600, 400}, appkit::windowStyle::standard);
    window->makeKeyAndOrderFront();
    auto sheet =
        foundation::make<appkit::Window>(graphics::Rect{0, 0, 300, 200}, appkit::windowStyle::titled);
    std::vector<appkit::ModalResponse> sheetEnded;
    window->beginSheet(sheet, [&](appkit::ModalResponse response) { sheetEnded.push_back(response); });
    std::vector<foundation::Ref<appkit::Window>> answeredOn;
    foundation::Ref<appkit::Alert> alert;
    auto answerer = [&](const appkit::ModalRequest& request) {
        alert = foundation::dynamicCast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        answeredOn.push_back(request.window->sheetParent());
        alert->respond(appkit::alertFirstButtonReturn);
    };
    driver().answerNext(answerer);
    const auto windowsBefore = appkit::Application::shared()->windows().size();
    queueNoticed([] { throw std::runtime_error("c.gif: EXIF:Artist not written"); });
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_FALSE(session.isOver());
    pump();
    EXPECT_EQ(window->attachedSheet(), sheet) << "the alert ended or replaced the sheet";
    EXPECT_TRUE(sheetEnded.empty());
    EXPECT_TRUE(answeredOn.empty()) << "the alert was answered before it showed";
    EXPECT_EQ(appkit::Application::shared()->windows().size(), windowsBefore) << "a window of its own opened";

    window->endSheet(sheet, appkit::modalResponseOK);
    ASSERT_TRUE(driver().pumpUntil([&] { return !answeredOn.empty(); })) << "the alert never showed";
    EXPECT_EQ(answeredOn, std::vector<foundation::Ref<appkit::Window>>{window});
    EXPECT_EQ(sheetEnded, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
    EXPECT_EQ(alert->informativeText(), "c.gif: EXIF:Artist not written");

    // Started from the window, which closes while the edit runs.
    queueNoticed([this] {
        gate.enterAndWait();
        throw std::runtime_error("d.gif: EXIF:Artist not written");
    });
    ASSERT_TRUE(gate.waitUntilEntered());
    window->performClose();
    pump();
    foundation::Ref<appkit::Window> ownWindow;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        ownWindow = request.window->sheetParent();
        answerer(request);
    });
    gate.open();
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_FALSE(session.isOver());
    ASSERT_TRUE(driver().pumpUntil([&] { return answeredOn.size() == 2; })) << "no alert told of the error";
    ASSERT_TRUE(ownWindow);
    EXPECT_NE(ownWindow, window);
    EXPECT_EQ(ownWindow->title(), "Editing tags");
    EXPECT_EQ(alert->informativeText(), "d.gif: EXIF:Artist not written");
    pump();
    EXPECT_TRUE(session.isOver());
}

TEST_F(LiveSessionTest, aTaskWithManyErrorsSaysHowManyAndListsEveryOne) {
    host::LiveSession session;
    foundation::Ref<appkit::Alert> alert;
    driver().answerNext([&](const appkit::ModalRequest& request) {
        alert = foundation::dynamicCast<appkit::Alert>(request.source);
        if (alert) alert->respond(appkit::alertFirstButtonReturn);
    });
    constexpr int failures = 500;
    queueNoticed([] {
        for (int file = 0; file < failures; ++file)
            ledgerine::EditionReport::error(
                ledgerine::EditionError(ledgerine::EditionError::Code::valuesNotHeld,
                                        "/photos/" + std::to_string(file) + ".gif", "EXIF:Artist"));
    });
    ASSERT_TRUE(driver().pumpUntil([] { return !tasksAreLeft(); }));
    EXPECT_FALSE(session.isOver());
    ASSERT_TRUE(driver().pumpUntil([&] { return alert != nullptr; })) << "no alert told of the errors";
    EXPECT_EQ(alert->messageText(), "\"Editing tags\" ended with 500 errors.");
    const auto& listed = alert->informativeText();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), failures - 1);
    EXPECT_NE(listed.find("/photos/0.gif"), std::string::npos);
    EXPECT_NE(listed.find("/photos/499.gif"), std::string::npos);
    pump();
    EXPECT_TRUE(session.isOver());
}
