/*
 * Queued work and timers live under one mutex but run outside it, so that work may itself queue,
 * cancel or stop without deadlock. drain() is the core: advance(), settle(), runUntil() and run()
 * call it, then decide whether to finish, move the virtual clock or wait. Calls that add work or
 * timers, ask for a stop or end background work change the state under the lock, then signal both
 * m_changed and the host, since the main thread may be sleeping in either. Timers are keyed by
 * absolute seconds on the loop's clock.
 */
#include <foundation/RunLoop.h>

#include <foundation/Fatal.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace foundation {

namespace {

// The first call records its own thread as the initial value; after that only
// bindToCurrentThread() changes it.
std::atomic<std::thread::id>& mainThreadID() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Sums of decimal delays are inexact: a timer due within this much of now is due.
constexpr double kClockTolerance = 1e-9;

// Far-off limits are clamped so that adding them to the clock cannot overflow.
std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    // Negative waits become zero, and the upper limit is about 115 days.
    seconds = std::clamp(seconds, 0.0, 1e7);
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

} // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: background threads may still post while the program exits.
    static RunLoop* loop = [] {
        // Called for its side effect: the thread that creates the loop is recorded as the main one
        // before anyone asks.
        mainThreadID();
        return new RunLoop;
    }();
    return *loop;
}

RunLoop::RunLoop() = default;

bool RunLoop::isMainThread() {
    main();
    return mainThreadID().load() == std::this_thread::get_id();
}

void RunLoop::bindToCurrentThread() {
    mainThreadID().store(std::this_thread::get_id());
}

double RunLoop::now() const {
    std::lock_guard lock(m_mutex);
    if (m_virtualClock) return m_virtualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
}

bool RunLoop::usesVirtualClock() const {
    std::lock_guard lock(m_mutex);
    return m_virtualClock;
}

void RunLoop::resetWithVirtualClock() {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_timers.clear();
    m_virtualClock = true;
    m_virtualNow = 0;
    m_stopRequested = false;
}

void RunLoop::useRealClock() {
    std::lock_guard lock(m_mutex);
    m_virtualClock = false;
    // Moving the origin makes now() count from zero again.
    m_realStart = std::chrono::steady_clock::now();
}

void RunLoop::async(Work work) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_changed.notify_all();
    wakeHost();
}

RunLoop::TimerID RunLoop::asyncAfter(double seconds, Work work) {
    // now() locks m_mutex itself, and the mutex is not recursive, so the fire time is worked out
    // before the lock below. A negative delay counts as zero.
    double fireTime = now() + (seconds > 0 ? seconds : 0);
    TimerID id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextTimerID++;
        m_timers.emplace(fireTime, TimerEntry{id, std::move(work)});
        // A run() asleep until an older timer compares this number and wakes to recompute its
        // wait, since the new timer may be due sooner.
        ++m_timerGeneration;
    }
    m_changed.notify_all();
    wakeHost();
    return id;
}

void RunLoop::cancelTimer(TimerID id) {
    std::lock_guard lock(m_mutex);
    // The map is ordered by time, not by id, hence the scan. An id that has already fired matches
    // nothing and is ignored.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void RunLoop::sync(const Work& work) {
    if (isMainThread())
        fatal("DispatchQueue.main.sync called on the main thread: it would wait for itself forever");
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    // The locals can be captured by reference because sync() does not return before done is set.
    // Notifying with doneMutex held keeps the waiter from leaving and destroying the condition
    // variable while notify_all() still uses it.
    async([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

bool RunLoop::runOne() {
    Work work;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) return false;
        work = std::move(m_queue.front());
        m_queue.pop_front();
    }
    work();
    return true;
}

bool RunLoop::fireDueTimer() {
    Work work;
    {
        std::lock_guard lock(m_mutex);
        if (m_timers.empty()) return false;
        double current =
            m_virtualClock
                ? m_virtualNow
                : std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
        auto first = m_timers.begin();
        if (first->first > current + kClockTolerance) return false;
        // The timer leaves the map before its work runs, so the work can add or cancel timers
        // freely. Timers with equal fire times run in the order they were added, which a multimap
        // preserves.
        work = std::move(first->second.work);
        m_timers.erase(first);
    }
    work();
    return true;
}

// The caller must hold m_mutex; calling now() there instead would lock it twice.
double RunLoop::currentTimeLocked() const {
    return m_virtualClock
               ? m_virtualNow
               : std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
}

void RunLoop::setHost(Host* host) {
    assertMainThread("RunLoop::setHost");
    m_host.store(host);
}

void RunLoop::wakeHost() {
    if (auto* host = m_host.load()) host->wake();
}

void RunLoop::iterateHost(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    // A deadline already passed must give 0, because a negative value tells the host to wait
    // without limit.
    m_host.load()->iterate(std::max(0.0, left));
}

bool RunLoop::hasReadyWork() const {
    std::lock_guard lock(m_mutex);
    if (!m_queue.empty()) return true;
    return !m_timers.empty() && m_timers.begin()->first <= currentTimeLocked() + kClockTolerance;
}

double RunLoop::secondsUntilNextTimer() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty()) return -1;
    // An overdue timer gives 0, since a negative result means that there is none.
    return std::max(0.0, m_timers.begin()->first - currentTimeLocked());
}

