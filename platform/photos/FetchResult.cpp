/*
 * Filters and orders the library's assets for a fetch and gives access to the outcome by index or
 * by asset. Options that cannot be evaluated stop the program before any asset is looked at.
 */
#include <photos/FetchResult.h>

#include <photos/Asset.h>

#include <foundation/Fatal.h>

#include <algorithm>

namespace photos {

const Ref<Asset>& FetchResult::objectAt(std::size_t index) const {
    if (index >= m_assets.size())
        foundation::fatal("FetchResult: index " + std::to_string(index) + " past the end");
    return m_assets[index];
}

std::optional<std::size_t> FetchResult::indexOf(const Asset& asset) const {
    // A linear search by identifier, so a newer object for the same file is found too.
    for (std::size_t i = 0; i < m_assets.size(); ++i)
        if (m_assets[i]->isEqual(asset)) return i;
    return std::nullopt;
}

std::vector<Ref<Asset>> applyFetchOptions(const std::vector<Ref<Asset>>& assets,
                                          const FetchOptions& options) {
    std::optional<AssetMediaType> mediaType;
    if (options.predicate) {
        const auto& predicate = *options.predicate;
        // The text must match exactly, spaces included, and carry one argument; {"mediaType = %d",
        // {2}} keeps videos.
        if (predicate.format != "mediaType = %d" || predicate.arguments.size() != 1)
            foundation::fatal("FetchOptions: the library cannot evaluate the predicate \"" +
                              predicate.format + "\"");
        mediaType = static_cast<AssetMediaType>(predicate.arguments[0]);
    }
    for (const auto& sort : options.sortDescriptors)
        if (sort.key != "creationDate")
            foundation::fatal("FetchOptions: the library cannot sort by \"" + sort.key + "\"");

    std::vector<Ref<Asset>> kept;
    for (const auto& asset : assets) {
        if (asset->isHidden() && !options.includeHiddenAssets) continue;
        // The types are bits, so one shared bit is enough: a mask of 5 keeps sources 1 and 4 and
        // drops 2.
        if (options.includeAssetSourceTypes != assetSourceType::none &&
            (asset->sourceType() & options.includeAssetSourceTypes) == 0)
            continue;
        if (mediaType && asset->mediaType() != *mediaType) continue;
        kept.push_back(asset);
    }
    // Only the first descriptor sets the direction; without one the oldest comes first.
    bool ascending = options.sortDescriptors.empty() || options.sortDescriptors.front().ascending;
    // By date, then by identifier; compared in place, since a library of ten thousand photos compares
    // some hundred thousand pairs.
    auto earlier = [](const Ref<Asset>& a, const Ref<Asset>& b) {
        const double left = a->creationDate().timeIntervalSinceReferenceDate;
        const double right = b->creationDate().timeIntervalSinceReferenceDate;
        if (left != right) return left < right;
        return a->localIdentifier() < b->localIdentifier();
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const Ref<Asset>& a, const Ref<Asset>& b) {
        // Swapping the arguments reverses date and identifier together and stays a strict
        // ordering, which negating the result would not: equal elements would each come before the
        // other.
        return ascending ? earlier(a, b) : earlier(b, a);
    });
    return kept;
}

} // namespace photos
