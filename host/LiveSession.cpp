#include "host/LiveSession.h"

#include "host/SheetParentWindow.h"

#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <ledgerine/tasks/AbstractTask.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <foundation/Joined.h>
#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <quillet/TypedUserDefaults.h>

#include <algorithm>
#include <set>
#include <string>

namespace host {

using foundation::Ref;
using velloran::TaskManagerWindowController;

namespace {

// A person's run has no end of its own; the loop's own limit is far beyond any.
constexpr double runLimitSeconds = 1e7;
// Room around the monitor in its window, as a sheet hangs in a window larger than itself.
constexpr double monitorMargin = 40;

foundation::Weak<appkit::Window>& monitorParent() {
    static foundation::Weak<appkit::Window> parent;
    return parent;
}

// The monitor as the session shows it, and its window; the monitor a person opened by its name counts
// as any other window.
bool isMonitorWindow(const Ref<appkit::Window>& window) {
    auto parent = monitorParent().lock();
    return parent && (window == parent || window->sheetParent() == parent);
}

} // namespace

LiveSession::LiveSession() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    const auto manager = ledgerine::TaskManager::shared().selfRef();
    m_taskAdded =
        center.addObserver(ledgerine::TaskManager::didAddTaskNotification, manager,
                           foundation::OperationQueue::main(), [](const foundation::Notification& note) {
                               foundation::Weak<ledgerine::AbstractTask> task =
                                   ledgerine::TaskManager::task(note);
                               foundation::RunLoop::main().asyncAfter(monitorDelaySeconds, [task] {
                                   if (auto running = task.lock(); running && !running->isFinished())
                                       showTaskMonitor();
                               });
                           });
    // A removal on a worker thread wakes the loop, whose next turn sees whether the run is over.
    m_taskRemoved =
        center.addObserver(ledgerine::TaskManager::didRemoveTaskNotification, manager,
                           foundation::OperationQueue::main(), [](const foundation::Notification&) {});
    // Synchronous, on the thread that posts the notes: the session knows of a task as soon as its note
    // comes, whatever the main thread is doing.
    m_taskStarted = center.addObserver(ledgerine::TaskManager::didAddTaskNotification, manager, nullptr,
                                       [this](const foundation::Notification& note) {
                                           auto task = ledgerine::TaskManager::task(note);
                                           if (!task) return;
                                           std::lock_guard lock(m_startedMutex);
                                           m_started.push_back(std::move(task));
                                           m_lastAddHeard = std::max(m_lastAddHeard,
                                                                     ledgerine::TaskManager::addNumber(note));
                                       });
    ledgerine::TaskManager::shared().setAddWitness([this](const Ref<ledgerine::AbstractTask>& task) {
        if (!foundation::RunLoop::isMainThread()) return;
        auto window = appkit::Application::shared()->keyWindow();
        while (window && window->sheetParent())
            window = window->sheetParent();
        if (!window) return;
        std::erase_if(m_origins, [](const auto& origin) { return origin.first.expired(); });
        m_origins.emplace_back(task, window);
    });
    // Tasks added before the session are not waited for; read once it listens, so that no add falls
    // between the two.
    {
        const auto before = ledgerine::TaskManager::shared().listing().lastAddNumber;
        std::lock_guard lock(m_startedMutex);
        m_lastAddHeard = std::max(m_lastAddHeard, before);
    }
    // Else its sheet would stay on the screen over nothing, waiting for an answer, and the run never end.
    m_windowClosing = center.addObserver(
        appkit::Window::willCloseNotification, nullptr, nullptr, [](const foundation::Notification& note) {
            if (auto window = foundation::dynamicCast<appkit::Window>(note.object))
                endAttachedSheets(*window);
        });
}

LiveSession::~LiveSession() {
    ledgerine::TaskManager::shared().setAddWitness(nullptr);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(m_taskAdded);
    center.removeObserver(m_taskRemoved);
    center.removeObserver(m_windowClosing);
    center.removeObserver(m_taskStarted);
    // The person's last copy stays pasteable in other programs once this one has ended.
    if (auto* server = appkit::WindowServer::current()) server->processWillEnd();
}

void LiveSession::run() {
    foundation::RunLoop::main().runUntil([this] { return isOver(); }, runLimitSeconds);
}

bool LiveSession::isOver() {
    // Read before the report: a task that ends between the two is then still reported, where read after,
    // it would be gone from the list unreported and its errors never shown.
    const auto listing = ledgerine::TaskManager::shared().listing();
    reportTaskErrors();
    if (showsWindows()) return false;
    if (!listing.tasks.empty()) {
        showTaskMonitor();
        return false;
    }
    // Over once every task added has been heard of and reported.
    std::lock_guard lock(m_startedMutex);
    return m_started.empty() && m_lastAddHeard >= listing.lastAddNumber;
}

