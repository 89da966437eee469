#pragma once

#include <foundation/Forward.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

enum class QualityOfService { userInteractive, userInitiated, defaultLevel, utility, background };

// Dispatch queues backed by one elastic pool of real threads. The main queue forwards to the main
// run loop; serial queues run one item at a time in order; global queues are concurrent.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Work = std::function<void()>;
    enum class Kind { main, serial, concurrent };

    static Ref<DispatchQueue> main();
    static Ref<DispatchQueue> global(QualityOfService qos = QualityOfService::defaultLevel);
    static Ref<DispatchQueue> makeSerial(std::string label,
                                         QualityOfService qos = QualityOfService::defaultLevel);
    static Ref<DispatchQueue> makeConcurrent(std::string label,
                                             QualityOfService qos = QualityOfService::defaultLevel);

    void async(Work work);
    // Waits for the work; a sync onto the main queue from the main thread, or onto a serial queue from
    // its own work, stops the program instead of hanging.
    void sync(const Work& work);
    void asyncAfter(double seconds, Work work);

    const std::string& label() const { return m_label; }
    Kind kind() const { return m_kind; }
    QualityOfService qualityOfService() const { return m_qos; }
    // The queue whose work is running on this thread, if any.
    static DispatchQueue* current();

    DispatchQueue(Kind kind, std::string label, QualityOfService qos);

private:
    void runSerialItems();

    Kind m_kind;
    std::string m_label;
    QualityOfService m_qos;
    std::mutex m_mutex;
    std::deque<Work> m_pending;
    bool m_draining{false};
};

// Runs work on a pool thread, growing the pool when every thread is busy so that work which blocks
// (waiting on a semaphore or on the main thread) never starves the rest.
void submitToThreadPool(std::function<void()> work);

// Calls the block once for each index below count, on at most `width` threads at once (the caller's
// among them), and returns when every call has returned. Indices are handed out in order, each to the
// next free thread. The first exception a block throws is rethrown here once the running calls end; the
// indices not yet handed out are then left uncalled.
void concurrentPerform(std::size_t count, std::size_t width, const std::function<void(std::size_t)>& block);

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0) : m_value(value) {}
    void signal();
    // False when the time ran out first.
    bool wait(double timeoutSeconds);
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_value;
};

class DispatchGroup {
public:
    void enter();
    void leave();
    bool wait(double timeoutSeconds);
    void notify(const Ref<DispatchQueue>& queue, DispatchQueue::Work work);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_count{0};
    std::vector<std::pair<Ref<DispatchQueue>, DispatchQueue::Work>> m_notifications;
};

} // namespace foundation
