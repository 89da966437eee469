/*
 * Runs one HTTP load over libcurl and delivers its outcome on the session's queue. resume() and
 * cancel() move the task out of the suspended state by compare-and-exchange, so just one of them
 * queues run(), which calls perform() unless a cancel came first. While easy_perform runs, libcurl
 * calls onHeader, onBody and onProgress on the worker thread; they share a Transfer on perform()'s
 * stack. The flags they leave there tell perform() why the load ended.
 */
#include <net/URLSessionDataTask.h>

#include <net/HTTPURLResponse.h>

#include "CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// What the callbacks share with the load.
struct Transfer {
    // Points at the task's own flag, which another thread may set during the load.
    const std::atomic<bool>* cancelled{nullptr};
    std::size_t maximumBytes{0};
    double idleSeconds{60};
    foundation::Data body;
    std::map<std::string, std::string> headers;
    // Starts when the Transfer is made, so time spent connecting counts as idle too.
    Clock::time_point lastByte{Clock::now()};
    curl_off_t lastCount{0};
    // The callbacks set these two flags before they abort, because libcurl's own code does not
    // tell which limit was met.
    bool tooLarge{false};
    bool idle{false};
};

// Collects the body under the size cap, also when the server announced no length. With a cap of
// 100 and 90 bytes held, a piece of 10 fits and one of 11 is refused whole.
std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    std::size_t length = size * count;
    if (transfer->body.size() + length > transfer->maximumBytes) {
        transfer->tooLarge = true;
        return 0; // aborts the load
    }
    transfer->body.insert(transfer->body.end(), bytes, bytes + length);
    transfer->lastByte = Clock::now();
    return length;
}

std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    // libcurl does not end the header with a null byte, so the length has to be given.
    std::string line(bytes, size * count);
    // Each response of a redirect chain starts with its status line; keep only the last one's fields.
    if (line.rfind("HTTP/", 0) == 0) transfer->headers.clear();
    auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        // The trailing trim also takes off the line's own CR LF: " text/html\r\n" becomes
        // "text/html".
        auto last = value.find_last_not_of(" \t\r\n");
        transfer->headers[name] = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    }
    transfer->lastByte = Clock::now();
    return size * count;
}

// libcurl calls this about once a second even when nothing arrives, so a cancel or a silent server
// is noticed without any data. A nonzero return stops the load.
int onProgress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(context);
    if (transfer->cancelled->load()) return 1;
    auto now = Clock::now();
    if (received != transfer->lastCount) {
        transfer->lastCount = received;
        transfer->lastByte = now;
    } else if (std::chrono::duration<double>(now - transfer->lastByte).count() > transfer->idleSeconds) {
        // With an idle time of 30, a gap of 30.5 seconds since the last byte ends the load here.
        transfer->idle = true;
        return 1;
    }
    return 0;
}

// A CR or LF would split one header into several, and a null byte would cut the C string short.
bool isSafeHeaderText(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The lower bound matters because libcurl does not read 0 as a very short limit: 0 seconds becomes
// 1 ms, 30 becomes 30000, and anything over a day becomes 86400000.
long milliseconds(double seconds) {
    return static_cast<long>(std::clamp(seconds, 0.001, 86400.0) * 1000);
}

// The deleters use shared() without a null test, since a handle or list exists only once the
// library has loaded.
struct CurlDeleter {
    void operator()(CURL* curl) const { CurlLibrary::shared()->easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { CurlLibrary::shared()->slist_free_all(list); }
};

} // namespace

void URLSessionDataTask::resume() {
    auto expected = State::suspended;
    // A second call, or one after cancel(), finds the state changed and does nothing.
    if (!m_state.compare_exchange_strong(expected, State::running)) return;
    auto self = selfRef<URLSessionDataTask>();
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)->async([self] {
        self->run();
    });
}

void URLSessionDataTask::cancel() {
    // Set before the state changes, so a run() queued below is bound to find it; a load already
    // under way sees it at its next progress call.
    m_cancelled = true;
    auto expected = State::suspended;
    if (m_state.compare_exchange_strong(expected, State::canceling)) {
        // Never started: it still completes, with the cancel.
        auto self = selfRef<URLSessionDataTask>();
        foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)->async([self] {
            self->run();
        });
        return;
    }
    expected = State::running;
    // Changes a running task alone; for one already completed or canceling the exchange fails and
    // the state stays.
    m_state.compare_exchange_strong(expected, State::canceling);
}

void URLSessionDataTask::run() {
    auto result =
        m_cancelled ? URLSession::Result{std::nullopt, nullptr,
                                         NetError(NetError::Code::cancelled, m_request.url.absoluteString())}
                    : perform();
    // Moved out so that what the callback captured does not live on in the task, where a captured
    // reference to the task would keep both alive.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    auto self = selfRef<URLSessionDataTask>();
    m_session->delegateQueue()->async([self, completion, result] {
        // Set first, so the completion sees a completed task.
        self->m_state = State::completed;
        if (completion) completion(result.data, result.response, result.error);
    });
}

