/*
 * Downloads a result's pictures and decodes them, blocking the calling thread. Each load goes
 * through download(), which takes the current session and a request with the current idle time,
 * and gives an empty result when the load or the decoding fails. The session and time-out are
 * shared by the whole process behind one mutex.
 */
#include <marquetry/MetadataArtwork.h>

#include <net/HTTPURLResponse.h>

#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>

#include <atomic>
#include <mutex>

namespace marquetry {

namespace {

struct Loading {
    std::mutex mutex;
    Ref<net::URLSession> session;
    double timeout{MetadataArtwork::kTimeout};
};

Loading& loading() {
    // Allocated once and never freed, so a download still running at exit finds the mutex alive.
    static auto* shared = new Loading();
    return *shared;
}

Ref<net::URLSession> defaultSession() {
    static auto* shared = new Ref<net::URLSession>(net::URLSession::withConfiguration(
        {.deadline = 60, .maximumBytes = 32u << 20, .maximumRedirects = 3}));
    return *shared;
}

} // namespace

Ref<net::URLSession> MetadataArtwork::session() {
    std::lock_guard lock(loading().mutex);
    return loading().session ? loading().session : defaultSession();
}

void MetadataArtwork::setSessionForTesting(const Ref<net::URLSession>& session, double timeout) {
    std::lock_guard lock(loading().mutex);
    loading().session = session;
    loading().timeout = timeout;
}

net::URLRequest MetadataArtwork::request(const net::HTTPURL& url) {
    double timeout;
    {
        // The lock covers just the copy. session() takes the same non-recursive mutex, so neither
        // may be called with it held.
        std::lock_guard lock(loading().mutex);
        timeout = loading().timeout;
    }
    return net::URLRequest(url, net::URLRequestCachePolicy::useProtocolCachePolicy, timeout);
}

std::optional<graphics::Image> MetadataArtwork::download(const net::HTTPURL& url) {
    auto result = session()->loadSynchronously(request(url));
    // A 404 comes with a body and no error, so the status needs its own test.
    if (result.error || !result.data || !result.response || result.response->statusCode() != 200)
        return std::nullopt;
    try {
        // The body is the server's to choose: a small file may claim a picture of gigabytes.
        graphics::DecodeOptions options;
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        return graphics::Image(graphics::decodeImage(*result.data, options));
    } catch (const graphics::ImageError&) {
        return std::nullopt;
    }
}

std::optional<graphics::Image> MetadataArtwork::loadImage() const {
    // Any failure of the first address leads to the second, a time-out included, so one call can
    // last two deadlines.
    if (auto image = download(m_imageURL)) return image;
    if (m_secondImageURL) return download(*m_secondImageURL);
    return std::nullopt;
}

std::optional<graphics::Image> MetadataArtwork::loadThumb() const {
    return download(m_thumbURL);
}

} // namespace marquetry
