#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ledgerine {

// What kind of media a file holds, told by its name.
struct MediaType {
    enum class Kind { sound, stillImage, video, rawImage, other };

    Kind kind{Kind::other};
    std::string fileExtension; // lower case, without the dot

    // None for a file whose kind is not known.
    static std::optional<MediaType> type(const std::filesystem::path& url);

    friend bool operator==(const MediaType&, const MediaType&) = default;
};

} // namespace ledgerine
