#pragma once

#include <photos/AssetMediaType.h>
#include <photos/Forward.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>
#include <graphics/Image.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace photos {

// With the platform's numbers.
enum class ImageContentMode : int { aspectFit = 0, aspectFill = 1 };
enum class ImageRequestDeliveryMode : int { opportunistic = 0, highQualityFormat = 1, fastFormat = 2 };
enum class ImageRequestResizeMode : int { none = 0, fast = 1, exact = 2 };

struct ImageRequestOptions {
    bool isSynchronous{false};
    bool isNetworkAccessAllowed{false};
    ImageRequestDeliveryMode deliveryMode{ImageRequestDeliveryMode::opportunistic};
    ImageRequestResizeMode resizeMode{ImageRequestResizeMode::fast};
    bool operator==(const ImageRequestOptions&) const = default;
};

using ImageRequestID = std::int32_t;

// Pictures of the library's assets, decoded in the background and turned upright. A fast request
// gets the quickest picture at or above the target size (a JPEG decodes at its reduced scale); an
// exact one is scaled to the target, covering it for aspect fill, never past 4096 pixels. The answer
// comes once, asynchronously on the main queue (or at once for a synchronous request); a request
// cancelled before its answer never calls back. A video's picture is its thumbnail frame (the first key
// frame after one second, or its first frame, or its cover when none of its video decodes), turned as
// the movie shows and scaled to the target; sounds have no picture, their answer is none. A photo or a
// video with no picture that can be decoded (the reason is logged) is answered with its kind's icon, a
// photo or a strip of film, at the target's size; icons are never cached. startCaching() decodes fast
// pictures ahead into a bounded cache that stopCaching() empties.
class CachingImageManager : public foundation::Object {
    VL_OBJECT(CachingImageManager, foundation::Object)
public:
    using ResultHandler = std::function<void(const std::optional<graphics::Image>& image)>;
    static constexpr int kMaxPixelSize = 4096;
    static constexpr std::size_t kCacheCapacity = 500;

    // Virtual so that tests can stand in for the decoding.
    virtual ImageRequestID requestImage(const Ref<Asset>& asset, graphics::Size targetSize,
                                        ImageContentMode contentMode, const ImageRequestOptions& options,
                                        ResultHandler resultHandler);
    // Main thread.
    virtual void cancelImageRequest(ImageRequestID requestID);
    virtual void startCachingImages(const std::vector<Ref<Asset>>& assets, graphics::Size targetSize,
                                    ImageContentMode contentMode, const ImageRequestOptions& options);
    virtual void stopCachingImages(const std::vector<Ref<Asset>>& assets, graphics::Size targetSize,
                                   ImageContentMode contentMode, const ImageRequestOptions& options);
    void stopCachingImagesForAllAssets();

    // Counters, for tests.
    struct Counters {
        int requests{0};
        int decodes{0};
        int cacheHits{0};
        int delivered{0};
        int cancelled{0};
    };
    Counters counters() const;
    std::size_t cachedImageCount() const;

    // The picture a request answers, made on the calling thread.
    static std::optional<graphics::Image> makeImage(const std::string& path, graphics::Size targetSize,
                                                    ImageContentMode contentMode,
                                                    const ImageRequestOptions& options,
                                                    AssetMediaType mediaType = AssetMediaType::image);
    // What stands in for a picture makeImage() could not make: the icon of the file's kind.
    static graphics::Image iconImage(graphics::Size targetSize, AssetMediaType mediaType);

protected:
    CachingImageManager() = default;

private:
    struct CacheKey {
        std::string identifier;
        std::int64_t version{0};
        int width{0};
        int height{0};
        int contentMode{0};
        auto operator<=>(const CacheKey&) const = default;
    };
    static CacheKey keyFor(const Asset& asset, graphics::Size targetSize, ImageContentMode contentMode);
    std::optional<graphics::Image> cached(const CacheKey& key);
    void store(const CacheKey& key, const graphics::Image& image);
    void deliver(ImageRequestID id, const ResultHandler& handler,
                 const std::optional<graphics::Image>& image);

    mutable std::mutex m_mutex;
    std::atomic<ImageRequestID> m_nextID{1};
    std::set<ImageRequestID> m_cancelled;
    std::set<ImageRequestID> m_pending;
    std::map<CacheKey, std::pair<graphics::Image, std::list<CacheKey>::iterator>> m_cache;
    std::list<CacheKey> m_recency;
    std::set<CacheKey> m_caching;
    Counters m_counters;
};

} // namespace photos
