/*
 * Runs queued work on a growing pool of detached threads, or on the main run loop for the main
 * queue. Concurrent queues hand each item straight to the pool; a serial queue keeps its own list
 * and has at most one pool task draining it, which is what keeps its items in order. Both report
 * the start and end of each item to the main run loop. Semaphores and groups are counters under a
 * mutex with a condition variable, and concurrentPerform uses threads of its own instead of the
 * pool.
 */
#include <foundation/Dispatch.h>

#include <foundation/Fatal.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

namespace foundation {

namespace {

// Set around items that the pool runs for a queue and restored afterwards. Work on the main queue,
// or run in place by sync on a concurrent queue, leaves it as it was.
thread_local DispatchQueue* tCurrentQueue = nullptr;

// The work list and both counters are read and changed only under m_mutex. Past kMaxThreads, work
// waits in the list until a worker is free.
class ThreadPool {
public:
    void submit(std::function<void()> work) {
        std::unique_lock lock(m_mutex);
        m_work.push_back(std::move(work));
        // A thread woken for earlier work still counts as idle until it takes it: each piece of work
        // waiting needs an idle thread of its own, or work that blocks (a post waiting for the main thread)
        // would hold up the work queued behind it.
        if (m_work.size() > static_cast<std::size_t>(m_idle) && m_threads < kMaxThreads) {
            // Counted before the thread runs, so that further submits see it. With two pieces
            // waiting and one idle thread, 2 > 1 starts another.
            ++m_threads;
            std::thread([this] { workerLoop(); }).detach();
        }
        lock.unlock();
        m_changed.notify_one();
    }

private:
    static constexpr int kMaxThreads = 128;

    void workerLoop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            bool haveWork =
                m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_work.empty(); });
            --m_idle;
            // The predicate is checked once more at the timeout, so work that arrived at the last
            // moment is still taken; a worker leaves only after ten seconds with an empty list.
            if (!haveWork) {
                --m_threads;
                return;
            }
            auto work = std::move(m_work.front());
            m_work.pop_front();
            lock.unlock();
            // Runs unlocked, so the work may submit more. It must not throw: an exception leaving
            // a thread's function ends the program.
            work();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    int m_threads{0};
    int m_idle{0};
};

ThreadPool& pool() {
    // Never destroyed, because detached workers may still use its mutex while the program exits.
    static auto* p = new ThreadPool;
    return *p;
}

} // namespace

void concurrentPerform(std::size_t count, std::size_t width, const std::function<void(std::size_t)>& block) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            try {
                block(index);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                // Later fetches now get count or more, which ends every thread's loop; calls
                // already running finish.
                next = count;
            }
        }
    };
    // The caller is one of the threads: width 8 with count 3 gives 3, two of them started here.
    // Width 0 still gives 1.
    const std::size_t threads = std::clamp<std::size_t>(width, 1, count);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (std::size_t index = 1; index < threads; ++index)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    if (failure) std::rethrow_exception(failure);
}

void submitToThreadPool(std::function<void()> work) {
    pool().submit(std::move(work));
}

DispatchQueue::DispatchQueue(Kind kind, std::string label, QualityOfService qos)
    : m_kind(kind), m_label(std::move(label)), m_qos(qos) {}

Ref<DispatchQueue> DispatchQueue::main() {
    static auto* queue = new Ref<DispatchQueue>(std::make_shared<DispatchQueue>(
        Kind::main, "com.apple.main-thread", QualityOfService::userInteractive));
    return *queue;
}

Ref<DispatchQueue> DispatchQueue::global(QualityOfService qos) {
    static auto* queues = [] {
        auto* list = new std::vector<Ref<DispatchQueue>>;
        // The list is indexed by the enum's value, so background must remain the last level.
        for (int i = 0; i <= static_cast<int>(QualityOfService::background); ++i)
            list->push_back(std::make_shared<DispatchQueue>(Kind::concurrent, "global",
                                                            static_cast<QualityOfService>(i)));
        return list;
    }();
    return (*queues)[static_cast<std::size_t>(qos)];
}

Ref<DispatchQueue> DispatchQueue::makeSerial(std::string label, QualityOfService qos) {
    return std::make_shared<DispatchQueue>(Kind::serial, std::move(label), qos);
}

Ref<DispatchQueue> DispatchQueue::makeConcurrent(std::string label, QualityOfService qos) {
    return std::make_shared<DispatchQueue>(Kind::concurrent, std::move(label), qos);
}

