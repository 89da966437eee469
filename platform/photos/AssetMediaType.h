#pragma once

namespace photos {

// The kinds of library asset, with the platform's numbers.
enum class AssetMediaType : int { unknown = 0, image = 1, video = 2, audio = 3 };

} // namespace photos
