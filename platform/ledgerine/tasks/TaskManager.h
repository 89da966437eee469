#pragma once

#include <ledgerine/tasks/AbstractTask.h>

#include <foundation/Notification.h>
#include <foundation/OperationQueue.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace ledgerine {

// Runs tasks on an operation queue of its own, as many at once as it has workers, first added first
// started. The queue gives the threads; which task goes next stays the manager's choice, so each
// operation it adds runs whichever task may start then. Adding only queues a task; runNow() runs what
// is queued on the calling thread and waits for the tasks the queue already started, so it never
// depends on the main queue. A finished task is removed from the list.
//
// Tasks that run in the edition lane (edition tasks) run one at a time, in the order they were added: the
// next one starts only when the one before it has ended, while other tasks go on beside them.
class TaskManager : public foundation::Object {
    VL_OBJECT(TaskManager, foundation::Object)
public:
    static inline const foundation::NotificationName didAddTaskNotification =
        "TaskManagerDidAddTaskNotification";
    static inline const foundation::NotificationName didRemoveTaskNotification =
        "TaskManagerDidRemoveTaskNotification";

    static TaskManager& shared();
    static foundation::Ref<AbstractTask> task(const foundation::Notification& notification);
    // The number of the add an add note tells of: adds are numbered from one, in their order. Zero for
    // another note.
    static std::uint64_t addNumber(const foundation::Notification& notification);

    void add(const foundation::Ref<AbstractTask>& task);
    // Told of each task on the thread that adds it, as it is added and before any note of it: what the
    // program was doing then (the window a person asked from, say) is known only there. One at a time;
    // none ends the telling.
    using AddWitness = std::function<void(const foundation::Ref<AbstractTask>&)>;
    void setAddWitness(AddWitness witness);
    void runNow();
    // Runs the one task on the calling thread if it is still queued and may start now, or else waits
    // until it has ended (a worker took it, or an earlier edition holds the lane): it neither runs nor
    // waits for any other task, so that one window's import never waits on another window's work.
    void runNow(const foundation::Ref<AbstractTask>& task);
    // The tasks queued or running, in the order they were added.
    std::vector<foundation::Ref<AbstractTask>> tasks() const;
    // The same, with the number of the last add they take in. Add notes come later than the adds, from
    // another thread: a list made from tasks() and the notes skips the notes numbered up to it, whose
    // task it holds already or that ended before it.
    struct Listing {
        std::vector<foundation::Ref<AbstractTask>> tasks;
        std::uint64_t lastAddNumber{0};
    };
    Listing listing() const;

    size_t workerCount() const { return m_workerCount; }

protected:
    explicit TaskManager(size_t workerCount = 0);
    void deinit() override;

private:
    friend struct foundation::Access;
    // Queues an operation that runs the first task that may start when it runs, if any.
    void addRunner();
    void runTask(const foundation::Ref<AbstractTask>& task);
    // The first queued task that may start now; end when none may. Called with the mutex held.
    std::deque<foundation::Ref<AbstractTask>>::iterator nextRunnableLocked();
    bool hasRunnableLocked() { return nextRunnableLocked() != m_queue.end(); }
    foundation::Ref<AbstractTask> takeRunnableLocked();

    size_t m_workerCount{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<foundation::Ref<AbstractTask>> m_queue;
    std::vector<foundation::Ref<AbstractTask>> m_tasks;
    size_t m_running{0};
    std::uint64_t m_addCount{0};
    AddWitness m_addWitness;
    bool m_editionLaneBusy{false};
    bool m_stopping{false};
    foundation::Ref<foundation::OperationQueue> m_operations;
};

} // namespace ledgerine
