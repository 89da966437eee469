// The keyword store is a file anyone can edit: any bytes must decode to a tree or fail with
// foundation::Error, and a decoded tree must write and read back the same.
#include "QuietLogs.h"

#include <ledgerine/keywords/KeywordManager.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    using ledgerine::KeywordItem;
    using ledgerine::KeywordManager;
    try {
        const auto items =
            KeywordManager::decode(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& item : items)
            if (!item || item->height() > KeywordItem::maximumDepth || item->container()) std::abort();
        const std::string text = KeywordManager::encode(items);
        if (KeywordManager::encode(KeywordManager::decode(text)) != text) std::abort();
    } catch (const foundation::Error&) {
    }
    return 0;
}
