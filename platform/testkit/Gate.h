#pragma once

#include <foundation/RunLoop.h>

#include <algorithm>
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

    // On the test's thread: true once a worker has arrived, false when none came within the limit. On the
    // main thread the main loop runs meanwhile: the worker may first have to post to an observer there.
    bool waitUntilEntered() {
        const bool onMain = foundation::RunLoop::isMainThread();
        const auto deadline = std::chrono::steady_clock::now() + m_limit;
        for (;;) {
            if (onMain) foundation::RunLoop::main().drain();
            std::unique_lock lock(m_mutex);
            const auto now = std::chrono::steady_clock::now();
            if (m_entered > 0) return true;
            if (now >= deadline) return false;
            // The main queue does not wake this wait: it is served again after a short while.
            const auto slice = onMain ? std::min<std::chrono::steady_clock::duration>(
                                            deadline - now, std::chrono::milliseconds(20))
                                      : deadline - now;
            m_changed.wait_for(lock, slice, [&] { return m_entered > 0; });
        }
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
