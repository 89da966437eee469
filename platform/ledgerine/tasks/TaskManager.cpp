#include "TaskManager.h"

#include <foundation/ProcessInfo.h>
#include <foundation/RunLoop.h>
#include <ledgerine/tasks/TaskNotes.h>

#include <algorithm>

namespace ledgerine {

namespace {

constexpr const char* taskKey = "task";
constexpr const char* addNumberKey = "addNumber";

// Set while this thread runs a task: a task that asks to run the queue must not wait for itself.
thread_local int t_runningTasks = 0;

} // namespace

TaskManager::TaskManager(size_t workerCount)
    : m_workerCount(workerCount ? workerCount
                                : std::clamp<size_t>(
                                      foundation::ProcessInfo::processInfo().activeProcessorCount(), 1, 4)),
      m_operations(foundation::make<foundation::OperationQueue>()) {
    m_operations->setName("TaskManager");
    m_operations->setMaxConcurrentOperationCount(static_cast<int>(m_workerCount));
}

TaskManager& TaskManager::shared() {
    // Lives as long as the program: its workers may still run at exit.
    // Its owning reference stays in a static, so that leak checks see it held.
    static const foundation::Ref<TaskManager>* manager =
        new foundation::Ref<TaskManager>(foundation::make<TaskManager>());
    return **manager;
}

foundation::Ref<AbstractTask> TaskManager::task(const foundation::Notification& notification) {
    const auto* task = notification.value<foundation::Ref<AbstractTask>>(taskKey);
    return task ? *task : nullptr;
}

std::uint64_t TaskManager::addNumber(const foundation::Notification& notification) {
    const auto* number = notification.value<std::uint64_t>(addNumberKey);
    return number ? *number : 0;
}

void TaskManager::setAddWitness(AddWitness witness) {
    std::lock_guard lock(m_mutex);
    m_addWitness = std::move(witness);
}

void TaskManager::add(const foundation::Ref<AbstractTask>& task) {
    AddWitness witness;
    {
        std::lock_guard lock(m_mutex);
        witness = m_addWitness;
    }
    if (witness) witness(task);
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(task);
        m_tasks.push_back(task);
        number = ++m_addCount;
        foundation::RunLoop::main().backgroundWorkBegan();
    }
    postTaskNote(didAddTaskNotification, selfRef(), {{taskKey, task}, {addNumberKey, number}});
    m_changed.notify_all();
    addRunner();
}

void TaskManager::addRunner() {
    // One operation for each task added, and one more each time the edition lane frees up (a task
    // behind it may have found nothing to start). An operation that finds nothing ends at once.
    foundation::Weak<TaskManager> weak = weakSelf<TaskManager>();
    m_operations->addOperation([weak] {
        foundation::Ref<TaskManager> manager = weak.lock();
        if (!manager) return;
        foundation::Ref<AbstractTask> task;
        {
            std::lock_guard lock(manager->m_mutex);
            if (manager->m_stopping || !manager->hasRunnableLocked()) return;
            task = manager->takeRunnableLocked();
        }
        manager->runTask(task);
    });
}

void TaskManager::runNow() {
    const auto settled = [&] { return m_running == 0 || hasRunnableLocked(); };
    for (;;) {
        foundation::Ref<AbstractTask> task;
        {
            std::unique_lock lock(m_mutex);
            if (!hasRunnableLocked()) {
                if (t_runningTasks > 0) return;
                if (foundation::RunLoop::isMainThread()) {
                    // A worker's task may be posting to an observer on the main queue: keep serving it.
                    lock.unlock();
                    foundation::RunLoop::main().runUntil(
                        [&] {
                            std::lock_guard guard(m_mutex);
                            return settled();
                        },
                        1e9);
                    lock.lock();
                } else {
                    m_changed.wait(lock, settled);
                }
                if (!hasRunnableLocked()) {
                    if (m_running == 0) return;
                    continue;
                }
            }
            task = takeRunnableLocked();
        }
        runTask(task);
    }
}

void TaskManager::runNow(const foundation::Ref<AbstractTask>& task) {
    bool takenHere = false;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_queue.begin(), m_queue.end(), task);
        if (it != m_queue.end()) {
            // An edition keeps the lane's order: it starts only when the lane is free and none is before it.
            const bool mayStart =
                !task->runsInEditionLane() ||
                (!m_editionLaneBusy && std::none_of(m_queue.begin(), it, [](const auto& queued) {
                    return queued->runsInEditionLane();
                }));
            if (mayStart) {
                m_queue.erase(it);
                if (task->runsInEditionLane()) m_editionLaneBusy = true;
                ++m_running;
                takenHere = true;
            }
        }
    }
    if (takenHere) {
        runTask(task);
        return;
    }
    if (foundation::RunLoop::isMainThread()) {
        // Its worker may be posting to an observer on the main queue: keep serving it.
        foundation::RunLoop::main().runUntil([&] { return task->isFinished(); }, 1e9);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return task->isFinished(); });
}

std::deque<foundation::Ref<AbstractTask>>::iterator TaskManager::nextRunnableLocked() {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (!(*it)->runsInEditionLane()) return it;
        // The lane keeps its order: a later edition never overtakes an earlier one.
        if (!m_editionLaneBusy) return it;
    }
    return m_queue.end();
}

foundation::Ref<AbstractTask> TaskManager::takeRunnableLocked() {
    const auto it = nextRunnableLocked();
    foundation::Ref<AbstractTask> task = *it;
    m_queue.erase(it);
    if (task->runsInEditionLane()) m_editionLaneBusy = true;
    ++m_running;
    return task;
}

std::vector<foundation::Ref<AbstractTask>> TaskManager::tasks() const {
    std::lock_guard lock(m_mutex);
    return m_tasks;
}

TaskManager::Listing TaskManager::listing() const {
    std::lock_guard lock(m_mutex);
    return {m_tasks, m_addCount};
}

void TaskManager::runTask(const foundation::Ref<AbstractTask>& task) {
    ++t_runningTasks;
    task->execute();
    --t_runningTasks;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
    }
    postTaskNote(didRemoveTaskNotification, selfRef(), {{taskKey, task}});
    bool laneFreed = false;
    {
        std::lock_guard lock(m_mutex);
        --m_running;
        if (task->runsInEditionLane()) {
            m_editionLaneBusy = false;
            laneFreed = !m_queue.empty();
        }
    }
    foundation::RunLoop::main().backgroundWorkEnded();
    m_changed.notify_all();
    if (laneFreed) addRunner();
}

void TaskManager::deinit() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // No task runs now: a running one holds the manager. The operations still queued find it gone.
    // Tasks never started end as stopped, so nobody waits for them.
    for (const auto& task : m_queue) {
        task->cancel();
        task->execute();
        foundation::RunLoop::main().backgroundWorkEnded();
    }
    m_queue.clear();
    Object::deinit();
}

} // namespace ledgerine
