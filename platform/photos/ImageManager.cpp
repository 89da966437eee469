/*
 * Makes pictures of library assets at a requested size, either at once on the caller's thread or
 * on a global queue with delivery on the main queue. An asynchronous request is pending until
 * deliver or an early cancel removes it, and a cancel leaves a mark that the worker and deliver
 * both look for. Pictures made ahead of time and those of fast requests share one cache, ordered
 * by last use. The mutex guards the counters, the marks and the cache; decoding and the result
 * handlers run outside it.
 */
#include <photos/ImageManager.h>

#include <photos/Asset.h>
#include <photos/PhotoLibrary.h>

#include <foundation/Dispatch.h>
#include <foundation/Log.h>

#include <graphics/ExifReader.h>
#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>
#include <graphics/VideoDecoder.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace photos {

namespace {

// Photos and movies have pictures; sounds have none.
bool hasPicture(AssetMediaType type) {
    return type == AssetMediaType::image || type == AssetMediaType::video;
}

// The larger side in pixels that a picture of `size` needs to meet the target.
int neededPixels(graphics::Size size, graphics::Size target, ImageContentMode mode) {
    // Without a usable picture size there is no ratio to work with, so the target's larger side
    // stands in, and at least 1.
    if (size.width <= 0 || size.height <= 0 || target.width <= 0 || target.height <= 0)
        return std::max(1, int(std::max(target.width, target.height)));
    // Fill takes the larger scale so both sides cover the target, fit the smaller so both stay
    // inside. For 4000 x 3000 into 200 x 200 the result is 267 for fill and 200 for fit.
    double scaleX = target.width / size.width, scaleY = target.height / size.height;
    double scale = mode == ImageContentMode::aspectFill ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    return std::max(1, int(std::ceil(std::max(size.width, size.height) * scale)));
}

} // namespace

CachingImageManager::CacheKey CachingImageManager::keyFor(const Asset& asset, graphics::Size targetSize,
                                                          ImageContentMode contentMode) {
    // The modification time is part of the key, so a changed file misses the pictures made of its
    // older version. Sizes are rounded to whole pixels: 199.6 and 200 share an entry.
    return {asset.localIdentifier(), asset.record().modificationNanoseconds,
            int(std::lround(targetSize.width)), int(std::lround(targetSize.height)), int(contentMode)};
}

std::optional<graphics::Image> CachingImageManager::makeImage(const std::string& path,
                                                              graphics::Size targetSize,
                                                              ImageContentMode contentMode,
                                                              const ImageRequestOptions& options,
                                                              AssetMediaType mediaType) {
    bool exact = options.resizeMode == ImageRequestResizeMode::exact;
    // Only graphics::ImageError becomes an empty result; other exceptions pass through to the
    // caller.
    try {
        graphics::Bitmap bitmap;
        int orientation = 1;
        if (mediaType == AssetMediaType::video) {
            // A frame comes upright at the movie's own size: scaled to the target in either mode, so that
            // the cache holds no full frames.
            bitmap = graphics::decodeVideoThumbnail(path, kMaxPixelSize);
            // The size is read while the arguments are evaluated, before fitted takes over the
            // pixels; std::move by itself moves nothing.
            return graphics::Image(std::move(bitmap).fitted(
                std::min(kMaxPixelSize, neededPixels(bitmap.size(), targetSize, contentMode))));
        }
        if (graphics::isRawFileName(path)) {
            auto raw = graphics::decodeRawFile(
                path, std::min(kMaxPixelSize, int(std::max(targetSize.width, targetSize.height))));
            bitmap = std::move(raw.bitmap);
            // The raw decoder reports the orientation along with the pixels, so this branch reads
            // no EXIF itself.
            orientation = raw.orientation;
        } else {
            // Only the header and the orientation are read before decoding, which reads the file a
            // block at a time within the budget: a cell never costs the file.
            orientation = graphics::readExifOfFile(path).orientation;
            graphics::DecodeOptions decode;
            // The stored size, upright, tells how large the picture must be.
            auto stored = graphics::imageFilePixelSize(path);
            // When the header gives no size, the empty one makes neededPixels fall back to the
            // target's larger side.
            graphics::Size upright =
                stored ? graphics::Size{double(stored->first), double(stored->second)} : graphics::Size{};
            // Orientations 5 to 8 turn the picture by a quarter, so width and height trade places.
            // A stored 4000 x 3000 with orientation 6 is 3000 x 4000 upright; fitted into 200 x
            // 100 it needs 100 pixels, where the unswapped sides would ask for 134.
            if (orientation >= 5) std::swap(upright.width, upright.height);
            decode.maxPixelSize = std::min(kMaxPixelSize, neededPixels(upright, targetSize, contentMode));
            decode.exactFit = exact;
            decode.maxMemoryBytes = graphics::kDecodeMemoryBudget;
            decode.maxDecodedPixels = graphics::kPreviewDecodePixelBudget;
            // A picture the file embeds serves when it is large enough, or when the main one is damaged.
            decode.purpose = graphics::DecodePurpose::thumbnail;
            bitmap = graphics::decodeImageFile(path, decode);
        }
        // From here on the sides are the upright ones, which the exact fit below has to measure.
        bitmap = std::move(bitmap).oriented(orientation);
        if (exact) {
            // Computed again from the decoded picture, whose size may differ from the stored one.
            int needed = std::min(kMaxPixelSize, neededPixels(bitmap.size(), targetSize, contentMode));
            bitmap = std::move(bitmap).fitted(needed);
        } else if (std::max(bitmap.width, bitmap.height) > kMaxPixelSize) {
            // Without an exact fit the decoder's size is kept, and only the upper limit is
            // enforced.
            bitmap = std::move(bitmap).fitted(kMaxPixelSize);
        }
        return graphics::Image(std::move(bitmap));
    } catch (const graphics::ImageError& error) {
        // The caller shows the icon; why there is no picture is told once per request.
        foundation::Log::warning(std::string("no picture of ") + path + ": " + error.what());
        return std::nullopt;
    }
}

