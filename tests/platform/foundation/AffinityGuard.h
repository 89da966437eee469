#pragma once

#include <gtest/gtest.h>

#include <sched.h>

// Holds the calling thread (and the threads and processes it starts) to the first `processors` of the
// processors it may use, as `taskset` would, and gives them all back at the end of the scope.
class AffinityGuard {
public:
    explicit AffinityGuard(int processors) {
        CPU_ZERO(&m_saved);
        EXPECT_EQ(::sched_getaffinity(0, sizeof m_saved, &m_saved), 0);
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
            if (!CPU_ISSET(cpu, &m_saved)) continue;
            CPU_SET(cpu, &held);
            ++taken;
        }
        m_held = CPU_COUNT(&held);
        EXPECT_EQ(::sched_setaffinity(0, sizeof held, &held), 0);
    }
    ~AffinityGuard() { ::sched_setaffinity(0, sizeof m_saved, &m_saved); }
    AffinityGuard(const AffinityGuard&) = delete;
    AffinityGuard& operator=(const AffinityGuard&) = delete;

    // How many it holds: fewer than asked on a machine that has fewer.
    int held() const { return m_held; }

private:
    cpu_set_t m_saved;
    int m_held{0};
};