void LiveSession::reportTaskErrors() {
    std::vector<Failed> failed;
    {
        std::lock_guard lock(m_startedMutex);
        auto finished = std::stable_partition(m_started.begin(), m_started.end(),
                                              [](const auto& task) { return !task->isFinished(); });
        for (auto task = finished; task != m_started.end(); ++task) {
            auto taskErrors = (*task)->errors();
            if (taskErrors.empty()) {
                tellWrittenFiles(**task);
                continue;
            }
            failed.push_back({*task, std::move(taskErrors)});
        }
        m_started.erase(finished, m_started.end());
    }
    if (failed.empty()) return;
    // One alert for the tasks started from each window, in the order they ended.
    std::vector<std::pair<Ref<appkit::Window>, std::vector<Failed>>> byOrigin;
    for (auto& task : failed) {
        auto origin = originOf(*task.task);
        auto group = std::find_if(byOrigin.begin(), byOrigin.end(),
                                  [&](const auto& entry) { return entry.first == origin; });
        if (group == byOrigin.end()) group = byOrigin.insert(byOrigin.end(), {origin, {}});
        group->second.push_back(std::move(task));
    }
    std::erase_if(m_origins, [](const auto& origin) { return origin.first.expired(); });
    for (const auto& [origin, tasks] : byOrigin)
        showErrors(origin, tasks);
}

Ref<appkit::Window> LiveSession::originOf(const ledgerine::AbstractTask& task) const {
    for (const auto& [added, window] : m_origins)
        if (added.lock().get() == &task) return window.lock();
    return nullptr;
}

void LiveSession::showErrors(const Ref<appkit::Window>& origin, const std::vector<Failed>& tasks) {
    std::vector<std::string> errors;
    for (const auto& task : tasks)
        errors.insert(errors.end(), task.errors.begin(), task.errors.end());
    const std::string ended = tasks.front().task->description();
    auto alert = foundation::make<appkit::Alert>();
    alert->setAlertStyle(appkit::AlertStyle::critical);
    alert->setMessageText(errors.size() == 1
                              ? "\"" + ended + "\" ended with an error."
                              : "\"" + ended + "\" ended with " + std::to_string(errors.size()) + " errors.");
    // Every error, however many: the alert scrolls them.
    alert->setInformativeText(foundation::joined(errors, "\n"));
    if (origin && origin->isVisible()) {
        alert->beginSheetModal(origin);
        return;
    }
    alert->layout();
    const auto size = alert->window()->frame().size;
    auto parent =
        SheetParentWindow::open({size.width + 2 * monitorMargin, size.height + monitorMargin}, ended);
    foundation::Weak<appkit::Window> weakParent = parent;
    alert->beginSheetModal(parent, [weakParent](appkit::ModalResponse) {
        foundation::RunLoop::main().async([weakParent] {
            if (auto shown = weakParent.lock(); shown && shown->isVisible()) shown->close();
        });
    });
}

void LiveSession::tellWrittenFiles(const ledgerine::AbstractTask& task) {
    const auto* export_ = dynamic_cast<const ledgerine::ExportTagValuesTask*>(&task);
    if (!export_ || task.status() != ledgerine::AbstractTask::Status::done) return;
    const auto files = export_->writtenFiles();
    if (files.empty()) return;
    auto* server = appkit::WindowServer::current();
    if (!server) return;
    using Choice = velloran::NotificationGeneralUserChoice;
    const Choice choice =
        quillet::standardUserDefaults()[quillet::UserDefaultsKeys::generalUserChoiceNotification()];
    switch (choice) {
    case Choice::noNotification:
        return;
    case Choice::allNotifications:
        break;
    }
    const auto [title, text] = writtenFilesNotice(files);
    server->deliverNotification(title, text);
}

std::pair<std::string, std::string>
LiveSession::writtenFilesNotice(const std::vector<std::filesystem::path>& files) {
    const std::string title = files.size() == 1 ? "Exported " + files.front().filename().string()
                                                : "Exported " + std::to_string(files.size()) + " files";
    std::set<std::string> folders;
    for (const auto& file : files)
        folders.insert(file.parent_path().string());
    std::string text =
        "Written in " + foundation::abbreviatingWithTildeInPath(files.front().parent_path().string());
    if (folders.size() == 2) text += " and one other folder";
    if (folders.size() > 2) text += " and " + std::to_string(folders.size() - 1) + " other folders";
    return {title, text + "."};
}

bool LiveSession::showsWindows() {
    const auto windows = appkit::Application::shared()->windows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const Ref<appkit::Window>& window) { return !isMonitorWindow(window); });
}

bool LiveSession::showsTaskMonitor() {
    const auto& monitor = TaskManagerWindowController::shared();
    return monitor->isWindowLoaded() && monitor->window()->isVisible();
}

void LiveSession::showTaskMonitor() {
    if (showsTaskMonitor()) return;
    const auto& monitor = TaskManagerWindowController::shared();
    auto sheet = monitor->window();
    // What finished while it was hidden is not listed again.
    monitor->reloadFilteredTasks();
    auto size = sheet->frame().size;
    auto parent = SheetParentWindow::open({size.width + 2 * monitorMargin, size.height + monitorMargin},
                                          sheet->title());
    monitorParent() = parent;
    foundation::Weak<appkit::Window> weakParent = parent;
    parent->beginSheet(sheet, [weakParent](appkit::ModalResponse) {
        // Its window goes with it, after the sheet's own ending has returned.
        foundation::RunLoop::main().async([weakParent] {
            if (auto shown = weakParent.lock(); shown && shown->isVisible()) shown->close();
        });
    });
}

} // namespace host
