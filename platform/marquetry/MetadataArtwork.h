#pragma once

#include <marquetry/Forward.h>

#include <net/HTTPURL.h>
#include <net/URLRequest.h>
#include <net/URLSession.h>

#include <graphics/Image.h>

#include <optional>

namespace marquetry {

// A picture of a result, at up to three addresses that the service gave.
class MetadataArtwork {
public:
    // Seconds without a byte before a download gives up.
    static constexpr double kTimeout = 30;

    MetadataArtwork(net::HTTPURL imageURL, net::HTTPURL thumbURL,
                    std::optional<net::HTTPURL> secondImageURL = {})
        : m_imageURL(std::move(imageURL)), m_thumbURL(std::move(thumbURL)),
          m_secondImageURL(std::move(secondImageURL)) {}

    const net::HTTPURL& imageURL() const { return m_imageURL; }
    const net::HTTPURL& thumbURL() const { return m_thumbURL; }
    const std::optional<net::HTTPURL>& secondImageURL() const { return m_secondImageURL; }

    // The image address downloaded, else the second image address. Blocks; none on the main thread.
    std::optional<graphics::Image> loadImage() const;
    // The thumbnail address downloaded. Blocks; none on the main thread.
    std::optional<graphics::Image> loadThumb() const;

    // One download: a plain GET; the picture when the answer is status 200 and its body decodes.
    static std::optional<graphics::Image> download(const net::HTTPURL& url);
    static net::URLRequest request(const net::HTTPURL& url);

    // The session downloads go through: a deadline of a minute and a cap of 32 MiB over the request's
    // idle time-out, so that a server that drips or sends without end cannot hold a caller.
    static Ref<net::URLSession> session();
    // Tests: a session with shorter limits, and a shorter idle time; none restores the defaults.
    static void setSessionForTesting(const Ref<net::URLSession>& session, double timeout = kTimeout);

    // Equal when the image addresses are.
    bool operator==(const MetadataArtwork& other) const { return m_imageURL == other.m_imageURL; }

private:
    net::HTTPURL m_imageURL;
    net::HTTPURL m_thumbURL;
    std::optional<net::HTTPURL> m_secondImageURL;
};

} // namespace marquetry
