#include "MainLoopSource.h"

#include <glib.h>

#include <cmath>

namespace screen {

namespace {

struct RunLoopGSource {
    GSource base;
    MainLoopSource* owner;
};

MainLoopSource* ownerOf(GSource* source) {
    return reinterpret_cast<RunLoopGSource*>(source)->owner;
}

GSourceFuncs& sourceFuncs() {
    static GSourceFuncs funcs{};
    return funcs;
}

} // namespace

MainLoopSource::MainLoopSource(std::function<void()> whenIdleAfterWork)
    : m_whenIdle(std::move(whenIdleAfterWork)) {
    auto& funcs = sourceFuncs();
    funcs.prepare = &MainLoopSource::prepare;
    funcs.check = &MainLoopSource::check;
    funcs.dispatch = &MainLoopSource::dispatch;
    m_source = g_source_new(&funcs, sizeof(RunLoopGSource));
    reinterpret_cast<RunLoopGSource*>(m_source)->owner = this;
    // A modal loop nested in a dispatch (an alert run from a queued block) must go on serving the queue.
    g_source_set_can_recurse(m_source, TRUE);
    g_source_set_priority(m_source, G_PRIORITY_DEFAULT);
    g_source_attach(m_source, nullptr);
}

MainLoopSource::~MainLoopSource() {
    if (m_idleID) g_source_remove(m_idleID);
    g_source_destroy(m_source);
    g_source_unref(m_source);
}

int MainLoopSource::prepare(GSource*, int* timeout) {
    auto& loop = foundation::RunLoop::main();
    if (loop.hasReadyWork()) {
        *timeout = 0;
        return TRUE;
    }
    const double next = loop.secondsUntilNextTimer();
    // Rounded up, so that the wake finds the timer due instead of turning once more for nothing.
    *timeout = next < 0 ? -1 : static_cast<int>(std::min(std::ceil(next * 1000), 1e9));
    return FALSE;
}

int MainLoopSource::check(GSource*) {
    return foundation::RunLoop::main().hasReadyWork() ? TRUE : FALSE;
}

int MainLoopSource::dispatch(GSource* source, int (*)(void*), void*) {
    if (foundation::RunLoop::main().drain() > 0) ownerOf(source)->scheduleIdle();
    return G_SOURCE_CONTINUE;
}

void MainLoopSource::noteActivity() {
    scheduleIdle();
}

void MainLoopSource::scheduleIdle() {
    if (m_idleID) return;
    // Below GTK's redraw priority: the model's changes of a turn are all in before the frame is drawn.
    m_idleID = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MainLoopSource::idle, this, nullptr);
}

int MainLoopSource::idle(void* data) {
    auto* self = static_cast<MainLoopSource*>(data);
    self->m_idleID = 0;
    if (self->m_whenIdle) self->m_whenIdle();
    return G_SOURCE_REMOVE;
}

void MainLoopSource::wake() {
    g_main_context_wakeup(nullptr);
}

void MainLoopSource::iterate(double seconds) {
    if (seconds < 0) {
        g_main_context_iteration(nullptr, TRUE);
        return;
    }
    // A wait with a limit: a one-shot timeout ends the iteration if nothing else does.
    GSource* limit = g_timeout_source_new(static_cast<unsigned>(std::min(std::ceil(seconds * 1000), 1e9)));
    g_source_set_callback(
        limit, [](void*) -> int { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(limit, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(limit);
    g_source_unref(limit);
}

} // namespace screen
