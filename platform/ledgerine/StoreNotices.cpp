/*
 * Keeps at most one untold message per store, in a map guarded by one mutex. Setting a store aside
 * composes the text, logs it at once and files it under the store; taking the text also removes
 * it, so a second take finds nothing.
 */
#include "StoreNotices.h"

#include <foundation/Log.h>

#include <map>
#include <mutex>

namespace ledgerine {

namespace {

std::mutex& noticesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold noticesMutex while they use the map.
std::map<StoreNotices::Store, std::string>& pendingNotices() {
    static std::map<StoreNotices::Store, std::string> notices;
    return notices;
}

const char* storeTitle(StoreNotices::Store store) {
    switch (store) {
    case StoreNotices::Store::presets:
        return "The presets";
    case StoreNotices::Store::places:
        return "The favourite places";
    case StoreNotices::Store::keywords:
        return "The keywords";
    case StoreNotices::Store::tagSets:
        return "The tag sets";
    }
    return "A store";
}

} // namespace

void StoreNotices::didSetAside(Store store, const std::string& path, const std::string& aside) {
    const std::string text = std::string(storeTitle(store)) + " in " + path +
                             " could not be read, and were put aside as " + aside +
                             "; the list starts empty. The file is kept for you to mend or remove.";
    foundation::Log::warning(text);
    // Locked after the log line is written, so logging does not hold up a take.
    std::lock_guard lock(noticesMutex());
    // A later set-aside of the same store replaces a text not yet taken.
    pendingNotices()[store] = text;
}

std::optional<std::string> StoreNotices::take(Store store) {
    std::lock_guard lock(noticesMutex());
    const auto found = pendingNotices().find(store);
    if (found == pendingNotices().end()) return std::nullopt;
    std::string text = std::move(found->second);
    pendingNotices().erase(found);
    return text;
}

} // namespace ledgerine
