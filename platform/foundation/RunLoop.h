#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace foundation {

// The main run loop: one queue of work for the main thread and the timers that feed it.
//
// The host runs it for real (run()/stop()). Tests drive it by hand: drain() runs what is ready,
// advance() moves the virtual clock and fires the timers it passes, in time order, and settle()
// runs the main queue until every background queue is idle too, within a time limit. Nothing waits
// on wall time unless the loop runs on the real clock.
class RunLoop {
public:
    using Work = std::function<void()>;
    using TimerID = std::uint64_t;

    static RunLoop& main();
    // The thread that first touched the main loop, or the one bound last.
    static bool isMainThread();
    void bindToCurrentThread();

    // Seconds on the loop's clock: monotonic real time, or the virtual clock's reading.
    double now() const;
    bool usesVirtualClock() const;
    // Tests: a fresh virtual clock at zero with no pending work or timers.
    void resetWithVirtualClock();
    void useRealClock();

    // From any thread.
    void async(Work work);
    TimerID asyncAfter(double seconds, Work work);
    void cancelTimer(TimerID id);
    // Runs the work on the main thread and waits for it; issued on the main thread it would wait for
    // itself forever, so it stops the program instead.
    void sync(const Work& work);

    // Main thread only.
    std::size_t drain();
    void advance(double seconds);
    bool settle(double timeoutSeconds = 10);
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    void run();
    void stop();

    // Background queues report their work so that settle() knows when everything is idle.
    void backgroundWorkBegan();
    void backgroundWorkEnded();

private:
    RunLoop();
    bool runOne();
    bool fireDueTimer();
    double nextTimerTime() const;

    struct TimerEntry {
        TimerID id;
        Work work;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Work> m_queue;
    std::multimap<double, TimerEntry> m_timers;
    TimerID m_nextTimerID{1};
    bool m_virtualClock{false};
    double m_virtualNow{0};
    std::chrono::steady_clock::time_point m_realStart{std::chrono::steady_clock::now()};
    std::size_t m_backgroundWork{0};
    // Counts ended background work, so that a wait for a condition wakes when work that may change it ends.
    std::uint64_t m_backgroundEnded{0};
    bool m_stopRequested{false};
    std::uint64_t m_timerGeneration{0};
};

} // namespace foundation
