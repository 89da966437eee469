#include "QuietLog.h"

#include <foundation/Dispatch.h>
#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>
#include <foundation/Timer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace run_loop_tests {

using namespace foundation;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().resetWithVirtualClock(); }
    void TearDown() override { ASSERT_TRUE(RunLoop::main().settle(10)); }
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> log;
};

} // namespace

TEST_F(RunLoopTest, drainRunsWorkInOrderIncludingWorkPostedWhileDraining) {
    loop.async([&] {
        log.push_back("a");
        loop.async([&] { log.push_back("c"); });
    });
    loop.async([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty()); // nothing runs until the loop turns
    EXPECT_EQ(loop.drain(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, advanceFiresTimersInTimeOrderAndOnlyThoseItPasses) {
    loop.asyncAfter(0.3, [&] { log.push_back("0.3 at " + std::to_string(loop.now()).substr(0, 3)); });
    loop.asyncAfter(0.1, [&] {
        log.push_back("0.1");
        loop.asyncAfter(0.1, [&] { log.push_back("0.2 (scheduled by 0.1)"); });
    });
    loop.asyncAfter(5, [&] { log.push_back("5"); });
    loop.drain();
    EXPECT_TRUE(log.empty());
    loop.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"0.1", "0.2 (scheduled by 0.1)", "0.3 at 0.3"}));
    EXPECT_DOUBLE_EQ(loop.now(), 0.3);
    loop.advance(4.6);
    EXPECT_EQ(log.size(), 3u);
    loop.advance(0.1);
    EXPECT_EQ(log.back(), "5");
}

TEST_F(RunLoopTest, timersRepeatUntilInvalidatedAndCancelledWorkNeverRuns) {
    int fires = 0;
    auto timer = Timer::scheduledTimer(1, true, [&](Timer& t) {
        if (++fires == 3) t.invalidate();
    });
    auto id = loop.asyncAfter(2, [&] { log.push_back("cancelled"); });
    loop.cancelTimer(id);
    loop.advance(10);
    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, settleWaitsForBackgroundWorkAndItsResultsOnMain) {
    std::atomic<int> done{0};
    auto queue = DispatchQueue::makeSerial("test.serial");
    for (int i = 0; i < 5; ++i) {
        queue->async([&, i] {
            DispatchQueue::main()->async([&, i] { log.push_back(std::to_string(i)); });
            ++done;
        });
    }
    // A background item that waits for the main thread is served while settling.
    DispatchQueue::global(QualityOfService::userInitiated)->async([&] {
        DispatchQueue::main()->sync([&] { log.push_back("sync"); });
    });
    ASSERT_TRUE(loop.settle(10));
    EXPECT_EQ(done, 5);
    EXPECT_EQ(log.size(), 6u);
    std::vector<std::string> ordered;
    for (auto& entry : log)
        if (entry != "sync") ordered.push_back(entry);
    EXPECT_EQ(ordered, (std::vector<std::string>{"0", "1", "2", "3", "4"})); // serial queue keeps order
}

// A queue's work lets go of what it holds before the queue counts as idle: after settling, what a block
// captured is gone (a decoder it held has closed its file), for serial and concurrent queues alike.
TEST_F(RunLoopTest, settledWorkHasLetGoOfWhatItHeld) {
    struct Held {
        std::vector<std::string>* log;
        std::string name;
        // Its end reaches the main queue, which settling drains only while the work counts as running.
        ~Held() {
            DispatchQueue::main()->async([log = log, name = name] { log->push_back(name + " gone"); });
        }
    };
    auto serial = DispatchQueue::makeSerial("test.holding");
    for (const auto& [queue, name] : {std::pair{serial, std::string("serial")},
                                      std::pair{DispatchQueue::global(), std::string("concurrent")}}) {
        auto held = std::make_shared<Held>(&log, name);
        queue->async([held] {});
        held.reset();
    }
    ASSERT_TRUE(loop.settle(10));
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"concurrent gone", "serial gone"}));
}

TEST_F(RunLoopTest, backgroundDelaysFollowTheVirtualClock) {
    std::atomic<bool> ran{false};
    DispatchQueue::global()->asyncAfter(2, [&] { ran = true; });
    ASSERT_TRUE(loop.settle(5));
    EXPECT_FALSE(ran);
    loop.advance(2);
    ASSERT_TRUE(loop.settle(5));
    EXPECT_TRUE(ran);
}

TEST(RunLoopDeathTest, mainSyncOnTheMainThreadStopsInsteadOfHanging) {
    EXPECT_DEATH(DispatchQueue::main()->sync([] {}), "main.sync called on the main thread");
}

