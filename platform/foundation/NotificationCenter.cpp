#include <foundation/NotificationCenter.h>

#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter;
    return *center;
}

Ref<ObserverToken> NotificationCenter::addObserver(NotificationName name, const Ref<Object>& object,
                                                   const Ref<OperationQueue>& queue, Block block) {
    auto token = make<ObserverToken>();
    std::lock_guard lock(m_mutex);
    m_observers.push_back(Observer{token, std::move(name), object.get(), object, queue, std::move(block)});
    return token;
}

void NotificationCenter::removeObserver(const Ref<ObserverToken>& token) {
    if (!token) return;
    token->m_active = false;
    std::lock_guard lock(m_mutex);
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const Observer& o) { return o.token == token; }),
                      m_observers.end());
}

void NotificationCenter::post(NotificationName name, const Ref<Object>& object, UserInfo userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<Observer> matching;
    {
        std::lock_guard lock(m_mutex);
        for (auto& observer : m_observers) {
            if (!observer.name.empty() && observer.name != notification.name) continue;
            if (observer.object &&
                (observer.object != notification.object.get() || observer.objectWeak.expired()))
                continue;
            matching.push_back(observer);
        }
    }
    for (auto& observer : matching) {
        if (!observer.token->isActive()) continue;
        auto deliver = [token = observer.token, block = observer.block, &notification] {
            if (token->isActive()) block(notification);
        };
        bool inline_ = !observer.queue || OperationQueue::current() == observer.queue.get();
        if (inline_) {
            deliver();
            continue;
        }
        auto operation = observer.queue->addOperation(deliver);
        if (observer.queue->isMainQueue() && RunLoop::isMainThread())
            RunLoop::main().runUntil([&] { return operation->isFinished(); }, 1e9);
        else
            operation->waitUntilFinished(1e9);
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

} // namespace foundation