DispatchQueue* DispatchQueue::current() {
    return tCurrentQueue;
}

void DispatchQueue::async(Work work) {
    switch (m_kind) {
    case Kind::main:
        RunLoop::main().async(std::move(work));
        return;
    case Kind::concurrent: {
        // Reported before the work is submitted, so that the matching end cannot come first.
        RunLoop::main().backgroundWorkBegan();
        // Keeps the queue alive until the item has run. It needs a queue owned by a shared
        // pointer, as the factory functions make them.
        auto self = shared_from_this();
        submitToThreadPool([self, work = std::move(work)]() mutable {
            auto* previous = tCurrentQueue;
            tCurrentQueue = self.get();
            work();
            // What the work holds goes with it, before anyone hears that it ended.
            work = nullptr;
            tCurrentQueue = previous;
            RunLoop::main().backgroundWorkEnded();
        });
        return;
    }
    case Kind::serial: {
        RunLoop::main().backgroundWorkBegan();
        bool start;
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(work));
            // Only the call that finds no drain running starts one: three items added before the
            // first runs cost a single pool task.
            start = !m_draining;
            m_draining = true;
        }
        if (start) {
            auto self = shared_from_this();
            submitToThreadPool([self] { self->runSerialItems(); });
        }
        return;
    }
    }
}

void DispatchQueue::runSerialItems() {
    auto* previous = tCurrentQueue;
    tCurrentQueue = this;
    for (;;) {
        Work work;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                // Cleared under the same lock as the empty check, so a concurrent async either has
                // its item seen here or starts a new drain.
                m_draining = false;
                break;
            }
            work = std::move(m_pending.front());
            m_pending.pop_front();
        }
        work();
        // What the work holds goes with it, before anyone hears that it ended.
        work = nullptr;
        RunLoop::main().backgroundWorkEnded();
    }
    tCurrentQueue = previous;
}

void DispatchQueue::sync(const Work& work) {
    if (m_kind == Kind::main) {
        RunLoop::main().sync(work);
        return;
    }
    // The new item would wait behind the very one that is calling, and neither could end.
    if (tCurrentQueue == this && m_kind == Kind::serial)
        fatal("DispatchQueue.sync called on the serial queue \"" + m_label + "\" from its own work");
    if (m_kind == Kind::concurrent) {
        work();
        return;
    }
    DispatchSemaphore done(0);
    // Goes through the list like other items, so work queued earlier runs first.
    async([&] {
        work();
        done.signal();
    });
    done.wait();
}

void DispatchQueue::asyncAfter(double seconds, Work work) {
    auto self = shared_from_this();
    if (m_kind == Kind::main) {
        RunLoop::main().asyncAfter(seconds, std::move(work));
        return;
    }
    // Timed through the main loop so that the virtual clock governs background delays too.
    RunLoop::main().asyncAfter(seconds,
                               [self, work = std::move(work)]() mutable { self->async(std::move(work)); });
}

void DispatchSemaphore::signal() {
    {
        std::lock_guard lock(m_mutex);
        ++m_value;
    }
    m_changed.notify_one();
}

bool DispatchSemaphore::wait(double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    // On a timeout the value is left untouched; only a successful wait takes one.
    if (!m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return m_value > 0; }))
        return false;
    --m_value;
    return true;
}

void DispatchSemaphore::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_value > 0; });
    --m_value;
}

void DispatchGroup::enter() {
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<Ref<DispatchQueue>, DispatchQueue::Work>> ready;
    {
        std::lock_guard lock(m_mutex);
        if (m_count == 0) fatal("DispatchGroup.leave called more often than enter");
        // The notifications are moved out under the lock and posted after it is released, so no
        // queue is called with the group locked. After enter, enter and notify, the second leave
        // posts the work, once.
        if (--m_count == 0) ready.swap(m_notifications);
    }
    m_changed.notify_all();
    for (auto& [queue, work] : ready)
        queue->async(std::move(work));
}

bool DispatchGroup::wait(double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return m_count == 0; });
}

void DispatchGroup::notify(const Ref<DispatchQueue>& queue, DispatchQueue::Work work) {
    {
        std::lock_guard lock(m_mutex);
        // Checked under the lock that leave takes, so work is either stored before the last leave
        // collects it or posted at once.
        if (m_count > 0) {
            m_notifications.emplace_back(queue, std::move(work));
            return;
        }
    }
    queue->async(std::move(work));
}

} // namespace foundation