TEST_F(RunLoopTest, cancellingAnOperationQueueSkipsPendingOperationsButFinishesThem) {
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    DispatchSemaphore started(0), release(0);
    std::atomic<int> ran{0};
    auto first = queue->addOperation([&] {
        started.signal();
        release.wait(10);
        ++ran;
    });
    std::vector<Ref<Operation>> pending;
    for (int i = 0; i < 3; ++i)
        pending.push_back(queue->addOperation([&] { ++ran; }));
    int completions = 0;
    pending[0]->setCompletionBlock([&] { ++completions; });
    ASSERT_TRUE(started.wait(10));
    queue->cancelAllOperations();
    release.signal();
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(10));
    EXPECT_EQ(ran, 1); // the running one was only asked to stop and it did not look
    EXPECT_TRUE(first->isCancelled());
    for (auto& op : pending) {
        EXPECT_TRUE(op->isFinished());
        EXPECT_TRUE(op->isCancelled());
    }
    EXPECT_EQ(completions, 1);
}

TEST_F(RunLoopTest, suspendedQueueHoldsItsOperationsUntilResumed) {
    auto queue = make<OperationQueue>();
    queue->setSuspended(true);
    std::atomic<int> ran{0};
    queue->addOperation([&] { ++ran; });
    queue->addOperation([&] { ++ran; });
    EXPECT_EQ(queue->operationCount(), 2u);
    EXPECT_EQ(ran, 0);
    queue->setSuspended(false);
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(10));
    EXPECT_EQ(ran, 2);
}

TEST_F(RunLoopTest, widthLimitsHowManyOperationsRunAtOnce) {
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0}, peak{0};
    for (int i = 0; i < 8; ++i) {
        queue->addOperation([&] {
            int now = ++running;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            DispatchSemaphore pause(0);
            pause.wait(0.01);
            --running;
        });
    }
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(10));
    EXPECT_LE(peak.load(), 2);
}

// Every index runs once; `width` calls run side by side and never more; a throwing block ends the
// perform with its exception, after the calls already running have returned.
TEST_F(RunLoopTest, concurrentPerformCallsEachIndexOnceWithinItsWidth) {
    constexpr std::size_t count = 40, width = 3;
    std::vector<std::atomic<int>> calls(count);
    std::atomic<std::size_t> running{0}, peak{0}, arrived{0};
    DispatchSemaphore together(0);
    concurrentPerform(count, width, [&](std::size_t index) {
        const std::size_t now = ++running;
        for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        // The first calls wait for each other: they can only all return when `width` threads run.
        if (index < width) {
            if (++arrived == width)
                for (std::size_t i = 1; i < width; ++i)
                    together.signal();
            else
                EXPECT_TRUE(together.wait(10)) << "only one thread ran";
        }
        ++calls[index];
        --running;
    });
    for (std::size_t index = 0; index < count; ++index)
        EXPECT_EQ(calls[index].load(), 1) << index;
    EXPECT_EQ(peak.load(), width);

    std::atomic<int> after{0};
    EXPECT_THROW(concurrentPerform(1000, 1,
                                   [&](std::size_t index) {
                                       if (index == 2) throw std::runtime_error("broken");
                                       if (index > 2) ++after;
                                   }),
                 std::runtime_error);
    EXPECT_EQ(after.load(), 0) << "no index is handed out after a failure";
    concurrentPerform(0, 4, [](std::size_t) { FAIL() << "no index below 0"; });
}

namespace {
class Sender : public Object {
    VL_OBJECT(Sender, Object)
protected:
    Sender() = default;
};
} // namespace

TEST_F(RunLoopTest, notificationsReachObserversInOrderFilteredByObjectIdentity) {
    auto& center = NotificationCenter::defaultCenter();
    auto a = make<Sender>();
    auto b = make<Sender>();
    auto t1 =
        center.addObserver("Changed", a, nullptr, [&](const Notification& n) { log.push_back("a-only"); });
    auto t2 = center.addObserver("Changed", nullptr, nullptr, [&](const Notification& n) {
        log.push_back(n.object == b ? "any:b" : "any:a");
        if (auto* count = n.value<int>("count")) log.push_back("count=" + std::to_string(*count));
    });
    auto t3 =
        center.addObserver("Other", nullptr, nullptr, [&](const Notification&) { log.push_back("other"); });
    center.post("Changed", a);
    center.post("Changed", b, {{"count", 2}});
    center.removeObserver(t1);
    center.post("Changed", a);
    EXPECT_EQ(log, (std::vector<std::string>{"a-only", "any:a", "any:b", "count=2", "any:a"}));
    center.removeObserver(t2);
    center.removeObserver(t3);
}

