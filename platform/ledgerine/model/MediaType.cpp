/*
 * Tells a file's media kind from the extension in its path alone, by searching a fixed table from
 * the top. The file is not opened, so a misnamed file gets the kind its name claims.
 */
#include "MediaType.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace ledgerine {

std::optional<MediaType> MediaType::type(const std::filesystem::path& url) {
    // The pictures the image source reads, the camera raw files the raw renderer reads, the movies and
    // the sounds the player opens.
    static constexpr std::array<std::pair<std::string_view, Kind>, 69> kinds{{
        {"jpg", Kind::stillImage},  {"jpeg", Kind::stillImage}, {"jpe", Kind::stillImage},
        {"png", Kind::stillImage},  {"tif", Kind::stillImage},  {"tiff", Kind::stillImage},
        {"heic", Kind::stillImage}, {"heif", Kind::stillImage}, {"hif", Kind::stillImage},
        {"avif", Kind::stillImage}, {"gif", Kind::stillImage},  {"bmp", Kind::stillImage},
        {"dib", Kind::stillImage},  {"webp", Kind::stillImage}, {"jxl", Kind::stillImage},
        {"jp2", Kind::stillImage},  {"j2k", Kind::stillImage},  {"j2c", Kind::stillImage},
        {"jpc", Kind::stillImage},  {"jpf", Kind::stillImage},  {"jpx", Kind::stillImage},
        {"psd", Kind::stillImage},  {"psb", Kind::stillImage},  {"cr2", Kind::rawImage},
        {"cr3", Kind::rawImage},    {"crw", Kind::rawImage},    {"nef", Kind::rawImage},
        {"nrw", Kind::rawImage},    {"arw", Kind::rawImage},    {"sr2", Kind::rawImage},
        {"srf", Kind::rawImage},    {"dng", Kind::rawImage},    {"orf", Kind::rawImage},
        {"rw2", Kind::rawImage},    {"rwl", Kind::rawImage},    {"raf", Kind::rawImage},
        {"pef", Kind::rawImage},    {"srw", Kind::rawImage},    {"raw", Kind::rawImage},
        {"3fr", Kind::rawImage},    {"x3f", Kind::rawImage},    {"dcr", Kind::rawImage},
        {"k25", Kind::rawImage},    {"kdc", Kind::rawImage},    {"mrw", Kind::rawImage},
        {"mef", Kind::rawImage},    {"mos", Kind::rawImage},    {"erf", Kind::rawImage},
        {"iiq", Kind::rawImage},    {"mov", Kind::video},       {"mp4", Kind::video},
        {"m4v", Kind::video},       {"avi", Kind::video},       {"3gp", Kind::video},
        {"3g2", Kind::video},       {"mts", Kind::video},       {"m2ts", Kind::video},
        {"ts", Kind::video},        {"mkv", Kind::video},       {"webm", Kind::video},
        {"mp3", Kind::sound},       {"m4a", Kind::sound},       {"wav", Kind::sound},
        {"aif", Kind::sound},       {"aiff", Kind::sound},      {"aac", Kind::sound},
        {"flac", Kind::sound},      {"pdf", Kind::other},       {"xmp", Kind::other},
    }};
    // The extension starts at the last dot and keeps it: "a.b.JPG" gives ".JPG", while ".jpg",
    // whose only dot leads the name, gives an empty one.
    std::string extension = url.extension().string();
    // Under two characters there is no extension or only a lone dot, as in "photo.".
    if (extension.size() < 2) return std::nullopt;
    extension.erase(0, 1);
    // The table is in lower case, so "JPG" must become "jpg" to match. The parameter is unsigned
    // because std::tolower is undefined for most negative values, which a plain char outside ASCII
    // can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, kind] : kinds) {
        // The result carries the lowered extension, so "jpg" and "jpeg" compare unequal although
        // both are still images.
        if (name == extension) return MediaType{kind, extension};
    }
    // An unlisted extension gives no type, unlike "pdf" and "xmp", which are known and get
    // Kind::other.
    return std::nullopt;
}

} // namespace ledgerine
