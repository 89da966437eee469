#include <testkit/Gate.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace gate_tests {

using foundation::DispatchQueue;
using foundation::RunLoop;

TEST(Gate, theMainThreadServesItsQueueWhileItWaitsForAWorkerToArrive) {
    // A worker that hands something to the main thread on its way to the gate, as a task posting its
    // status to an observer on the main queue does, still arrives while the main thread waits for it.
    RunLoop::main().resetWithVirtualClock();
    testkit::Gate gate(std::chrono::seconds(5));
    std::atomic<bool> servedOnMain{false};
    DispatchQueue::global()->async([&] {
        RunLoop::main().sync([&] { servedOnMain = RunLoop::isMainThread(); });
        gate.enterAndWait();
    });
    EXPECT_TRUE(gate.waitUntilEntered()) << "the worker never reached the gate";
    EXPECT_TRUE(servedOnMain);
    gate.open();
    EXPECT_TRUE(RunLoop::main().settle(10));
}

} // namespace gate_tests
