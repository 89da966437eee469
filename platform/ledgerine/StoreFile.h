#pragma once

#include <ledgerine/DebugLogger.h>
#include <ledgerine/StoreNotices.h>

#include <foundation/Data.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerine {

// What the log says of a store that reads as empty: its name ("Keyword store") and what the user gets
// instead, when it could not be opened and when its content was bad.
struct StoreFileTexts {
    std::string_view name;
    std::string_view whenUnopened;
    std::string_view whenUnreadable;
    StoreNotices::Store store;
};

// Reads a JSON store of the user's through `decode` (which throws foundation::Error for bad content). A
// missing store reads as empty. One that cannot be opened (permissions, something other than a file in its
// place) may still hold the user's data: it reads as empty and `unopenable` is set, so that it is neither
// moved nor saved over. One whose content is bad is set aside under a numbered ".bad" name of its own, so
// that the next save cannot overwrite it; `unopenable` is set if even that fails.
template <class Contents, class Decode>
Contents readStoreFile(const std::string& path, std::size_t maximumBytes, const StoreFileTexts& texts,
                       bool& unopenable, Decode&& decode) {
    using foundation::Error;
    unopenable = false;
    std::optional<foundation::Data> data;
    try {
        data = foundation::FileManager::contents(path, maximumBytes);
        return decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    } catch (const Error& error) {
        if (error.code() == Error::Code::fileNotFound) return {};
        if (!data && error.code() != Error::Code::fileTooLarge) {
            unopenable = true;
            DebugLogger::shared().log([&] {
                return std::string(texts.name) + " " + path + " could not be opened (" + error.description() +
                       "); " + std::string(texts.whenUnopened);
            });
            return {};
        }
        std::string outcome;
        try {
            const std::string aside = foundation::FileManager::moveAside(path);
            StoreNotices::didSetAside(texts.store, path, aside);
            outcome = "kept as " + aside;
        } catch (const Error& moveError) {
            unopenable = true;
            outcome = "could not be set aside: " + moveError.description();
        }
        DebugLogger::shared().log([&] {
            return std::string(texts.name) + " " + path + " is unreadable (" + error.description() +
                   ") and " + outcome + "; " + std::string(texts.whenUnreadable);
        });
        return {};
    }
}

} // namespace ledgerine
