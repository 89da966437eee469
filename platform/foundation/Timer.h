#pragma once

#include <foundation/Object.h>
#include <foundation/RunLoop.h>

#include <functional>

namespace foundation {

// A timer on the main run loop; the loop keeps it alive until it fires for the last time or is
// invalidated.
class Timer : public Object {
    VL_OBJECT(Timer, Object)
public:
    using Block = std::function<void(Timer&)>;

    static Ref<Timer> scheduledTimer(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    void fire();

protected:
    Timer(double interval, bool repeats, Block block)
        : m_interval(interval), m_repeats(repeats), m_block(std::move(block)) {}

private:
    void schedule();

    double m_interval{0};
    bool m_repeats{false};
    Block m_block;
    bool m_valid{true};
    RunLoop::TimerID m_timerID{0};
};

} // namespace foundation
