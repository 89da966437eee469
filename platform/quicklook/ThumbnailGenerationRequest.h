#pragma once

#include <quicklook/Forward.h>

#include <foundation/Object.h>
#include <foundation/URL.h>

#include <graphics/Geometry.h>

#include <atomic>
#include <cstdint>

namespace quicklook {

// The kinds of picture a request may be answered with, as bits with the platform's values.
using RepresentationTypes = std::uint32_t;
enum class RepresentationType : std::uint32_t {
    icon = 1 << 0,
    lowQualityThumbnail = 1 << 1,
    thumbnail = 1 << 2
};
namespace representationTypes {
inline constexpr RepresentationTypes icon = 1 << 0;
inline constexpr RepresentationTypes lowQualityThumbnail = 1 << 1;
inline constexpr RepresentationTypes thumbnail = 1 << 2;
inline constexpr RepresentationTypes all = icon | lowQualityThumbnail | thumbnail;
} // namespace representationTypes

// What to make a picture of, and how large: a square-or-not box in points at a scale. The generator
// never makes a picture whose larger side passes kMaxPixelSize, however large the box.
class ThumbnailGenerationRequest : public foundation::Object {
    VL_OBJECT(ThumbnailGenerationRequest, foundation::Object)
public:
    static constexpr int kMaxPixelSize = 4096;

    const foundation::URL& fileURL() const { return m_url; }
    graphics::Size size() const { return m_size; }
    double scale() const { return m_scale; }
    RepresentationTypes representationTypes() const { return m_types; }
    // The larger side in pixels the answer may have: the box times the scale, capped.
    int maxPixelSize() const;

    bool isCancelled() const { return m_cancelled.load(); }

protected:
    ThumbnailGenerationRequest(foundation::URL url, graphics::Size size, double scale,
                               RepresentationTypes types)
        : m_url(std::move(url)), m_size(size), m_scale(scale), m_types(types) {}

private:
    friend class ThumbnailGenerator;
    foundation::URL m_url;
    graphics::Size m_size;
    double m_scale{1};
    RepresentationTypes m_types{representationTypes::all};
    std::atomic<bool> m_cancelled{false};
};

} // namespace quicklook
