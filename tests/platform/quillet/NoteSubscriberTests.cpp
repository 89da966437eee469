/*
 * Exercises the subscribers that tie a notification name, an optional sender and an optional queue
 * to a handler on a target object. A test sets the filters first, then calls start with the
 * listener and a handler, posts to the centre and looks at what the listener heard. Stopping or
 * destroying a subscriber has to take its observers out of the centre, which observerCount shows.
 */
#include <quillet/MultiNoteSubscriber.h>
#include <quillet/NoteSubscriber.h>

#include <foundation/NotificationCenter.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Notification;
using foundation::NotificationCenter;
using foundation::Ref;
using quillet::MultiNoteSubscriber;
using quillet::NoteSubscriber;

namespace {

class Sender : public foundation::Object {
    VL_OBJECT(Sender, foundation::Object)
protected:
    Sender() = default;
};

class Listener : public foundation::Object {
    VL_OBJECT(Listener, foundation::Object)
public:
    std::vector<std::string> heard;

protected:
    Listener() = default;
};

class NoteSubscriberTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole program, so it is reset before each test.
    void SetUp() override { foundation::RunLoop::main().resetWithVirtualClock(); }
    // With a centre of its own, a test can rely on the exact observerCount, as nothing else
    // registers here. It also outlives the subscribers, which are locals of the test bodies.
    NotificationCenter center;
    Ref<Listener> listener = make<Listener>();
    Ref<Sender> watched = make<Sender>();
    Ref<Sender> other = make<Sender>();
};

void record(Listener& listener, const Notification& note) {
    listener.heard.push_back(note.name);
}

} // namespace

TEST_F(NoteSubscriberTest, deliversOnlyTheNameAndSenderItWatchesUntilStopped) {
    auto subscriber = make<NoteSubscriber>(center);
    subscriber->setName("Changed");
    subscriber->setObject(watched);
    subscriber->start(listener, record);
    EXPECT_TRUE(subscriber->isStarted());

    // One post matches both filters, one has the wrong sender and one the wrong name, so a single
    // entry proves that both filters apply.
    center.post("Changed", watched);
    center.post("Changed", other);
    center.post("Other", watched);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Changed"}));

    subscriber->stop();
    center.post("Changed", watched);
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NoteSubscriberTest, startingTwiceDeliversOnceAndTeardownStops) {
    {
        auto subscriber = make<NoteSubscriber>(center);
        subscriber->setName("Changed");
        subscriber->start(listener, record);
        // A second start must replace or ignore the first registration; if both stayed, the post
        // below would be heard twice.
        subscriber->start(listener, record);
        center.post("Changed", other); // no object filter: every sender counts
        EXPECT_EQ(listener->heard.size(), 1u);
    }
    // The block above has ended and dropped the only reference to the subscriber, which must
    // unregister without a call to stop.
    EXPECT_EQ(center.observerCount(), 0u);
    center.post("Changed", other);
    EXPECT_EQ(listener->heard.size(), 1u);
}

TEST_F(NoteSubscriberTest, neitherKeepsTheTargetAliveNorCallsItOnceGone) {
    auto subscriber = make<NoteSubscriber>(center);
    subscriber->setName("Changed");
    int calls = 0;
    subscriber->start(listener, [&](Listener&, const Notification&) { ++calls; });
    foundation::Weak<Listener> weak = listener;
    // The test held the only strong reference, so the weak one expires only if neither the
    // subscriber nor the centre kept the listener alive.
    listener.reset();
    EXPECT_TRUE(weak.expired());
    center.post("Changed", other);
    EXPECT_EQ(calls, 0);
}

// A subscriber without an object hears every sender. One whose object has vanished must not be
// taken for that case, so it stays silent when other posts.
TEST_F(NoteSubscriberTest, watchedSenderThatIsGoneBeforeStartIsNotWidenedToEverySender) {
    auto subscriber = make<NoteSubscriber>(center);
    subscriber->setName("Changed");
    subscriber->setObject(watched);
    watched.reset();
    subscriber->start(listener, record);
    center.post("Changed", other);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(NoteSubscriberTest, handlerRunsOnTheGivenQueueBeforeThePostReturns) {
    auto queue = make<foundation::OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    auto subscriber = make<NoteSubscriber>(center);
    subscriber->setName("Changed");
    subscriber->setQueue(queue);
    // Written by the handler on the queue and read right after the post. That needs no further
    // waiting only because the post returns after the handler has run.
    const foundation::OperationQueue* ranOn = nullptr;
    subscriber->start(listener, [&](Listener& l, const Notification& note) {
        ranOn = foundation::OperationQueue::current();
        record(l, note);
    });
    center.post("Changed", other);
    EXPECT_EQ(ranOn, queue.get());
    EXPECT_EQ(listener->heard.size(), 1u);
}

TEST_F(NoteSubscriberTest, multiSubscriberHearsEachOfItsNamesWithOneHandler) {
    auto subscriber = make<MultiNoteSubscriber>(center);
    subscriber->setNames({"GroupsChanged", "PresetsChanged"});
    subscriber->setObject(watched);
    subscriber->start(listener, record);
    center.post("PresetsChanged", watched);
    center.post("GroupsChanged", watched);
    center.post("GroupsChanged", other);
    center.post("InfoChanged", watched);
    // The entries follow the order of the posts, not that of setNames. The other two posts are
    // dropped, one for its sender and one for its name.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"PresetsChanged", "GroupsChanged"}));

    subscriber.reset();
    EXPECT_EQ(center.observerCount(), 0u);
}
