/*
 * Recognises a picture's format from its first bytes, sends it to that format's decoder and fits
 * the result to the size asked. Memory and files both become an ImageSource, so decodeSource
 * serves the two alike and decides when an embedded JPEG may stand in for the main picture.
 * Failures travel as ImageError; the functions that return an optional, or an unknown format, turn
 * that error into their empty answer. Writing is separate: the data goes to a temporary file,
 * which is then renamed over the target.
 */
#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <algorithm>
#include <cctype>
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

// The limit itself is allowed: a file of exactly 1 GiB passes the check in readImageData, one byte
// more is refused.
constexpr std::uintmax_t kMaxFileSize = 1ull << 30;
// Enough of a file's start to tell its format: an ISO file's type box with its brands.
constexpr std::size_t kFormatHeadBytes = 64;

// Decoders may return more pixels than asked, because they shrink in coarse steps. The last resize
// happens here, and is skipped when the caller set exactFit to false.
Bitmap fittedAsAsked(Bitmap bitmap, const DecodeOptions& options) {
    if (options.exactFit) return std::move(bitmap).fitted(options.maxPixelSize);
    return bitmap;
}

// Only the main picture is decoded here; the choice of embedded ones and the final fitting belong
// to decodeSource. A new ImageFormat value needs a case here, or it ends in the unsupportedFormat
// error below.
Bitmap decodeMain(const ImageSource& source, ImageFormat format, const DecodeOptions& options) {
    switch (format) {
    case ImageFormat::jpeg:
        return decodeJPEG(source, options);
    case ImageFormat::png:
        return decodePNG(source, options);
    case ImageFormat::tiff:
        return decodeTIFF(source, options);
    case ImageFormat::heif:
        return decodeHEIF(source, options);
    case ImageFormat::webp:
        return decodeWebP(source, options);
    case ImageFormat::gif:
        return decodeGIF(source, options);
    case ImageFormat::jpegXL:
        return decodeJPEGXL(source, options);
    case ImageFormat::jpeg2000:
        return decodeJPEG2000(source, options);
    case ImageFormat::photoshop:
        return decodePhotoshop(source, options);
    case ImageFormat::bmp:
        return decodeBMP(source, options);
    case ImageFormat::unknown:
        break;
    }
    throw ImageError(ImageError::Code::unsupportedFormat, "");
}

// An embedded JPEG with the larger of its width and height, so a 160 x 120 thumbnail has side 160.
struct Embedded {
    ImageSource source;
    int side{0};
};

// The embedded pictures whose size their header tells, largest first.
std::vector<Embedded> embeddedPictures(const ImageSource& source, const std::vector<ByteRange>& ranges) {
    std::vector<Embedded> pictures;
    for (const auto& range : ranges) {
        ImageSource picture = source.slice(range.offset, range.size);
        // Callers pass these pictures straight to decodeJPEG, so a range that doesn't start as a
        // JPEG is dropped, as is one whose header gives no size.
        if (detectImageFormat(picture) != ImageFormat::jpeg) continue;
        if (auto size = imagePixelSize(picture))
            pictures.push_back({picture, std::max(size->first, size->second)});
    }
    // Callers rely on this order: the thumbnail search stops at the first picture that is too
    // small, and the fallbacks try the largest first. Pictures of equal side keep the order in
    // which their ranges came.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const Embedded& a, const Embedded& b) { return a.side > b.side; });
    return pictures;
}

// Picks which picture to decode. For an image it is the main one or an error. For a preview it is
// the main one, then the embedded ones from the largest down. For a thumbnail, embedded pictures
// that are large enough are tried before either.
Bitmap decodeSource(const ImageSource& source, const DecodeOptions& options) {
    const ImageFormat format = detectImageFormat(source);
    if (format == ImageFormat::unknown) throw ImageError(ImageError::Code::unsupportedFormat, "");
    if (options.purpose == DecodePurpose::image)
        return fittedAsAsked(decodeMain(source, format, options), options);
    // An embedded picture is read as a picture of its own, within the same budgets, and never for its
    // own embedded pictures.
    DecodeOptions embeddedOptions = options;
    embeddedOptions.purpose = DecodePurpose::image;
    std::vector<Embedded> embedded = embeddedPictures(source, embeddedJPEGs(source, format));
    if (options.purpose == DecodePurpose::thumbnail && options.maxPixelSize > 0) {
        for (const auto& picture : embedded) {
            // With sides 1024, 512 and 160 and a maxPixelSize of 256, the first two are candidates
            // and 160 ends the loop, as everything after it is no larger. A candidate that fails
            // to decode just gives way to the next.
            if (picture.side < options.maxPixelSize) break;
            try {
                return fittedAsAsked(decodeJPEG(picture.source, embeddedOptions), options);
            } catch (const ImageError&) {
            }
        }
    }
    try {
        return fittedAsAsked(decodeMain(source, format, options), options);
    } catch (const ImageError& error) {
        // The embedded pictures lie in the same source, so when reading itself failed they are not
        // tried.
        if (error.code() == ImageError::Code::fileReadFailed) throw;
        // No minimum side applies here: once the main picture has failed, a small embedded one is
        // better than none.
        for (const auto& picture : embedded) {
            try {
                return fittedAsAsked(decodeJPEG(picture.source, embeddedOptions), options);
            } catch (const ImageError&) {
            }
        }
        // The inner handlers have finished by now, so this rethrows the main picture's error and
        // not the last embedded one's.
        throw;
    }
}

