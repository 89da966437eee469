#pragma once

#include <foundation/Notification.h>
#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace quillet {

// One observation of one notification name, optionally of one sender and on one delivery queue, that
// its owner starts and stops with its own life. The handler gets the target back, held weakly: the
// target usually owns the subscriber, and a subscriber must never keep its owner alive. Changes of
// name, object or queue take effect at the next start. Teardown stops the observation.
class NoteSubscriber : public foundation::Object {
    VL_OBJECT(NoteSubscriber, foundation::Object)
public:
    template <class Target> using Handler = std::function<void(Target&, const foundation::Notification&)>;

    foundation::NotificationCenter& center() const { return *m_center; }

    const foundation::NotificationName& name() const { return m_name; }
    void setName(foundation::NotificationName name) { m_name = std::move(name); }
    // The only sender whose notifications count; none counts every sender. Held weakly.
    foundation::Ref<foundation::Object> object() const { return m_object.lock(); }
    void setObject(const foundation::Ref<foundation::Object>& object);
    const foundation::Ref<foundation::OperationQueue>& queue() const { return m_queue; }
    void setQueue(foundation::Ref<foundation::OperationQueue> queue) { m_queue = std::move(queue); }

    // An empty name observes every name, as the centre does. Starting again first stops the running
    // observation, so the handler never runs twice per post.
    template <class Target>
    void start(const foundation::Ref<Target>& target, std::type_identity_t<Handler<Target>> handler) {
        foundation::Weak<Target> weakTarget = target;
        startObserving([weakTarget, handler = std::move(handler)](const foundation::Notification& note) {
            if (auto strong = weakTarget.lock()) handler(*strong, note);
        });
    }
    void stop();
    bool isStarted() const { return m_token != nullptr; }

protected:
    explicit NoteSubscriber(
        foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter())
        : m_center(&center) {}
    void deinit() override;

private:
    void startObserving(foundation::NotificationCenter::Block block);

    foundation::NotificationCenter* m_center{nullptr};
    foundation::NotificationName m_name;
    foundation::Weak<foundation::Object> m_object;
    bool m_filtersObject{false};
    foundation::Ref<foundation::OperationQueue> m_queue;
    foundation::Ref<foundation::ObserverToken> m_token;
};

} // namespace quillet
