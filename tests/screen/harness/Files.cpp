/*
 * Supplies tests with copies of the bundled photo and reads files back for comparison. Copies are
 * made from the path itself, while the cached bytes serve as the reference to compare them with.
 */
#include "Files.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace screentest {

const char* const samplePhotoPath = VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg";

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no characters, so an unreadable file and an empty one
    // both give an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& sampleBytes() {
    static const std::string bytes = fileBytes(samplePhotoPath);
    return bytes;
}

std::string samplePhoto(const std::string& folder) {
    return samplePhotos(folder, {"photo.jpg"}).front();
}

std::vector<std::string> samplePhotos(const std::string& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (const auto& name : names) {
        paths.push_back(folder + "/" + name);
        // Overwriting lets a test ask for the same name again and get a fresh copy instead of an
        // exception.
        std::filesystem::copy_file(samplePhotoPath, paths.back(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return paths;
}

std::vector<std::string> storedTagNames(const std::string& path) {
    std::vector<std::string> names;
    const auto stored = nlohmann::json::parse(fileBytes(path), nullptr, false);
    if (!stored.is_object() || !stored.contains("entries")) return names;
    // File order and duplicates are kept. An entry without "tagName" is skipped, while one whose
    // "tagName" lacks "_0" adds an empty name.
    for (const auto& entry : stored["entries"])
        if (entry.contains("tagName")) names.push_back(entry["tagName"].value("_0", std::string()));
    return names;
}

} // namespace screentest
