/*
 * Turns a request's box and scale into a pixel limit from 1 to 4096.
 */
#include <quicklook/ThumbnailGenerationRequest.h>

#include <algorithm>
#include <cmath>

namespace quicklook {

int ThumbnailGenerationRequest::maxPixelSize() const {
    double side = std::max(m_size.width, m_size.height) * m_scale;
    // Capping first keeps NaN, infinity and huge sides away from lround and the int cast.
    if (!std::isfinite(side) || side >= kMaxPixelSize) return kMaxPixelSize;
    return std::max(1, static_cast<int>(std::lround(side)));
}

} // namespace quicklook
