#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace graphics {

namespace {

constexpr std::uintmax_t kMaxFileSize = 1ull << 30;

} // namespace

ImageFormat detectImageFormat(std::span<const std::uint8_t> data) {
    auto starts = [&](std::initializer_list<std::uint8_t> prefix) {
        return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
    };
    if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::jpeg;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::png;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return ImageFormat::tiff;
    return ImageFormat::unknown;
}

Bitmap decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    Bitmap bitmap;
    switch (detectImageFormat(data)) {
    case ImageFormat::jpeg:
        return decodeJPEG(data, options);
    case ImageFormat::png:
        bitmap = decodePNG(data);
        break;
    case ImageFormat::tiff:
        bitmap = decodeTIFF(data);
        break;
    case ImageFormat::unknown:
        throw ImageError(ImageError::Code::unsupportedFormat, "");
    }
    return std::move(bitmap).fitted(options.maxPixelSize);
}

std::vector<std::uint8_t> readImageData(const std::string& path) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw ImageError(ImageError::Code::fileReadFailed, path + ": " + error.message());
    if (size > kMaxFileSize) throw ImageError(ImageError::Code::tooLarge, path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw ImageError(ImageError::Code::fileReadFailed, path);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    stream.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    data.resize(static_cast<std::size_t>(stream.gcount()));
    return data;
}

Bitmap decodeImageFile(const std::string& path, const DecodeOptions& options) {
    std::vector<std::uint8_t> data = readImageData(path);
    return decodeImage(data, options);
}

std::optional<Bitmap> imageFromData(std::span<const std::uint8_t> data) {
    try {
        return decodeImage(data);
    } catch (const ImageError&) {
        return std::nullopt;
    }
}

std::optional<Bitmap> imageFromFile(const std::string& path) {
    try {
        return decodeImageFile(path);
    } catch (const ImageError&) {
        return std::nullopt;
    }
}

const std::vector<std::string>& readableImageFileTypes() {
    static const std::vector<std::string> types{"jpg", "jpeg", "png", "tif", "tiff"};
    return types;
}

void writeImageData(const std::string& path, std::span<const std::uint8_t> data) {
    std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream) throw ImageError(ImageError::Code::fileWriteFailed, path);
        stream.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        stream.flush();
        if (!stream) {
            std::remove(temporary.c_str());
            throw ImageError(ImageError::Code::fileWriteFailed, path);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + error.message());
    }
}

} // namespace graphics