// The length is compared first, so data shorter than the prefix gives false and is never read past
// its end.
bool bytesStartWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// The brands of an ISO file's type box that mark a picture rather than a movie.
bool isHeifType(std::span<const std::uint8_t> data) {
    // 16 bytes cover the box's size, its type, the major brand and the minor version, so the fixed
    // offsets read below lie within the data.
    if (data.size() < 16 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return false;
    std::size_t boxSize = bigEndian32(data.data());
    static constexpr const char* brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                             "hevs", "mif1", "msf1", "avif", "avis", "mif2"};
    auto isPictureBrand = [](const std::uint8_t* at) {
        return std::any_of(std::begin(brands), std::end(brands),
                           [&](const char* brand) { return std::memcmp(at, brand, 4) == 0; });
    };
    // The major brand is at offset 8. Offset 12 holds the minor version, which is no brand, so the
    // list of compatible brands starts at 16.
    if (isPictureBrand(data.data() + 8)) return true;
    // The box size comes from the file, so the data's length bounds the loop as well. A box of 24
    // bytes has brands at 16 and 20; a size below 20 leaves none to look at.
    for (std::size_t at = 16; at + 4 <= std::min(boxSize, data.size()); at += 4)
        if (isPictureBrand(data.data() + at)) return true;
    return false;
}

} // namespace

// Data too short for a signature fails that test and moves on to the next, so empty data ends as
// unknown.
ImageFormat detectImageFormat(std::span<const std::uint8_t> data) {
    auto starts = [&](std::initializer_list<std::uint8_t> prefix) { return bytesStartWith(data, prefix); };
    if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::jpeg;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::png;
    // 42 marks a classic TIFF and 43 a BigTIFF, each in little-endian (II) and big-endian (MM)
    // order. For BigTIFF the offset size of 8 is checked too.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0, 8, 0}) ||
        starts({'M', 'M', 0, 43, 0, 8}))
        return ImageFormat::tiff;
    if (isHeifType(data)) return ImageFormat::heif;
    // RIFF is a container for other kinds of data as well, so the form type at offset 8 has to say
    // WEBP.
    if (data.size() >= 12 && starts({'R', 'I', 'F', 'F'}) && std::memcmp(data.data() + 8, "WEBP", 4) == 0)
        return ImageFormat::webp;
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
        return ImageFormat::gif;
    if (starts({0xFF, 0x0A}) || starts({0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}))
        return ImageFormat::jpegXL;
    if (starts({0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}) ||
        starts({0xFF, 0x4F, 0xFF, 0x51}))
        return ImageFormat::jpeg2000;
    if (starts({'8', 'B', 'P', 'S', 0, 1}) || starts({'8', 'B', 'P', 'S', 0, 2}))
        return ImageFormat::photoshop;
    // Two letters are weak evidence, since plain text can start with BM. The size of the header
    // that follows the 14-byte file header must also be a known one, and reading it takes 18
    // bytes.
    if (data.size() >= 18 && starts({'B', 'M'})) {
        std::uint32_t header = littleEndian32(data.data() + 14);
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
            header == 124)
            return ImageFormat::bmp;
    }
    return ImageFormat::unknown;
}

ImageFormat detectImageFormat(const ImageSource& source) {
    std::uint8_t head[kFormatHeadBytes]{};
    // A source shorter than the buffer gives a smaller count, and only the bytes that were read
    // are examined.
    std::size_t count = source.read(0, head, sizeof head);
    return detectImageFormat(std::span<const std::uint8_t>(head, count));
}

ImageFormat imageFileFormat(const std::string& path) {
    try {
        std::uint64_t size = 0;
        // The source reads through this descriptor, so the file stays in a named local until
        // detection is done. A file that can't be opened or read gives unknown through the handler
        // below.
        ImageFile file = openImageFile(path, size);
        return detectImageFormat(ImageSource(file.fd, size));
    } catch (const ImageError&) {
        return ImageFormat::unknown;
    }
}

std::string_view imageFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return "JPEG";
    case ImageFormat::png:
        return "PNG";
    case ImageFormat::tiff:
        return "TIFF";
    case ImageFormat::heif:
        return "HEIF";
    case ImageFormat::webp:
        return "WebP";
    case ImageFormat::gif:
        return "GIF";
    case ImageFormat::jpegXL:
        return "JPEG XL";
    case ImageFormat::jpeg2000:
        return "JPEG 2000";
    case ImageFormat::photoshop:
        return "Photoshop";
    case ImageFormat::bmp:
        return "BMP";
    case ImageFormat::unknown:
        break;
    }
    return "";
}

std::optional<std::pair<int, int>> imagePixelSize(std::span<const std::uint8_t> data) {
    return imagePixelSize(ImageSource(data));
}

