#pragma once

#include <foundation/RunLoop.h>

#include <functional>

typedef struct _GSource GSource;

namespace screen {

// Serves the platform's main run loop from inside GLib's main loop: a source whose prepare and check
// look at the run loop's queue and next timer, so that GLib sleeps exactly until there is work, and whose
// dispatch drains it. Posting from any thread wakes GLib's context. Nothing polls.
//
// After every turn that handled something (queued work, a timer, or a GTK event), the idle callback runs
// once when GLib has nothing more to do: the window server redraws and rewrites its view dump there.
class MainLoopSource final : public foundation::RunLoop::Host {
public:
    explicit MainLoopSource(std::function<void()> whenIdleAfterWork);
    ~MainLoopSource() override;
    MainLoopSource(const MainLoopSource&) = delete;
    MainLoopSource& operator=(const MainLoopSource&) = delete;

    // Something changed outside the run loop's own work (a GTK event was handled): the idle callback is due.
    void noteActivity();

    void wake() override;
    void iterate(double seconds) override;

private:
    static int prepare(GSource* source, int* timeout);
    static int check(GSource* source);
    static int dispatch(GSource* source, int (*callback)(void*), void* data);
    static int idle(void* data);
    void scheduleIdle();

    GSource* m_source{nullptr};
    std::function<void()> m_whenIdle;
    unsigned m_idleID{0};
};

} // namespace screen
