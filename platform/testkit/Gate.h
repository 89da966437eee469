#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace testkit {

// Holds a background thread at a point of the test's choosing until the test opens the gate, so that a
// test can act while work is in flight. Every wait is bounded, so a broken test fails instead of hanging.
class Gate {
public:
    explicit Gate(std::chrono::milliseconds limit = std::chrono::seconds(10)) : m_limit(limit) {}

    // On the worker: counts the arrival, then waits until the gate opens, `stop` answers true on a wake-up,
    // or the limit passes.
    void enterAndWait(const std::function<bool()>& stop = {}) {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait_for(lock, m_limit, [&] { return m_open || (stop && stop()); });
    }

    // On the test's thread: true once a worker has arrived, false when none came within the limit.
    bool waitUntilEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, m_limit, [&] { return m_entered > 0; });
    }

    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered{0};
    bool m_open{false};
};

} // namespace testkit
