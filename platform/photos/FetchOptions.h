#pragma once

#include <photos/AssetMediaType.h>
#include <photos/AssetSourceType.h>

#include <foundation/SortDescriptor.h>

#include <optional>
#include <string>
#include <vector>

namespace photos {

// A filter of a fetch, in the platform's predicate text. The library evaluates only the forms it
// knows ("mediaType = %d"); any other stops the program, since it would silently match nothing.
struct Predicate {
    std::string format;
    std::vector<int> arguments;

    static Predicate withFormat(std::string format, std::vector<int> arguments) {
        return Predicate{std::move(format), std::move(arguments)};
    }
    bool operator==(const Predicate&) const = default;
};

using SortDescriptor = foundation::SortDescriptor;

struct FetchOptions {
    bool includeHiddenAssets{false};
    // None: every source.
    AssetSourceType includeAssetSourceTypes{assetSourceType::none};
    std::optional<Predicate> predicate;
    // Only "creationDate" is known; ties go by identifier in the same direction.
    std::vector<SortDescriptor> sortDescriptors;

    bool operator==(const FetchOptions&) const = default;
};

} // namespace photos
