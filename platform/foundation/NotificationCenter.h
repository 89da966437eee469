#pragma once

#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace foundation {

// Keeps one observation alive; removing it from the centre (or letting the centre drop it) ends it.
class ObserverToken : public Object {
    VL_OBJECT(ObserverToken, Object)
public:
    bool isActive() const { return m_active.load(); }

protected:
    ObserverToken() = default;

private:
    friend class NotificationCenter;
    std::atomic<bool> m_active{true};
};

// Delivers notifications to observers in registration order. An observer that names no queue is called
// on the poster's thread; one that names a queue is called on it, and the poster waits until it has
// run, as the platform's centre does. A poster on another thread waits for the main queue only so long
// (mainQueueWaitLimit()): the main thread may itself be waiting for that poster, and neither would ever go
// on. Past the limit the observer still runs, later, in its turn on the main queue.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null object observes every sender.
    Ref<ObserverToken> addObserver(NotificationName name, const Ref<Object>& object,
                                   const Ref<OperationQueue>& queue, Block block);
    void removeObserver(const Ref<ObserverToken>& token);

    void post(const Notification& notification);
    void post(NotificationName name, const Ref<Object>& object, UserInfo userInfo = {});

    std::size_t observerCount() const;

    // Seconds; 10 unless a test that holds the main thread on purpose shortens it.
    static double mainQueueWaitLimit();
    static void setMainQueueWaitLimit(double seconds);

private:
    struct Observer {
        Ref<ObserverToken> token;
        NotificationName name;
        const Object* object;
        Weak<Object> objectWeak;
        Ref<OperationQueue> queue;
        Block block;
    };

    mutable std::mutex m_mutex;
    std::vector<Observer> m_observers;
    static inline std::atomic<double> s_mainQueueWaitLimit{10};
};

} // namespace foundation
