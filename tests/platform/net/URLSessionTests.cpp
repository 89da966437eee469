#include <net/HTTPURL.h>
#include <net/HTTPURLResponse.h>
#include <net/URLSession.h>
#include <net/URLSessionDataTask.h>

#include <foundation/RunLoop.h>

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include "platform/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace net;

namespace {

std::vector<std::uint8_t> tinyPNG() {
    graphics::Bitmap bitmap(2, 2);
    bitmap.fill(0xFF8800FF);
    return graphics::encodePNG(bitmap);
}

struct Outcome {
    URLSession::Result result;
    bool onSessionQueue{false};
    double seconds{0};
};

// Starts the task and waits, with a limit, for its one completion.
Outcome load(const Ref<URLSession>& session, const URLRequest& request, bool cancelFirst = false) {
    auto outcome = std::make_shared<Outcome>();
    auto done = std::make_shared<foundation::DispatchSemaphore>(0);
    auto start = std::chrono::steady_clock::now();
    auto queue = session->delegateQueue().get();
    auto task = session->dataTask(request, [=](const std::optional<foundation::Data>& data,
                                               const Ref<HTTPURLResponse>& response,
                                               const std::optional<NetError>& error) {
        outcome->result = URLSession::Result{data, response, error};
        outcome->onSessionQueue =
            foundation::DispatchQueue::current() == queue && !foundation::RunLoop::isMainThread();
        done->signal();
    });
    if (cancelFirst) task->cancel();
    task->resume();
    EXPECT_TRUE(done->wait(30)) << "no completion for " << request.url.absoluteString();
    outcome->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return *outcome;
}

URLRequest requestFor(const std::string& address, double idle = 0.4) {
    auto url = HTTPURL::fromString(address);
    EXPECT_TRUE(url) << address;
    return URLRequest(*url, URLRequestCachePolicy::useProtocolCachePolicy, idle);
}

class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override { foundation::RunLoop::main().bindToCurrentThread(); }
    LoopbackServer server{tinyPNG()};
    Ref<URLSession> session =
        URLSession::withConfiguration({.deadline = 1.5, .maximumBytes = 1u << 20, .maximumRedirects = 3});
};

} // namespace

TEST(HTTPURL, parsesOnlyPlainHttpAndHttpsAddresses) {
    struct Case {
        const char* text;
        const char* expected; // null: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/ok.png", "http://127.0.0.1:8080/ok.png"},
        {"HTTPS://Images.Example.com/a/b.jpg?size=600", "https://images.example.com/a/b.jpg?size=600"},
        {"https://example.com", "https://example.com/"},
        {"http://example.com/a#fragment", "http://example.com/a"},
        {"http://[::1]:9000/x", "http://[::1]:9000/x"},
        {"ftp://example.com/file", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://user:secret@example.com/", nullptr},
        {"http://exa mple.com/", nullptr},
        {"http://example.com/a b", nullptr},
        {"http://example.com/\r\nX-Injected: 1", nullptr},
        {"http://:80/", nullptr},
        {"http://example.com:0/", nullptr},
        {"http://example.com:70000/", nullptr},
        {"http://example.com:80a/", nullptr},
        {"example.com/a.jpg", nullptr},
    };
    for (const auto& c : cases) {
        auto url = HTTPURL::fromString(c.text);
        if (!c.expected) {
            EXPECT_FALSE(url) << c.text;
            continue;
        }
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
    EXPECT_EQ(HTTPURL::fromString("https://example.com/")->port(), 443);
    EXPECT_EQ(HTTPURL::fromString("http://example.com/")->port(), 80);
}

TEST_F(URLSessionTest, theLoopbackTable) {
    struct Case {
        const char* name;
        std::string address;
        std::optional<int> status;           // an answer with this status
        std::optional<NetError::Code> error; // or this error
        std::size_t bodySize;
        double withinSeconds;
    };
    auto png = tinyPNG();
    const Case cases[] = {
        {"image", server.url("/ok.png"), 200, std::nullopt, png.size(), 5},
        {"404 with a body", server.url("/missing"), 404, std::nullopt, png.size(), 5},
        {"text", server.url("/text"), 200, std::nullopt, 5, 5},
        {"a redirect is followed", server.url("/redirect"), 200, std::nullopt, png.size(), 5},
        {"stall: the idle time-out", server.url("/stall"), std::nullopt, NetError::Code::timedOut, 0, 1.45},
        {"drip: the deadline", server.url("/drip"), std::nullopt, NetError::Code::deadlineExceeded, 0, 4},
        {"huge length: the cap, at once", server.url("/huge"), std::nullopt, NetError::Code::tooLarge, 0, 1},
        {"huge without a length: the cap", server.url("/chunked-huge"), std::nullopt,
         NetError::Code::tooLarge, 0, 3},
        {"redirect loop", server.url("/loop"), std::nullopt, NetError::Code::tooManyRedirects, 0, 5},
        {"closed port", "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/ok.png",
         std::nullopt, NetError::Code::cannotConnect, 0, 1},
    };
    for (const auto& c : cases) {
        auto outcome = load(session, requestFor(c.address));
        const auto& result = outcome.result;
        EXPECT_TRUE(outcome.onSessionQueue) << c.name;
        EXPECT_LT(outcome.seconds, c.withinSeconds) << c.name;
        if (c.status) {
            ASSERT_FALSE(result.error) << c.name << ": " << result.error->description();
            ASSERT_TRUE(result.response) << c.name;
            EXPECT_EQ(result.response->statusCode(), *c.status) << c.name;
            ASSERT_TRUE(result.data) << c.name;
            EXPECT_EQ(result.data->size(), c.bodySize) << c.name;
        } else {
            ASSERT_TRUE(result.error) << c.name;
            EXPECT_EQ(result.error->code(), *c.error) << c.name << ": " << result.error->description();
            EXPECT_FALSE(result.data) << c.name;
        }
    }
    auto redirected = load(session, requestFor(server.url("/redirect")));
    ASSERT_TRUE(redirected.result.response);
    EXPECT_EQ(redirected.result.response->url().pathAndQuery(), "/ok.png");
    EXPECT_EQ(*redirected.result.data, png);
}

TEST_F(URLSessionTest, aRedirectToAnotherSchemeIsNotFollowed) {
    auto outcome = load(session, requestFor(server.url("/elsewhere")));
    ASSERT_TRUE(outcome.result.error);
    EXPECT_FALSE(outcome.result.data);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{"/elsewhere"}));
}

