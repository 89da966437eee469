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

std::optional<std::pair<int, int>> imagePixelSize(std::span<const std::uint8_t> data) {
    auto at = [&](std::size_t offset, std::size_t count) {
        return offset <= data.size() && count <= data.size() - offset;
    };
    auto be16 = [&](std::size_t o) { return (unsigned(data[o]) << 8) | data[o + 1]; };
    auto be32 = [&](std::size_t o) { return (std::uint32_t(be16(o)) << 16) | be16(o + 2); };
    auto valid = [](std::uint64_t w, std::uint64_t h) -> std::optional<std::pair<int, int>> {
        if (w == 0 || h == 0 || w > 1'000'000 || h > 1'000'000) return std::nullopt;
        return std::make_pair(int(w), int(h));
    };
    switch (detectImageFormat(data)) {
    case ImageFormat::png:
        if (!at(16, 8)) return std::nullopt;
        return valid(be32(16), be32(20));
    case ImageFormat::jpeg: {
        std::size_t offset = 2;
        while (at(offset, 4) && data[offset] == 0xFF) {
            unsigned marker = data[offset + 1];
            std::size_t length = be16(offset + 2);
            bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (!at(offset + 5, 4)) return std::nullopt;
                return valid(be16(offset + 7), be16(offset + 5));
            }
            if (marker == 0xDA || length < 2) return std::nullopt;
            offset += 2 + length;
        }
        return std::nullopt;
    }
    case ImageFormat::tiff: {
        bool big = data[0] == 'M';
        auto u16 = [&](std::size_t o) {
            return big ? be16(o) : unsigned(data[o]) | (unsigned(data[o + 1]) << 8);
        };
        auto u32 = [&](std::size_t o) {
            return big ? be32(o) : std::uint32_t(u16(o)) | (std::uint32_t(u16(o + 2)) << 16);
        };
        if (!at(4, 4)) return std::nullopt;
        std::size_t ifd = u32(4);
        if (!at(ifd, 2)) return std::nullopt;
        std::uint64_t width = 0, height = 0;
        for (unsigned i = 0, count = u16(ifd); i < count && i < 1024; ++i) {
            std::size_t entry = ifd + 2 + std::size_t(i) * 12;
            if (!at(entry, 12)) return std::nullopt;
            unsigned tag = u16(entry), type = u16(entry + 2);
            std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
            if (tag == 256) width = value;
            if (tag == 257) height = value;
        }
        return valid(width, height);
    }
    case ImageFormat::unknown:
        return std::nullopt;
    }
    return std::nullopt;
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
