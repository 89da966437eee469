#pragma once

#include <chrono>
#include <cstddef>

namespace ledgerine {

// When a pool of engine processes that starts with one takes another. A process more pays for itself only
// while requests wait for busy processes that run: on a machine other work keeps busy, a process that
// waits for a processor gains nothing from a sibling, which would only share that processor and cost more
// processor time for the same files.
struct PoolGrowth {
    // The pool as the request that waits sees it.
    struct Pool {
        size_t running{0};   // processes running or starting
        size_t width{1};     // the most it may have
        bool growing{false}; // one more is starting already
    };
    // What the request's wait has shown.
    struct Wait {
        std::chrono::nanoseconds waited{0};
        // The processor time the running processes used in all while it waited.
        std::chrono::nanoseconds processorTime{0};
    };

    // How long a request waits before the pool may grow.
    std::chrono::nanoseconds after{std::chrono::milliseconds(25)};
    // The least share of the wait the running processes must each have run.
    double busyShare{0.75};

    bool grows(const Pool& pool, const Wait& wait) const {
        if (pool.running == 0 || pool.growing || pool.running >= pool.width || wait.waited < after)
            return false;
        const double needed =
            busyShare * static_cast<double>(wait.waited.count()) * static_cast<double>(pool.running);
        return static_cast<double>(wait.processorTime.count()) >= needed;
    }
};

} // namespace ledgerine
