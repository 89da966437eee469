#include "MediaType.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace ledgerine {

std::optional<MediaType> MediaType::type(const std::filesystem::path& url) {
    static constexpr std::array<std::pair<std::string_view, Kind>, 40> kinds{{
        {"jpg", Kind::stillImage},  {"jpeg", Kind::stillImage}, {"jpe", Kind::stillImage},
        {"png", Kind::stillImage},  {"tif", Kind::stillImage},  {"tiff", Kind::stillImage},
        {"heic", Kind::stillImage}, {"heif", Kind::stillImage}, {"gif", Kind::stillImage},
        {"bmp", Kind::stillImage},  {"webp", Kind::stillImage}, {"jp2", Kind::stillImage},
        {"cr2", Kind::rawImage},    {"cr3", Kind::rawImage},    {"crw", Kind::rawImage},
        {"nef", Kind::rawImage},    {"nrw", Kind::rawImage},    {"arw", Kind::rawImage},
        {"dng", Kind::rawImage},    {"orf", Kind::rawImage},    {"rw2", Kind::rawImage},
        {"raf", Kind::rawImage},    {"pef", Kind::rawImage},    {"srw", Kind::rawImage},
        {"mov", Kind::video},       {"mp4", Kind::video},       {"m4v", Kind::video},
        {"avi", Kind::video},       {"3gp", Kind::video},       {"mts", Kind::video},
        {"m2ts", Kind::video},      {"mkv", Kind::video},       {"mp3", Kind::sound},
        {"m4a", Kind::sound},       {"wav", Kind::sound},       {"aif", Kind::sound},
        {"aiff", Kind::sound},      {"aac", Kind::sound},       {"pdf", Kind::other},
        {"xmp", Kind::other},
    }};
    std::string extension = url.extension().string();
    if (extension.size() < 2) return std::nullopt;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, kind] : kinds) {
        if (name == extension) return MediaType{kind, extension};
    }
    return std::nullopt;
}

} // namespace ledgerine
