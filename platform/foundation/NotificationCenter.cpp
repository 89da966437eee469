#include <foundation/NotificationCenter.h>

#include <foundation/Log.h>
#include <foundation/OperationQueue.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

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
    std::shared_ptr<const Notification> queued;
    for (auto& observer : matching) {
        if (!observer.token->isActive()) continue;
        bool inline_ = !observer.queue || OperationQueue::current() == observer.queue.get();
        if (inline_) {
            if (observer.token->isActive()) observer.block(notification);
            continue;
        }
        // The delivery may outlive this call (see below), so it holds a copy of its own.
        if (!queued) queued = std::make_shared<const Notification>(notification);
        auto operation =
            observer.queue->addOperation([token = observer.token, block = observer.block, queued] {
                if (token->isActive()) block(*queued);
            });
        if (observer.queue->isMainQueue() && RunLoop::isMainThread()) {
            RunLoop::main().runUntil([&] { return operation->isFinished(); }, 1e9);
            continue;
        }
        // The main thread may be waiting for this very poster: past the limit, the poster goes on and the
        // observer runs when the main thread next serves its queue, as it would have.
        const double limit = observer.queue->isMainQueue() ? mainQueueWaitLimit() : 1e9;
        if (!operation->waitUntilFinished(limit)) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", limit);
            Log::warning("An observer of \"" + notification.name +
                         "\" on the main queue did not run within " + seconds +
                         " s of its post; its poster goes on without waiting for it");
        }
    }
}

double NotificationCenter::mainQueueWaitLimit() {
    return s_mainQueueWaitLimit.load();
}

void NotificationCenter::setMainQueueWaitLimit(double seconds) {
    s_mainQueueWaitLimit = seconds;
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

} // namespace foundation
