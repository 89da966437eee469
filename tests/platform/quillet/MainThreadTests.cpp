/*
 * Checks both routes into the main thread: a direct call when already there, and a blocking
 * hand-over from a background queue that also brings back the block's result.
 */
#include <quillet/MainThread.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <atomic>

TEST(MainThread, safeSyncInMainRunsAtOnceOnMainAndWaitsForMainElsewhere) {
    auto& loop = foundation::RunLoop::main();
    loop.resetWithVirtualClock();
    bool ranInline = false;
    quillet::safeSyncInMain([&] { ranInline = foundation::RunLoop::isMainThread(); });
    EXPECT_TRUE(ranInline); // would stop the program if it went through main.sync

    std::atomic<bool> done{false};
    std::atomic<bool> onMain{false};
    std::atomic<int> answer{0};
    foundation::DispatchQueue::global()->async([&] {
        answer = quillet::safeSyncInMain([&] {
            onMain = foundation::RunLoop::isMainThread();
            return 42;
        });
        // Set last, so the loop below stops only once answer is stored.
        done = true;
    });
    // The main loop has to turn here, or the waiting background block would never get its turn on
    // main.
    ASSERT_TRUE(loop.runUntil([&] { return done.load(); }, 10));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(loop.settle(10));
}