graphics::Image CachingImageManager::iconImage(graphics::Size targetSize, AssetMediaType mediaType) {
    constexpr double kLargestIcon = 1024;
    // The icon is square, from 16 to 1024 pixels: a 3000 x 2000 target gets 1024, an empty one 16.
    const int side =
        int(std::lround(std::clamp(std::max(targetSize.width, targetSize.height), 16.0, kLargestIcon)));
    return graphics::Image(graphics::fileIcon(
        mediaType == AssetMediaType::video ? graphics::FileKind::movie : graphics::FileKind::picture, side));
}

ImageRequestID CachingImageManager::requestImage(const Ref<Asset>& asset, graphics::Size targetSize,
                                                 ImageContentMode contentMode,
                                                 const ImageRequestOptions& options,
                                                 ResultHandler resultHandler) {
    ImageRequestID id = m_nextID++;
    {
        std::lock_guard lock(m_mutex);
        m_counters.requests += 1;
    }
    // Such a request is counted and gets an id, but never becomes pending, so its handler is not
    // called and cancelling it does nothing.
    if (!asset || !resultHandler) return id;
    auto key = keyFor(*asset, targetSize, contentMode);
    bool fast = options.deliveryMode == ImageRequestDeliveryMode::fastFormat;
    auto library = PhotoLibrary::shared();
    auto mediaType = asset->mediaType();
    auto url = hasPicture(mediaType) ? library->fileURL(*asset) : std::nullopt;
    // An empty path means that no picture can be made: a sound, or an asset without a file URL.
    // Both ways below then deliver no image, not even an icon.
    auto path = url ? url->path() : std::string();

    if (options.isSynchronous) {
        // A synchronous request reads the cache only in fast format and does not add to it. Its
        // handler runs before this method returns, so there is nothing to cancel.
        std::optional<graphics::Image> image = fast ? cached(key) : std::nullopt;
        if (!image && !path.empty()) {
            image = makeImage(path, targetSize, contentMode, options, mediaType);
            if (!image) image = iconImage(targetSize, mediaType);
        }
        {
            std::lock_guard lock(m_mutex);
            m_counters.delivered += 1;
        }
        resultHandler(image);
        return id;
    }
    {
        std::lock_guard lock(m_mutex);
        // Must come before any work is queued, since cancelImageRequest ignores ids that are not
        // pending.
        m_pending.insert(id);
    }
    // The queued blocks hold this reference, so the manager outlives its requests.
    auto self = selfRef<CachingImageManager>();
    if (fast) {
        if (auto image = cached(key)) {
            // A cache hit goes through the main queue too, so the caller has the id before the
            // handler runs and can still cancel.
            foundation::DispatchQueue::main()->async(
                [self, id, resultHandler, image] { self->deliver(id, resultHandler, image); });
            return id;
        }
    }
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([self, id, key, fast, path, targetSize, contentMode, options, mediaType, resultHandler] {
            {
                std::lock_guard lock(self->m_mutex);
                // Cancelled while waiting in the queue: the decode is spared, and both marks go,
                // since deliver will not run for this id.
                if (self->m_cancelled.erase(id)) {
                    self->m_pending.erase(id);
                    return;
                }
            }
            std::optional<graphics::Image> image;
            if (!path.empty()) {
                image = makeImage(path, targetSize, contentMode, options, mediaType);
                std::lock_guard lock(self->m_mutex);
                self->m_counters.decodes += 1;
            }
            // Stored before the icon is put in, so an icon never enters the cache and a later
            // request tries the file again.
            if (image && fast) self->store(key, *image);
            if (!image && !path.empty()) image = iconImage(targetSize, mediaType);
            foundation::DispatchQueue::main()->async(
                [self, id, resultHandler, image] { self->deliver(id, resultHandler, image); });
        });
    return id;
}

