#pragma once

#include <foundation/Object.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ledgerine {

// Names one file to read: its URL, the library asset it stands for (none for a plain file) and the
// password that opens it (none for most files; kept in memory only).
struct TagStorageSource {
    std::filesystem::path url;
    foundation::Ref<foundation::Object> asset;
    std::optional<std::string> password;

    TagStorageSource() = default;
    TagStorageSource(std::filesystem::path url, foundation::Ref<foundation::Object> asset = nullptr,
                     std::optional<std::string> password = std::nullopt)
        : url(std::move(url)), asset(std::move(asset)), password(std::move(password)) {}

    friend bool operator==(const TagStorageSource& lhs, const TagStorageSource& rhs) {
        return lhs.url == rhs.url && lhs.asset == rhs.asset;
    }
};

} // namespace ledgerine
