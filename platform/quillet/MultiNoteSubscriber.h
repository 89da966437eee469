/*
 * Keeps the settings of an observation (names, sender, queue) apart from the act of observing: the
 * setters here only store them. start turns a typed handler into a block that no longer mentions
 * the target's type and passes it to startObserving. The tokens in m_tokens are what isStarted
 * goes by.
 */
#pragma once

#include <foundation/Notification.h>
#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

// Like NoteSubscriber, for several notification names that share one handler, sender filter and queue.
class MultiNoteSubscriber : public foundation::Object {
    VL_OBJECT(MultiNoteSubscriber, foundation::Object)
public:
    template <class Target> using Handler = std::function<void(Target&, const foundation::Notification&)>;

    foundation::NotificationCenter& center() const { return *m_center; }

    const std::vector<foundation::NotificationName>& names() const { return m_names; }
    void setNames(std::vector<foundation::NotificationName> names) { m_names = std::move(names); }
    foundation::Ref<foundation::Object> object() const { return m_object.lock(); }
    void setObject(const foundation::Ref<foundation::Object>& object);
    const foundation::Ref<foundation::OperationQueue>& queue() const { return m_queue; }
    void setQueue(foundation::Ref<foundation::OperationQueue> queue) { m_queue = std::move(queue); }

    // type_identity_t keeps the handler out of template deduction, so Target comes from the first
    // argument alone and a plain lambda converts to Handler.
    template <class Target>
    void start(const foundation::Ref<Target>& target, std::type_identity_t<Handler<Target>> handler) {
        foundation::Weak<Target> weakTarget = target;
        startObserving([weakTarget, handler = std::move(handler)](const foundation::Notification& note) {
            // The lock holds the target for the length of the call; once the target is gone, the
            // note is dropped.
            if (auto strong = weakTarget.lock()) handler(*strong, note);
        });
    }
    void stop();
    bool isStarted() const { return !m_tokens.empty(); }

protected:
    explicit MultiNoteSubscriber(
        foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter())
        : m_center(&center) {}
    void deinit() override;

private:
    void startObserving(const foundation::NotificationCenter::Block& block);

    // Not owned: only the address is kept, so the centre must outlive the subscriber.
    foundation::NotificationCenter* m_center{nullptr};
    std::vector<foundation::NotificationName> m_names;
    foundation::Weak<foundation::Object> m_object;
    // m_object reads null both when no sender was set and when it has died, so the difference
    // needs its own flag.
    bool m_filtersObject{false};
    foundation::Ref<foundation::OperationQueue> m_queue;
    std::vector<foundation::Ref<foundation::ObserverToken>> m_tokens;
};

} // namespace quillet
