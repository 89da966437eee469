#pragma once

#include <cstdint>

namespace photos {

// Where an asset comes from, as bits with the platform's values.
using AssetSourceType = std::uint32_t;
namespace assetSourceType {
inline constexpr AssetSourceType none = 0;
inline constexpr AssetSourceType userLibrary = 1 << 0;
inline constexpr AssetSourceType cloudShared = 1 << 1;
inline constexpr AssetSourceType iTunesSynced = 1 << 2;
} // namespace assetSourceType

} // namespace photos
