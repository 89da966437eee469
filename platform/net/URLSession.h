#pragma once

#include <net/Forward.h>
#include <net/NetError.h>
#include <net/URLRequest.h>

#include <foundation/Data.h>
#include <foundation/Dispatch.h>
#include <foundation/Object.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace net {

// The limits every load of a session keeps, whatever the server does.
struct URLSessionConfiguration {
    // Seconds for the whole load, redirects included.
    double deadline{60};
    // Bytes of body; a larger answer (or one that announces more) fails at once.
    std::size_t maximumBytes{32u << 20};
    int maximumRedirects{3};
};

// Loads http and https addresses over libcurl. Each load runs on a worker thread; its completion runs
// on the session's own serial queue, never on the main thread, so a caller may block a background
// thread on it without waiting for the main queue.
class URLSession : public foundation::Object {
    VL_OBJECT(URLSession, foundation::Object)
public:
    using Completion =
        std::function<void(const std::optional<foundation::Data>& data, const Ref<HTTPURLResponse>& response,
                           const std::optional<NetError>& error)>;
    struct Result {
        std::optional<foundation::Data> data;
        Ref<HTTPURLResponse> response;
        std::optional<NetError> error;
    };

    static Ref<URLSession> sharedSession();
    static Ref<URLSession> withConfiguration(const URLSessionConfiguration& configuration);

    const URLSessionConfiguration& configuration() const { return m_configuration; }
    const Ref<foundation::DispatchQueue>& delegateQueue() const { return m_delegateQueue; }

    // Made suspended; resume() starts it.
    Ref<URLSessionDataTask> dataTask(const URLRequest& request, Completion completion);
    // Blocks until the load ends, at most for the deadline. Refused on the main thread, which it would
    // freeze for as long, and on the session's own queue, where the completion could never run.
    Result loadSynchronously(const URLRequest& request);

protected:
    explicit URLSession(const URLSessionConfiguration& configuration);

private:
    URLSessionConfiguration m_configuration;
    Ref<foundation::DispatchQueue> m_delegateQueue;
};

} // namespace net