void CachingImageManager::deliver(ImageRequestID id, const ResultHandler& handler,
                                  const std::optional<graphics::Image>& image) {
    {
        std::lock_guard lock(m_mutex);
        // Once the id is gone from the pending set, a late cancel has no effect and leaves no mark
        // behind.
        m_pending.erase(id);
        if (m_cancelled.erase(id)) return;
        m_counters.delivered += 1;
    }
    // Called after the lock is released, so the handler may use the manager, for example to
    // request the next picture.
    handler(image);
}

void CachingImageManager::cancelImageRequest(ImageRequestID requestID) {
    std::lock_guard lock(m_mutex);
    // Only a request still on its way can be cancelled; its delivery then finds the mark and drops it.
    if (!m_pending.count(requestID)) return;
    m_cancelled.insert(requestID);
    m_counters.cancelled += 1;
}

std::optional<graphics::Image> CachingImageManager::cached(const CacheKey& key) {
    std::lock_guard lock(m_mutex);
    auto found = m_cache.find(key);
    if (found == m_cache.end()) return std::nullopt;
    // Moves the key to the front as the most recently used. splice relinks the node without
    // copying it, so the iterator kept in the cache entry stays valid.
    m_recency.splice(m_recency.begin(), m_recency, found->second.second);
    m_counters.cacheHits += 1;
    return found->second.first;
}

void CachingImageManager::store(const CacheKey& key, const graphics::Image& image) {
    std::lock_guard lock(m_mutex);
    // A second insert would leave two recency nodes for one key, so the first picture stays.
    if (m_cache.count(key)) return;
    m_recency.push_front(key);
    m_cache.emplace(key, std::make_pair(image, m_recency.begin()));
    while (m_cache.size() > kCacheCapacity) {
        // The back is the least recently used key. The map entry goes first, because the key
        // passed to erase lives in the list node that pop_back destroys.
        m_cache.erase(m_recency.back());
        m_recency.pop_back();
    }
}

void CachingImageManager::startCachingImages(const std::vector<Ref<Asset>>& assets, graphics::Size targetSize,
                                             ImageContentMode contentMode,
                                             const ImageRequestOptions& options) {
    auto library = PhotoLibrary::shared();
    auto self = selfRef<CachingImageManager>();
    for (const auto& asset : assets) {
        if (!asset || !hasPicture(asset->mediaType())) continue;
        auto key = keyFor(*asset, targetSize, contentMode);
        {
            std::lock_guard lock(m_mutex);
            // Skips what is already cached or being made; otherwise the mark in m_caching stands
            // for the job until it ends or is stopped.
            if (m_cache.count(key) || !m_caching.insert(key).second) continue;
        }
        auto url = library->fileURL(*asset);
        if (!url) continue;
        auto fastOptions = options;
        // Pictures made ahead are not fitted exactly, whatever the caller's options say.
        fastOptions.resizeMode = ImageRequestResizeMode::fast;
        foundation::DispatchQueue::global(foundation::QualityOfService::utility)
            ->async([self, key, path = url->path(), targetSize, contentMode, fastOptions,
                     mediaType = asset->mediaType()] {
                {
                    std::lock_guard lock(self->m_mutex);
                    // Stopped before it began.
                    if (!self->m_caching.count(key)) return;
                }
                auto image = makeImage(path, targetSize, contentMode, fastOptions, mediaType);
                bool wanted;
                {
                    std::lock_guard lock(self->m_mutex);
                    self->m_counters.decodes += 1;
                    // A missing mark means that caching was stopped during the decode; the picture
                    // is then dropped, so it cannot return to a cache that was just emptied of it.
                    wanted = self->m_caching.erase(key) != 0;
                }
                // store locks the mutex itself, so it is called after the block above has released
                // it.
                if (image && wanted) self->store(key, *image);
            });
    }
}

void CachingImageManager::stopCachingImages(const std::vector<Ref<Asset>>& assets, graphics::Size targetSize,
                                            ImageContentMode contentMode, const ImageRequestOptions&) {
    std::lock_guard lock(m_mutex);
    for (const auto& asset : assets) {
        if (!asset) continue;
        // Only the same size, mode and file version match; pictures of the asset at other sizes
        // stay cached.
        auto key = keyFor(*asset, targetSize, contentMode);
        m_caching.erase(key);
        auto found = m_cache.find(key);
        if (found == m_cache.end()) continue;
        // The list node goes first, since its iterator is held by the cache entry erased next.
        m_recency.erase(found->second.second);
        m_cache.erase(found);
    }
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    std::lock_guard lock(m_mutex);
    // Jobs still queued or decoding find their marks gone and store nothing. Pending image
    // requests are not touched and still deliver.
    m_caching.clear();
    m_cache.clear();
    m_recency.clear();
}

CachingImageManager::Counters CachingImageManager::counters() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the numbers belong to one moment.
    return m_counters;
}

std::size_t CachingImageManager::cachedImageCount() const {
    std::lock_guard lock(m_mutex);
    return m_cache.size();
}

} // namespace photos
