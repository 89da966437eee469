#pragma once

#include <optional>
#include <string>

namespace ledgerine {

// Where the user's stores were set aside because their content could not be read, kept until the user
// has been told: each store's window asks once, when it first opens, and shows what it gets. The moment a
// store is set aside, a line goes to standard error too, for a user who never opens that window.
class StoreNotices {
public:
    enum class Store { presets, places, keywords, tagSets };

    // The store at `path` was set aside as `aside`.
    static void didSetAside(Store store, const std::string& path, const std::string& aside);
    // The text to tell the user of the store, once: none when nothing was set aside or it was told already.
    static std::optional<std::string> take(Store store);
};

} // namespace ledgerine
