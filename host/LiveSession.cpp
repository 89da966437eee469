#include "host/LiveSession.h"

#include "host/SheetParentWindow.h"

#include <VelloranForPhotos/tasks/TaskManagerWindowController.h>

#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Application.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <algorithm>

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
    // Else its sheet would stay on the screen over nothing, waiting for an answer, and the run never end.
    m_windowClosing = center.addObserver(
        appkit::Window::willCloseNotification, nullptr, nullptr, [](const foundation::Notification& note) {
            if (auto window = foundation::dynamicCast<appkit::Window>(note.object))
                endAttachedSheets(*window);
        });
}

LiveSession::~LiveSession() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(m_taskAdded);
    center.removeObserver(m_taskRemoved);
    center.removeObserver(m_windowClosing);
}

void LiveSession::run() {
    foundation::RunLoop::main().runUntil([this] { return isOver(); }, runLimitSeconds);
}

bool LiveSession::isOver() {
    if (showsWindows()) return false;
    if (ledgerine::TaskManager::shared().tasks().empty()) return true;
    showTaskMonitor();
    return false;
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
