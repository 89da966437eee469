#pragma once

#include <atomic>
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
//
// When windows are on screen the desktop's own main loop runs, and this one is served from inside it
// through a Host: the host calls drain() when work is ready or a timer is due and sleeps in its own
// wait otherwise, so that nothing polls. run(), runUntil() and settle() then turn the host's loop
// instead of waiting themselves, and a nested modal loop keeps serving the desktop's events.
class RunLoop {
public:
    using Work = std::function<void()>;
    using TimerID = std::uint64_t;

    class Host {
    public:
        virtual ~Host() = default;
        // From any thread, after work was queued, a timer added, a stop asked for or background work
        // ended: the host's current wait must end soon.
        virtual void wake() = 0;
        // Main thread: one turn of the host's loop, waiting at most `seconds` (without limit when
        // negative) for anything to happen, and handling it.
        virtual void iterate(double seconds) = 0;
    };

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

    // The host that serves this loop (none: the loop waits on its own). Main thread, before any run().
    void setHost(Host* host);
    Host* host() const { return m_host.load(); }
    // For the host's wait: whether drain() has something to do now, and the seconds until the next
    // timer is due (negative when there is none).
    bool hasReadyWork() const;
    double secondsUntilNextTimer() const;

    // Background queues report their work so that settle() knows when everything is idle.
    void backgroundWorkBegan();
    void backgroundWorkEnded();

private:
    RunLoop();
    bool runOne();
    bool fireDueTimer();
    double nextTimerTime() const;
    double currentTimeLocked() const;
    void wakeHost();
    // Turns the host's loop once, waiting at most until the deadline.
    void iterateHost(std::chrono::steady_clock::time_point deadline);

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
    std::atomic<Host*> m_host{nullptr};
};

} // namespace foundation