double RunLoop::nextTimerTime() const {
    std::lock_guard lock(m_mutex);
    return m_timers.empty() ? -1 : m_timers.begin()->first;
}

std::size_t RunLoop::drain() {
    assertMainThread("RunLoop::drain");
    std::size_t count = 0;
    for (;;) {
        // Queued work goes first and is tried again after each timer, so whatever a timer queues
        // runs before the next timer fires. Work added while draining is run and counted too.
        if (runOne() || fireDueTimer())
            ++count;
        else
            return count;
    }
}

// Steps from timer to timer so that each one sees its own fire time in now(). With the clock at 0
// and timers at 1 and 2.5, advance(2) moves to 1, fires the first, finds 2.5 beyond the target and
// ends at 2. A timer added on the way is fired as well if it falls within the target.
void RunLoop::advance(double seconds) {
    assertMainThread("RunLoop::advance");
    if (!usesVirtualClock()) fatal("RunLoop::advance needs the virtual clock");
    double target;
    {
        std::lock_guard lock(m_mutex);
        target = m_virtualNow + (seconds > 0 ? seconds : 0);
    }
    drain();
    for (;;) {
        double next = nextTimerTime();
        if (next < 0 || next > target + kClockTolerance) break;
        {
            std::lock_guard lock(m_mutex);
            if (next > m_virtualNow) m_virtualNow = next;
        }
        drain();
    }
    {
        std::lock_guard lock(m_mutex);
        m_virtualNow = target;
    }
    drain();
}

bool RunLoop::settle(double timeoutSeconds) {
    assertMainThread("RunLoop::settle");
    auto deadline = deadlineAfter(timeoutSeconds);
    for (;;) {
        drain();
        if (m_host.load()) {
            bool idle;
            {
                std::lock_guard lock(m_mutex);
                // Timers still in the future do not count as pending; only queued work, background
                // work and due timers do.
                idle = m_queue.empty() && m_backgroundWork == 0 &&
                       (m_timers.empty() || m_timers.begin()->first > currentTimeLocked() + kClockTolerance);
            }
            if (idle) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            iterateHost(deadline);
            continue;
        }
        std::unique_lock lock(m_mutex);
        // On the virtual clock no timer can fall due during the wait, so only the real clock is
        // checked.
        bool dueTimer =
            !m_virtualClock && !m_timers.empty() &&
            m_timers.begin()->first <=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
        if (m_queue.empty() && m_backgroundWork == 0 && !dueTimer) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The predicate does not watch timers, so the wait is cut into slices of 50 ms, after
        // which drain() picks up those that have come due.
        m_changed.wait_until(
            lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
            [&] { return !m_queue.empty() || m_backgroundWork == 0; });
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    assertMainThread("RunLoop::runUntil");
    auto deadline = deadlineAfter(timeoutSeconds);
    for (;;) {
        drain();
        if (done()) return true;
        if (m_host.load()) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopRequested) return done();
            }
            if (std::chrono::steady_clock::now() >= deadline) return done();
            iterateHost(deadline);
            continue;
        }
        std::unique_lock lock(m_mutex);
        if (m_stopRequested || std::chrono::steady_clock::now() >= deadline) return done();
        if (m_virtualClock && m_queue.empty() && m_backgroundWork == 0) {
            // Nothing can change without the test moving the clock.
            return done();
        }
        auto wake = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        // A count of endings is compared rather than m_backgroundWork, which could fall and rise
        // again between two looks and seem unchanged.
        auto ended = m_backgroundEnded;
        m_changed.wait_until(
            lock, wake, [&] { return !m_queue.empty() || m_stopRequested || m_backgroundEnded != ended; });
    }
}

void RunLoop::run() {
    assertMainThread("RunLoop::run");
    {
        std::lock_guard lock(m_mutex);
        // A stop asked for before this call does not carry over and end the new run at once.
        m_stopRequested = false;
    }
    for (;;) {
        drain();
        if (auto* host = m_host.load()) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopRequested) return;
            }
            host->iterate(-1);
            continue;
        }
        std::unique_lock lock(m_mutex);
        if (m_stopRequested) return;
        // Another thread may have queued work between the end of drain() and taking the lock.
        if (!m_queue.empty()) continue;
        auto generation = m_timerGeneration;
        auto woken = [&] { return !m_queue.empty() || m_stopRequested || m_timerGeneration != generation; };
        // On the virtual clock a timer's time says nothing about how long to sleep, so only new
        // work, a new timer or a stop ends the wait.
        if (m_timers.empty() || m_virtualClock) {
            m_changed.wait(lock, woken);
        } else {
            // Timer keys are seconds since m_realStart; adding them back gives the clock's own
            // time point.
            auto fire = m_realStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(m_timers.begin()->first));
            m_changed.wait_until(lock, fire, woken);
        }
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_changed.notify_all();
    wakeHost();
}

void RunLoop::backgroundWorkBegan() {
    std::lock_guard lock(m_mutex);
    ++m_backgroundWork;
}

void RunLoop::backgroundWorkEnded() {
    {
        std::lock_guard lock(m_mutex);
        // The count is unsigned, so an unmatched call must not take it below zero.
        if (m_backgroundWork > 0) --m_backgroundWork;
        ++m_backgroundEnded;
    }
    m_changed.notify_all();
    wakeHost();
}

} // namespace foundation