// Does the whole transfer on the calling thread and returns either an error alone or a body with
// its response. A finished load counts as a success whatever its HTTP status.
URLSession::Result URLSessionDataTask::perform() {
    const CurlLibrary* api = CurlLibrary::shared();
    const auto& configuration = m_session->configuration();
    auto address = m_request.url.absoluteString();
    auto failure = [&](NetError::Code code) {
        return URLSession::Result{std::nullopt, nullptr, NetError(code, address)};
    };

    if (!api) return failure(NetError::Code::transportFailed);
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init());
    if (!curl) return failure(NetError::Code::transportFailed);
    Transfer transfer;
    transfer.cancelled = &m_cancelled;
    transfer.maximumBytes = configuration.maximumBytes;
    // Zero or a negative time-out means 60 seconds, not an endless wait.
    transfer.idleSeconds = m_request.timeoutInterval > 0 ? m_request.timeoutInterval : 60;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& [name, value] : m_request.allHTTPHeaderFields) {
        // A colon in the name would move the split between name and value. One bad field refuses
        // the whole request before anything is sent.
        if (name.empty() || name.find(':') != std::string::npos || !isSafeHeaderText(name) ||
            !isSafeHeaderText(value))
            return failure(NetError::Code::unsupportedURL);
        auto line = name + ": " + value;
        // The old head is released first because the returned list includes it; freeing both would
        // free the same nodes twice.
        headers.reset(api->slist_append(headers.release(), line.c_str()));
    }

    CURL* handle = curl.get();
    api->easy_setopt(handle, CURLOPT_URL, address.c_str());
    api->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect names its own scheme, so it needs the limit as much as the first address.
    api->easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // Zero refuses the first redirect. Negative numbers are raised to it, since libcurl takes -1
    // as no limit.
    api->easy_setopt(handle, CURLOPT_MAXREDIRS, long(std::max(0, configuration.maximumRedirects)));
    // Keeps libcurl from using signals for its time-outs, which do not suit a process with several
    // threads.
    api->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Loopback addresses are reached directly even when the environment sets a proxy.
    api->easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    api->easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(configuration.deadline));
    // With an idle time of 30 and a deadline of 60 the connect limit is 30000 ms; a longer idle
    // time is cut to the deadline.
    api->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     milliseconds(std::min(transfer.idleSeconds, configuration.deadline)));
    api->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(configuration.maximumBytes));
    api->easy_setopt(handle, CURLOPT_USERAGENT, "Velloran");
    api->easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    api->easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    api->easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    api->easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // Progress calls are off by default, and cancelling and the idle limit both depend on them.
    api->easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    api->easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // libcurl keeps just the pointer, so the list must live until the transfer ends.
    if (headers) api->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (m_request.httpMethod == "HEAD") {
        // A HEAD answer may announce a length but has no body; this keeps libcurl from waiting for
        // one.
        api->easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (m_request.httpMethod != "GET") {
        if (!isSafeHeaderText(m_request.httpMethod) || m_request.httpMethod.find(' ') != std::string::npos)
            return failure(NetError::Code::unsupportedURL);
        api->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, m_request.httpMethod.c_str());
    }
    if (m_request.httpBody) {
        // The size is given because a body may hold null bytes. libcurl does not copy the body, so
        // m_request must keep it unchanged during the transfer.
        api->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.httpBody->size()));
        api->easy_setopt(handle, CURLOPT_POSTFIELDS, m_request.httpBody->data());
    }

    CURLcode code = api->easy_perform(handle);
    if (code != CURLE_OK) {
        // The order decides the answer: causes known from the task's own flags come before
        // libcurl's code, and a cancel wins over the rest.
        if (m_cancelled) return failure(NetError::Code::cancelled);
        if (transfer.idle) return failure(NetError::Code::timedOut);
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return failure(NetError::Code::tooLarge);
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT: {
            // Before any byte came, the connect limit (the idle time) ended it; afterwards the deadline.
            curl_off_t received = 0;
            api->easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
            long status = 0;
            api->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            // Status 0 means no answer had come. With idle 30 and deadline 60 that gives timedOut;
            // with both at 60, deadlineExceeded.
            return failure(status == 0 && transfer.idleSeconds < configuration.deadline
                               ? NetError::Code::timedOut
                               : NetError::Code::deadlineExceeded);
        }
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return failure(NetError::Code::cannotConnect);
        case CURLE_TOO_MANY_REDIRECTS:
            return failure(NetError::Code::tooManyRedirects);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return failure(NetError::Code::unsupportedURL);
        default:
            return failure(NetError::Code::transportFailed);
        }
    }
    long status = 0;
    api->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    api->easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The string belongs to the handle, so it is parsed into an HTTPURL before the handle goes.
    char* effective = nullptr;
    api->easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    auto finalURL = effective ? HTTPURL::fromString(effective) : std::nullopt;
    // An effective address that HTTPURL refuses gives way to the one asked for, so the response
    // has a valid address in either case.
    auto response = foundation::make<HTTPURLResponse>(finalURL.value_or(m_request.url), int(status),
                                                      std::move(transfer.headers), std::int64_t(length));
    return URLSession::Result{std::move(transfer.body), response, std::nullopt};
}

} // namespace net
