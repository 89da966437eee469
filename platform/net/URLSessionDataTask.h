#pragma once

#include <net/URLSession.h>

#include <atomic>

namespace net {

// One load. Its completion runs once, on the session's queue: with the body and the response, or
// with the error that ended it (a cancel included).
class URLSessionDataTask : public foundation::Object {
    VL_OBJECT(URLSessionDataTask, foundation::Object)
public:
    // With the platform's numbers.
    enum class State : int { running = 0, suspended = 1, canceling = 2, completed = 3 };

    const URLRequest& originalRequest() const { return m_request; }
    State state() const { return m_state.load(); }
    void resume();
    void cancel();

protected:
    URLSessionDataTask(Ref<URLSession> session, URLRequest request, URLSession::Completion completion)
        : m_session(std::move(session)), m_request(std::move(request)), m_completion(std::move(completion)) {}

private:
    void run();
    URLSession::Result perform();

    Ref<URLSession> m_session;
    URLRequest m_request;
    URLSession::Completion m_completion;
    std::atomic<State> m_state{State::suspended};
    std::atomic<bool> m_cancelled{false};
};

} // namespace net
