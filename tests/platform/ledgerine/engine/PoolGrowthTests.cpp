/*
 * Puts a table of pools and waits to one PoolGrowth rule and checks its yes or no answer for each
 * row. The limits are set once, before the loop, and apply to the whole table.
 */
#include <ledgerine/engine/PoolGrowth.h>

#include <gtest/gtest.h>

#include <chrono>

namespace pool_growth_tests {

using ledgerine::PoolGrowth;
using namespace std::chrono_literals;

// A request that waits gets a new process only when it has waited long enough for processes that ran
// meanwhile, and the pool has room for one more that is not starting already.
TEST(PoolGrowth, growsOnlyForALongWaitBehindProcessesThatRunAndWithinItsWidth) {
    PoolGrowth growth;
    growth.after = 25ms;
    // The share counts per process. Over a 200ms wait one process must have run for 150ms, so
    // 149ms is refused; over 100ms two processes must have run for 150ms together, so 200ms passes
    // and 100ms does not.
    growth.busyShare = 0.75;
    struct Case {
        const char* what;
        // The processes there are, the width, and whether one more is already starting.
        PoolGrowth::Pool pool;
        // How long the request waited, then the running time of the processes added up, which is
        // why it can exceed the wait.
        PoolGrowth::Wait wait;
        bool grows;
    } cases[] = {
        {"nothing runs yet: the first process is no growth", {0, 4, false}, {100ms, 0ms}, false},
        {"no wait", {1, 4, false}, {0ms, 0ms}, false},
        {"a short wait", {1, 4, false}, {24ms, 24ms}, false},
        {"a wait as long as the threshold, the process running throughout",
         {1, 4, false},
         {25ms, 25ms},
         true},
        {"a long wait, the process running throughout", {1, 4, false}, {200ms, 200ms}, true},
        {"a long wait, the process running just the share it needs", {1, 4, false}, {200ms, 150ms}, true},
        {"a long wait, the process running just less than it needs", {1, 4, false}, {200ms, 149ms}, false},
        {"a long wait behind a process that waits for a processor", {1, 4, false}, {200ms, 40ms}, false},
        {"two processes, each running throughout", {2, 4, false}, {100ms, 200ms}, true},
        {"two processes sharing one processor", {2, 4, false}, {100ms, 100ms}, false},
        {"one below the width", {3, 4, false}, {100ms, 300ms}, true},
        {"at the width", {4, 4, false}, {100ms, 400ms}, false},
        {"past the width", {5, 4, false}, {100ms, 500ms}, false},
        {"a pool of one", {1, 1, false}, {100ms, 100ms}, false},
        {"another process already starting", {1, 4, true}, {100ms, 100ms}, false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(growth.grows(row.pool, row.wait), row.grows) << row.what;
}

} // namespace pool_growth_tests
