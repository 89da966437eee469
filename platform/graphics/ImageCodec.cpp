#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace graphics {

namespace {

constexpr std::uintmax_t kMaxFileSize = 1ull << 30;

Bitmap fittedAsAsked(Bitmap bitmap, const DecodeOptions& options) {
    if (options.exactFit) return std::move(bitmap).fitted(options.maxPixelSize);
    return bitmap;
}

Bitmap decodeSource(const ImageSource& source, const DecodeOptions& options) {
    std::uint8_t head[8]{};
    std::size_t count = source.read(0, head, sizeof head);
    switch (detectImageFormat(std::span<const std::uint8_t>(head, count))) {
    case ImageFormat::jpeg:
        return fittedAsAsked(decodeJPEG(source, options), options);
    case ImageFormat::png:
        return fittedAsAsked(decodePNG(source, options), options);
    case ImageFormat::tiff:
        return fittedAsAsked(decodeTIFF(source, options), options);
    case ImageFormat::unknown:
        break;
    }
    throw ImageError(ImageError::Code::unsupportedFormat, "");
}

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

namespace {

std::optional<std::pair<int, int>> pixelSizeOf(const ImageSource& source) {
    auto bytes = [&](std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        return source.read(offset, out, count) == count;
    };
    auto be16 = [](const std::uint8_t* at) { return (unsigned(at[0]) << 8) | at[1]; };
    auto be32 = [&](const std::uint8_t* at) { return (std::uint32_t(be16(at)) << 16) | be16(at + 2); };
    auto valid = [](std::uint64_t w, std::uint64_t h) -> std::optional<std::pair<int, int>> {
        if (w == 0 || h == 0 || w > 1'000'000 || h > 1'000'000) return std::nullopt;
        return std::make_pair(int(w), int(h));
    };
    std::uint8_t head[24]{};
    std::size_t count = source.read(0, head, sizeof head);
    switch (detectImageFormat(std::span<const std::uint8_t>(head, count))) {
    case ImageFormat::png:
        if (count < 24) return std::nullopt;
        return valid(be32(head + 16), be32(head + 20));
    case ImageFormat::jpeg: {
        std::uint64_t offset = 2;
        std::uint8_t segment[9];
        for (int segments = 0; segments < 4096 && bytes(offset, 4, segment) && segment[0] == 0xFF;
             ++segments) {
            unsigned marker = segment[1];
            std::size_t length = be16(segment + 2);
            bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (!bytes(offset, 9, segment)) return std::nullopt;
                return valid(be16(segment + 7), be16(segment + 5));
            }
            if (marker == 0xDA || length < 2) return std::nullopt;
            offset += 2 + length;
        }
        return std::nullopt;
    }
    case ImageFormat::tiff: {
        bool big = head[0] == 'M';
        auto u16 = [&](const std::uint8_t* at) {
            return big ? be16(at) : unsigned(at[0]) | (unsigned(at[1]) << 8);
        };
        auto u32 = [&](const std::uint8_t* at) {
            return big ? be32(at) : std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16);
        };
        if (count < 8) return std::nullopt;
        std::uint64_t ifd = u32(head + 4);
        std::uint8_t countBytes[2];
        if (!bytes(ifd, 2, countBytes)) return std::nullopt;
        unsigned entries = std::min(u16(countBytes), 1024u);
        std::vector<std::uint8_t> directory(std::size_t(entries) * 12);
        if (!bytes(ifd + 2, directory.size(), directory.data())) return std::nullopt;
        std::uint64_t width = 0, height = 0;
        for (unsigned i = 0; i < entries; ++i) {
            const std::uint8_t* entry = directory.data() + std::size_t(i) * 12;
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

} // namespace

std::optional<std::pair<int, int>> imagePixelSize(std::span<const std::uint8_t> data) {
    return pixelSizeOf(ImageSource(data));
}

std::optional<std::pair<int, int>> imageFilePixelSize(const std::string& path) {
    try {
        std::uint64_t size = 0;
        ImageFile file = openImageFile(path, size);
        return pixelSizeOf(ImageSource(file.fd, size));
    } catch (const ImageError&) {
        return std::nullopt;
    }
}

Bitmap decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    return decodeSource(ImageSource(data), options);
}

Bitmap decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    return fittedAsAsked(decodeJPEG(ImageSource(data), options), options);
}

Bitmap decodePNG(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    return fittedAsAsked(decodePNG(ImageSource(data), options), options);
}

Bitmap decodeTIFF(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    return fittedAsAsked(decodeTIFF(ImageSource(data), options), options);
}

std::vector<std::uint8_t> readImageData(const std::string& path) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    if (size > kMaxFileSize) throw ImageError(ImageError::Code::tooLarge, path);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    data.resize(ImageSource(file.fd, size).read(0, data.data(), data.size()));
    return data;
}

std::vector<std::uint8_t> readImagePrefix(const std::string& path, std::size_t count) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::uint64_t>(size, count)));
    data.resize(ImageSource(file.fd, size).read(0, data.data(), data.size()));
    return data;
}

Bitmap decodeImageFile(const std::string& path, const DecodeOptions& options) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    return decodeSource(ImageSource(file.fd, size), options);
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
    // Whatever is at the target must be a file this replaces: a link, a FIFO, a device or a folder there
    // is refused rather than written through or swapped for a file.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            throw ImageError(ImageError::Code::fileWriteFailed, path + ": not a regular file");
    } else if (errno != ENOENT) {
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(errno));
    }
    // A name of its own that nobody can have planted, made with O_EXCL in the target's folder so that the
    // rename stays on one file system. Made with the mode of any new file, so that the umask has its say
    // as with every other file a person makes.
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::string temporary;
    int fd = -1;
    std::random_device random;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/.image-%08x", static_cast<unsigned>(random()));
        temporary = (folder.empty() ? std::string(".") : folder) + name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(errno));
    auto failed = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    };
    for (std::size_t written = 0; written < data.size();) {
        ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            failed(errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    }
}

} // namespace graphics