std::optional<std::pair<int, int>> imageFilePixelSize(const std::string& path) {
    try {
        std::uint64_t size = 0;
        ImageFile file = openImageFile(path, size);
        return imagePixelSize(ImageSource(file.fd, size));
    } catch (const ImageError&) {
        return std::nullopt;
    }
}

// Throws on failure; imageFromData wraps it for callers that want an empty optional instead.
Bitmap decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    return decodeSource(ImageSource(data), options);
}

// Goes to the JPEG decoder without detecting the format or looking for embedded pictures, unlike
// decodeImage. The PNG and TIFF versions below work the same way.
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
    // Checked before the vector is allocated, so an oversized file costs no memory.
    if (size > kMaxFileSize) throw ImageError(ImageError::Code::tooLarge, path);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // The vector is cut to the count actually read, so a short read leaves no zero bytes at its
    // end.
    data.resize(ImageSource(file.fd, size).read(0, data.data(), data.size()));
    return data;
}

std::vector<std::uint8_t> readImagePrefix(const std::string& path, std::size_t count) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    // The minimum is taken in 64 bits and then narrowed, so it never exceeds count: a 10-byte file
    // asked for 64 bytes gives 10.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::uint64_t>(size, count)));
    data.resize(ImageSource(file.fd, size).read(0, data.data(), data.size()));
    return data;
}

Bitmap decodeImageFile(const std::string& path, const DecodeOptions& options) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    return decodeSource(ImageSource(file.fd, size), options);
}

// Prefers the JPEGs a TIFF-based raw file embeds, largest first, and decodes the TIFF itself only
// when none of them can be read. Any other format is refused at once.
Bitmap decodeRawFileStandIn(const std::string& path, const DecodeOptions& options) {
    std::uint64_t size = 0;
    ImageFile file = openImageFile(path, size);
    ImageSource source(file.fd, size);
    if (detectImageFormat(source) != ImageFormat::tiff)
        throw ImageError(ImageError::Code::unsupportedFormat, path + ": embeds no picture that can be read");
    DecodeOptions pictureOptions = options;
    // Each picture is decoded for itself, without a further search for embedded ones inside it.
    pictureOptions.purpose = DecodePurpose::image;
    for (const auto& picture : embeddedPictures(source, rawFileJPEGs(source))) {
        try {
            return fittedAsAsked(decodeJPEG(picture.source, pictureOptions), options);
        } catch (const ImageError&) {
        }
    }
    return fittedAsAsked(decodeTIFF(source, pictureOptions), options);
}

// Only ImageError becomes an empty optional; other exceptions, such as a failed allocation, still
// reach the caller.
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
    // Entries must be lowercase and without a dot, because hasReadableImageFileType lowercases a
    // name's extension before comparing. The list is built once, so the returned reference stays
    // valid.
    static const std::vector<std::string> types{"jpg", "jpeg", "jpe",  "png", "tif", "tiff", "heic", "heif",
                                                "hif", "avif", "webp", "gif", "jxl", "jp2",  "j2k",  "j2c",
                                                "jpc", "jpf",  "jpx",  "psd", "psb", "bmp",  "dib"};
    return types;
}

bool hasReadableImageFileType(const std::string& path) {
    // Searching for the dot and the slash together keeps a folder's dot from counting: in
    // "a.jpg/notes" the slash comes last, so there is no extension. "a/B.JPG" gives "jpg".
    auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    std::string extension = path.substr(dot + 1);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes of non-ASCII names can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& types = readableImageFileTypes();
    return std::find(types.begin(), types.end(), extension) != types.end();
}

void writeImageData(const std::string& path, std::span<const std::uint8_t> data) {
    // Whatever is at the target must be a file this replaces: a link, a FIFO, a device or a folder there
    // is refused rather than written through or swapped for a file.
    struct stat info {};
    // lstat reports on a link itself and not on what it points to. A missing target is fine; any
    // other error stops the write before a file is made.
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
    // Only a name that is already taken is worth another try. Any other error, such as a folder
    // without write permission, ends the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/.image-%08x", static_cast<unsigned>(random()));
        // A bare name such as "out.png" has an empty parent path, so the temporary file goes to
        // the current folder.
        temporary = (folder.empty() ? std::string(".") : folder) + name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(errno));
    // Takes the error as a value because close and unlink may change errno. It always throws, so
    // the write loop never goes on after calling it.
    auto failed = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    };
    // write may take fewer bytes than it was given: if 4096 of 10,000 are taken, the next call
    // starts at byte 4096. An interrupted call is repeated from the same place.
    for (std::size_t written = 0; written < data.size();) {
        ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            failed(errno);
        }
        written += static_cast<std::size_t>(count);
    }
    // close can report a write error that came late, so it is checked before the rename and the
    // old target survives such a failure. The descriptor is not closed a second time.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    }
    // The rename replaces the target in one step, so a reader that opens the path finds either the
    // old file or the complete new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw ImageError(ImageError::Code::fileWriteFailed, path + ": " + std::strerror(error));
    }
}

} // namespace graphics
