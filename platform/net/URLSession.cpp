/*
 * Makes load tasks and offers a blocking load on top of them. A session holds its limits and one
 * serial queue, to which each task posts its completion. loadSynchronously() waits on a semaphore
 * that this completion signals.
 */
#include <net/URLSession.h>

#include <net/URLSessionDataTask.h>

#include <foundation/RunLoop.h>

#include <memory>

namespace net {

URLSession::URLSession(const URLSessionConfiguration& configuration)
    : m_configuration(configuration), m_delegateQueue(foundation::DispatchQueue::makeSerial(
                                          "net.session", foundation::QualityOfService::userInitiated)) {}

Ref<URLSession> URLSession::sharedSession() {
    // Held through a pointer that is never freed, so the session survives static destruction at
    // exit.
    static auto* shared = new Ref<URLSession>(foundation::make<URLSession>(URLSessionConfiguration{}));
    return *shared;
}

Ref<URLSession> URLSession::withConfiguration(const URLSessionConfiguration& configuration) {
    return foundation::make<URLSession>(configuration);
}

Ref<URLSessionDataTask> URLSession::dataTask(const URLRequest& request, Completion completion) {
    // Until resume() or cancel() is called on the task, its completion does not run.
    return foundation::make<URLSessionDataTask>(selfRef<URLSession>(), request, std::move(completion));
}

URLSession::Result URLSession::loadSynchronously(const URLRequest& request) {
    if (foundation::RunLoop::isMainThread())
        return {std::nullopt, nullptr,
                NetError(NetError::Code::calledOnMainThread, request.url.absoluteString())};
    // From the session's own queue the completion could never run while this waits.
    if (foundation::DispatchQueue::current() == m_delegateQueue.get())
        return {std::nullopt, nullptr,
                NetError(NetError::Code::calledOnSessionQueue, request.url.absoluteString())};
    // Shared with the completion because this call can give up waiting and return first; a late
    // completion then still writes to live memory.
    auto result = std::make_shared<Result>();
    auto done = std::make_shared<foundation::DispatchSemaphore>(0);
    auto task = dataTask(request, [result, done](const std::optional<foundation::Data>& data,
                                                 const Ref<HTTPURLResponse>& response,
                                                 const std::optional<NetError>& error) {
        *result = Result{data, response, error};
        // Signalled after the result is written, so the waiter reads a finished value.
        done->signal();
    });
    task->resume();
    // The deadline ends every load; the margin covers the hop to the session's queue.
    if (!done->wait(m_configuration.deadline + 10)) {
        // With a deadline of 60 this is reached after 70 seconds. The cancel does not wait for the
        // worker, whose result then goes unread.
        task->cancel();
        return {std::nullopt, nullptr,
                NetError(NetError::Code::deadlineExceeded, request.url.absoluteString())};
    }
    return *result;
}

} // namespace net
