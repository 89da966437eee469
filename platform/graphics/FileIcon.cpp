/*
 * Sorts a path into a FileKind and draws a small grey symbol for such a kind. The two halves share
 * no state: one tests for a directory, then the name's extension, then pictures, while the other
 * maps the kind to a symbol name and copies the drawn symbol into a square bitmap.
 */
#include "graphics/FileIcon.h"

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/RawCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace graphics {

namespace {

constexpr std::array<std::string_view, 11> kMovieTypes = {"mov", "mp4",  "m4v", "avi",  "3gp", "3g2",
                                                          "mts", "m2ts", "mkv", "webm", "ts"};
constexpr std::array<std::string_view, 7> kSoundTypes = {"mp3", "m4a", "wav", "aac", "flac", "aif", "aiff"};

std::string lowerExtensionOf(const std::string& path) {
    // A name that only starts with a dot, such as ".mov", has no extension here and gives an empty
    // string, while "Clip.MOV" gives "mov".
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string_view symbolOf(FileKind kind) {
    switch (kind) {
    case FileKind::folder:
        return "folder";
    case FileKind::picture:
        return "photo";
    case FileKind::movie:
        return "film";
    case FileKind::sound:
        return "waveform";
    case FileKind::document:
        return "doc";
    }
    return "doc";
}

} // namespace

Bitmap fileIcon(FileKind kind, int side) {
    side = std::max(side, 1);
    Bitmap square(side, side);
    auto symbol = Image::systemSymbol(symbolOf(kind), side * 0.8);
    if (!symbol) return square;
    auto drawn = symbol->rasterized(1, Color::grayColor());
    // Either offset is negative when the symbol is larger than the square. With side 10 and a
    // drawn width of 14, left is -2 and x runs from 2 to 11, which crops both edges evenly.
    const int left = (side - drawn.width) / 2, top = (side - drawn.height) / 2;
    for (int y = std::max(0, -top); y < drawn.height && top + y < side; ++y)
        for (int x = std::max(0, -left); x < drawn.width && left + x < side; ++x)
            square.setRGBA(left + x, top + y, drawn.rgba(x, y));
    return square;
}

FileKind fileKindOf(const std::string& path) {
    // With an error code the test does not throw, so a missing path is simply no folder and goes
    // on to the name tests.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return FileKind::folder;
    const std::string extension = lowerExtensionOf(path);
    auto listed = [&](const auto& list) {
        return std::find(list.begin(), list.end(), extension) != list.end();
    };
    if (listed(kMovieTypes)) return FileKind::movie;
    if (listed(kSoundTypes)) return FileKind::sound;
    if (isRawFileName(path) || hasReadableImageFileType(path) ||
        imageFileFormat(path) != ImageFormat::unknown)
        return FileKind::picture;
    return FileKind::document;
}

} // namespace graphics