TEST_F(URLSessionTest, aPlainGetSendsNoBodyAndOnlyTheGivenHeaders) {
    auto request = requestFor(server.url("/text"));
    request.allHTTPHeaderFields["Accept"] = "image/*";
    auto outcome = load(session, request);
    ASSERT_FALSE(outcome.result.error);
    auto sent = server.requests().at(0);
    EXPECT_EQ(sent.rfind("GET /text HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("Accept: image/*\r\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Content-Length"), std::string::npos) << sent;

    // A header that would smuggle another line is refused before anything is sent.
    auto injected = requestFor(server.url("/text"));
    injected.allHTTPHeaderFields["X-Note"] = "a\r\nX-Evil: 1";
    auto refused = load(session, injected);
    ASSERT_TRUE(refused.result.error);
    EXPECT_EQ(refused.result.error->code(), NetError::Code::unsupportedURL);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(URLSessionTest, aCancelledTaskCompletesOnceWithTheCancel) {
    auto outcome = load(session, requestFor(server.url("/ok.png")), true);
    ASSERT_TRUE(outcome.result.error);
    EXPECT_EQ(outcome.result.error->code(), NetError::Code::cancelled);
    EXPECT_TRUE(server.requestedPaths().empty());
}

TEST_F(URLSessionTest, aBlockingLoadIsRefusedOnTheMainThreadAndWorksElsewhere) {
    auto refused = session->loadSynchronously(requestFor(server.url("/ok.png")));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), NetError::Code::calledOnMainThread);
    EXPECT_TRUE(server.requestedPaths().empty());

    auto result = std::make_shared<URLSession::Result>();
    auto done = std::make_shared<foundation::DispatchSemaphore>(0);
    auto request = requestFor(server.url("/text"));
    foundation::DispatchQueue::global()->async([result, done, request, session = session] {
        *result = session->loadSynchronously(request);
        done->signal();
    });
    ASSERT_TRUE(done->wait(10));
    ASSERT_TRUE(result->data);
    EXPECT_EQ(foundation::stringFromData(*result->data), "hello");

    // From a completion, a blocking load would wait for the queue it holds.
    auto inner = std::make_shared<URLSession::Result>();
    auto innerDone = std::make_shared<foundation::DispatchSemaphore>(0);
    auto task = session->dataTask(requestFor(server.url("/text")),
                                  [inner, innerDone, request, session = session](auto&&, auto&&, auto&&) {
                                      *inner = session->loadSynchronously(request);
                                      innerDone->signal();
                                  });
    task->resume();
    ASSERT_TRUE(innerDone->wait(10));
    ASSERT_TRUE(inner->error);
    EXPECT_EQ(inner->error->code(), NetError::Code::calledOnSessionQueue);
}