TEST_F(RunLoopTest, queuedObserversRunOnTheirQueueWhileThePosterWaits) {
    auto& center = NotificationCenter::defaultCenter();
    std::atomic<bool> ranOnMain{false};
    auto token = center.addObserver("Progress", nullptr, OperationQueue::main(),
                                    [&](const Notification&) { ranOnMain = RunLoop::isMainThread(); });
    std::atomic<bool> posterResumed{false};
    DispatchQueue::global()->async([&] {
        center.post("Progress", nullptr);
        // The observer has run by the time post returns.
        posterResumed = ranOnMain.load();
    });
    ASSERT_TRUE(loop.settle(10));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(posterResumed);

    // Posted on the main thread, a main-queue observer runs at once.
    ranOnMain = false;
    center.post("Progress", nullptr);
    EXPECT_TRUE(ranOnMain);
    center.removeObserver(token);
}

// A poster on a worker waits for an observer on the main queue; the main thread, meanwhile, waits for that
// worker without serving its queue. The post gives up waiting within its limit, the worker goes on, and
// the observers still run later, in order, each with its own notification.
TEST_F(RunLoopTest, aPostForTheMainQueueGoesOnWhenTheMainThreadWaitsForItsPoster) {
    QuietLog quiet;
    const double limit = NotificationCenter::mainQueueWaitLimit();
    NotificationCenter::setMainQueueWaitLimit(0.2);
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    auto token =
        center.addObserver("Progress", nullptr, OperationQueue::main(), [&](const Notification& note) {
            if (const auto* step = note.value<std::string>("step")) seen.push_back(*step);
        });
    DispatchSemaphore posted(0);
    DispatchQueue::global()->async([&] {
        center.post("Progress", nullptr, {{"step", std::string("first")}});
        center.post("Progress", nullptr, {{"step", std::string("second")}});
        posted.signal();
    });
    EXPECT_TRUE(posted.wait(10)) << "the poster waited on the main thread that waited for it";
    EXPECT_TRUE(seen.empty()) << "nothing ran on the main thread while it waited";
    ASSERT_TRUE(loop.settle(10));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    center.removeObserver(token);
    NotificationCenter::setMainQueueWaitLimit(limit);
}

namespace {

// Whether `count` pieces of work, queued at once, all ran side by side: each waits (for at most ten
// seconds) until all have begun.
bool ranTogether(int count) {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0, ended = 0, together = 0;
    for (int i = 0; i < count; ++i) {
        DispatchQueue::global()->async([&] {
            std::unique_lock lock(mutex);
            ++begun;
            changed.notify_all();
            if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return begun == count; })) ++together;
            ++ended;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return ended == count; }));
    return together == count;
}

} // namespace

// Work that waits for work queued after it (a post waiting for the main thread while the task it waits on
// is queued behind it) must never wait for a thread to come free: each piece queued gets a thread at
// once, though threads that went idle a moment ago are still waking for the pieces before it.
TEST_F(RunLoopTest, eachPieceOfWorkQueuedGetsAThreadAtOnce) {
    ASSERT_TRUE(ranTogether(4));
    EXPECT_TRUE(ranTogether(32)) << "some work waited for a thread that work before it held";
}

namespace {

// A desktop loop as the run loop sees one: each turn serves the run loop when it has work, and counts
// the wakes posted to it from any thread.
class RecordingHost final : public RunLoop::Host {
public:
    void wake() override { ++wakes; }
    void iterate(double seconds) override {
        ++turns;
        waits.push_back(seconds);
        if (RunLoop::main().hasReadyWork()) RunLoop::main().drain();
    }
    std::atomic<int> wakes{0};
    int turns{0};
    std::vector<double> waits;
};

// Installs a host for one test, and takes it away again whatever happens.
struct HostGuard {
    explicit HostGuard(RunLoop::Host& host) { RunLoop::main().setHost(&host); }
    ~HostGuard() { RunLoop::main().setHost(nullptr); }
};

} // namespace

TEST_F(RunLoopTest, aHostServesRunAndNestedWaitsAndIsWokenFromAnyThread) {
    // With windows on screen the desktop's loop turns: run() and a modal wait go through it, and work
    // posted by a background thread wakes it.
    RecordingHost host;
    HostGuard guard(host);
    std::thread poster([&] { loop.async([&] { log.push_back("posted"); }); });
    poster.join();
    EXPECT_GE(host.wakes.load(), 1);

    loop.async([&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(log, (std::vector<std::string>{"posted"}));

    bool answered = false;
    loop.asyncAfter(0, [&] { answered = true; });
    EXPECT_TRUE(loop.runUntil([&] { return answered; }, 30));

    // The next timer's time is what the host waits for; a due one is work to serve now.
    const int turnsBefore = host.turns;
    loop.asyncAfter(2, [&] { log.push_back("timer"); });
    EXPECT_FALSE(loop.hasReadyWork());
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextTimer(), 2);
    loop.advance(2);
    EXPECT_EQ(log.back(), "timer");
    EXPECT_LT(loop.secondsUntilNextTimer(), 0);
    EXPECT_EQ(host.turns, turnsBefore);
}

} // namespace run_loop_tests
