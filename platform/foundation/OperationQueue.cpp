/*
 * Starts operations in order of arrival, on a thread pool or, for the main queue, on the main run
 * loop, with a cap on how many run at once. An operation waits in m_pending, moves to m_running
 * when a slot is free, and leaves it in runOperation(), which then fills the slot again. Both
 * lists and the suspended flag change under m_mutex, while operations and their completion blocks
 * run with the queue's mutex released.
 */
#include <foundation/OperationQueue.h>

#include <foundation/RunLoop.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace foundation {

namespace {
thread_local OperationQueue* tCurrentOperationQueue = nullptr;
}

void Operation::start() {
    if (m_finished || m_executing.exchange(true)) return;
    if (!isCancelled()) main();
    // The block is taken out of the operation, so whatever it captured is released when start()
    // returns.
    auto completion = std::move(m_completion);
    {
        // The flag changes under the mutex so that a waiter cannot test it, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_executing = false;
        m_finished = true;
    }
    m_finishedChanged.notify_all();
    // Runs after the waiters are woken, so waitUntilFinished() can return before this block is
    // done.
    if (completion) completion();
}

bool Operation::waitUntilFinished(double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                      [&] { return m_finished.load(); });
}

Ref<OperationQueue> OperationQueue::main() {
    static auto* queue = new Ref<OperationQueue>([] {
        auto q = make<OperationQueue>();
        q->m_isMain = true;
        q->m_maxConcurrent = 1;
        q->m_name = "NSOperationQueue Main Queue";
        q->m_qos = QualityOfService::userInteractive;
        return q;
    }());
    return *queue;
}

OperationQueue* OperationQueue::current() {
    // On the main thread, code outside an operation counts as the main queue's; on another thread
    // the result is then null.
    if (!tCurrentOperationQueue && RunLoop::isMainThread()) return main().get();
    return tCurrentOperationQueue;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::unique_lock lock(m_mutex);
    if (m_isMain) return;
    m_maxConcurrent = count;
    startReadyOperations(lock);
}

void OperationQueue::addOperation(const Ref<Operation>& operation) {
    std::unique_lock lock(m_mutex);
    m_pending.push_back(operation);
    // Balanced by backgroundWorkEnded() in runOperation() or, for operations cancelled while
    // suspended, in cancelAllOperations(). It comes before the start so that the end cannot be
    // reported first.
    if (!m_isMain) RunLoop::main().backgroundWorkBegan();
    startReadyOperations(lock);
}

Ref<Operation> OperationQueue::addOperation(std::function<void()> block) {
    auto operation = make<BlockOperation>(std::move(block));
    addOperation(operation);
    return operation;
}

// Needs the lock held and returns with it held, but lets go of it in between, so callers must not
// rely on state they read before the call.
void OperationQueue::startReadyOperations(std::unique_lock<std::mutex>& lock) {
    std::vector<Ref<Operation>> toStart;
    while (!m_suspended && !m_pending.empty()) {
        int limit = m_maxConcurrent > 0 ? m_maxConcurrent : 64;
        if (static_cast<int>(m_running.size()) >= limit) break;
        auto operation = m_pending.front();
        m_pending.pop_front();
        // The slot is taken under the lock, so two threads filling the queue at once cannot exceed
        // the limit.
        m_running.push_back(operation);
        toStart.push_back(operation);
    }
    lock.unlock();
    auto self = selfRef<OperationQueue>();
    for (auto& operation : toStart) {
        if (m_isMain)
            RunLoop::main().async([self, operation] { self->runOperation(operation); });
        else
            submitToThreadPool([self, operation] { self->runOperation(operation); });
    }
    lock.lock();
}

void OperationQueue::runOperation(const Ref<Operation>& operation) {
    auto* previous = tCurrentOperationQueue;
    tCurrentOperationQueue = this;
    operation->start();
    // Gives current() its outer queue back when one run is nested in another on the same thread.
    tCurrentOperationQueue = previous;
    std::unique_lock lock(m_mutex);
    m_running.erase(std::remove(m_running.begin(), m_running.end(), operation), m_running.end());
    startReadyOperations(lock);
    if (m_pending.empty() && m_running.empty()) m_idle.notify_all();
    lock.unlock();
    if (!m_isMain) RunLoop::main().backgroundWorkEnded();
}

void OperationQueue::cancelAllOperations() {
    std::unique_lock lock(m_mutex);
    for (auto& operation : m_running)
        operation->cancel();
    // Pending operations are started anyway so that they finish (without running) in queue order.
    for (auto& operation : m_pending)
        operation->cancel();
    if (m_suspended) {
        // A suspended queue would not start these, so they are finished here, on the calling
        // thread. The lock is released first because a completion block may call back into the
        // queue.
        auto cancelled = std::move(m_pending);
        m_pending.clear();
        lock.unlock();
        for (auto& operation : cancelled) {
            operation->start();
            if (!m_isMain) RunLoop::main().backgroundWorkEnded();
        }
        lock.lock();
        if (m_running.empty()) m_idle.notify_all();
    }
}

void OperationQueue::setSuspended(bool suspended) {
    std::unique_lock lock(m_mutex);
    m_suspended = suspended;
    if (!suspended) startReadyOperations(lock);
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size() + m_running.size();
}

std::vector<Ref<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(m_mutex);
    std::vector<Ref<Operation>> all(m_running.begin(), m_running.end());
    all.insert(all.end(), m_pending.begin(), m_pending.end());
    return all;
}

bool OperationQueue::waitUntilAllOperationsAreFinished(double timeoutSeconds) {
    // Main queue operations need the main run loop, so this keeps it running while it waits;
    // blocking on the condition would hold them up.
    if (m_isMain) return RunLoop::main().runUntil([this] { return operationCount() == 0; }, timeoutSeconds);
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return m_pending.empty() && m_running.empty(); });
}

} // namespace foundation
