/*
 * Builds timers from single delayed calls on the main run loop: each call fires the block, then
 * queues the next one if the timer repeats.
 */
#include <foundation/Timer.h>

#include <foundation/Fatal.h>

namespace foundation {

Ref<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    assertMainThread("Timer::scheduledTimer");
    // A repeating timer with no interval would fire forever within one turn of the loop.
    if (repeats && interval < 0.0001) interval = 0.0001;
    auto timer = make<Timer>(interval, repeats, std::move(block));
    timer->schedule();
    return timer;
}

void Timer::schedule() {
    auto self = selfRef<Timer>();
    m_timerID = RunLoop::main().asyncAfter(m_interval, [self] {
        // The captured reference keeps the timer alive while a call is queued.
        if (!self->m_valid) return;
        self->fire();
        // Validity is tested again because the block may have called invalidate() on its own
        // timer.
        if (self->m_valid && self->m_repeats)
            self->schedule();
        else
            self->m_valid = false;
    });
}

void Timer::fire() {
    if (m_valid && m_block) m_block(*this);
}

void Timer::invalidate() {
    if (!m_valid) return;
    m_valid = false;
    RunLoop::main().cancelTimer(m_timerID);
}

} // namespace foundation
