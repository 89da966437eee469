// The favourite places store is a file anyone can edit: any bytes must decode to a list or fail with
// foundation::Error, and a decoded list must write and read back the same.
#include "QuietLogs.h"

#include <ledgerine/location/LocationManager.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    using ledgerine::LocationManager;
    try {
        const auto contents =
            LocationManager::decode(std::string_view(reinterpret_cast<const char*>(data), size));
        const auto& items = contents.items;
        if (items.size() > LocationManager::maximumItems ||
            (contents.selection && *contents.selection >= items.size()))
            std::abort();
        std::set<foundation::UUID> identifiers;
        for (const auto& item : items)
            if (!item || !identifiers.insert(item->identifier()).second) std::abort();

        const auto again = LocationManager::decode(LocationManager::encode(items, contents.selection));
        if (again.items.size() != items.size() || again.selection != contents.selection) std::abort();
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto& a = *items[n];
            const auto& b = *again.items[n];
            if (a.identifier() != b.identifier() || a.name() != b.name() || !(a.location() == b.location()))
                std::abort();
        }
    } catch (const foundation::Error&) {
    }
    return 0;
}
