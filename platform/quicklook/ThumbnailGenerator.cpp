#include <quicklook/ThumbnailGenerator.h>

#include <quicklook/ThumbnailRepresentation.h>

#include <foundation/Dispatch.h>
#include <foundation/Log.h>

#include <graphics/ExifReader.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>
#include <graphics/VideoDecoder.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace quicklook {

namespace {

// Files whose picture is not what the codecs would find first: camera raw files (graphics tells them),
// movies, whose picture is a frame, and sounds, which have none.
constexpr std::array<std::string_view, 8> kMovieExtensions = {"mov", "mp4", "m4v",  "avi",
                                                              "3gp", "mts", "m2ts", "mkv"};
constexpr std::array<std::string_view, 4> kSoundExtensions = {"mp3", "m4a", "wav", "aac"};

std::string lowerExtension(const foundation::URL& url) {
    auto extension = url.pathExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Files larger than this are no photo the codecs are meant for.
constexpr std::uintmax_t kMaxFileSize = 512ull << 20;

Ref<ThumbnailRepresentation> thumbnailOf(const ThumbnailGenerationRequest& request,
                                         std::optional<foundation::Error>& error) {
    const auto& url = request.fileURL();
    auto extension = lowerExtension(url);
    if (graphics::isRawFileName(url.path()) || contains(kSoundExtensions, extension)) {
        error = foundation::Error(foundation::Error::Code::invalidArgument, "no thumbnail for " + url.path());
        return nullptr;
    }
    if (contains(kMovieExtensions, extension)) {
        try {
            auto frame = graphics::decodeVideoThumbnail(url.path(), request.maxPixelSize());
            return foundation::make<ThumbnailRepresentation>(RepresentationType::thumbnail,
                                                             graphics::Image(std::move(frame)));
        } catch (const graphics::ImageError& failure) {
            // The grid shows the movie's icon instead; why it has no picture is worth knowing.
            foundation::Log::warning(std::string("No thumbnail of a movie: ") + failure.what());
            error = foundation::Error(foundation::Error::Code::corruptData, failure.what());
            return nullptr;
        }
    }
    try {
        // The file is read a block at a time as the decoder asks and shrunk as it comes, so a thumbnail
        // costs its own pixels and the decoder's working memory, never the file.
        std::error_code error;
        if (std::filesystem::file_size(url.path(), error) > kMaxFileSize && !error)
            throw graphics::ImageError(graphics::ImageError::Code::tooLarge, url.path());
        graphics::DecodeOptions options;
        options.maxPixelSize = request.maxPixelSize();
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        auto bitmap = graphics::decodeImageFile(url.path(), options);
        return foundation::make<ThumbnailRepresentation>(
            RepresentationType::thumbnail,
            graphics::Image(std::move(bitmap).oriented(graphics::readExifOfFile(url.path()).orientation)));
    } catch (const graphics::ImageError& failure) {
        error = foundation::Error(foundation::Error::Code::corruptData, url.path() + ": " + failure.what());
        return nullptr;
    }
}

// The platform's icon is the file's kind drawn on a square: a photo sign for pictures, a document
// otherwise.
Ref<ThumbnailRepresentation> iconOf(const ThumbnailGenerationRequest& request,
                                    std::optional<foundation::Error>& error) {
    const auto& url = request.fileURL();
    if (!url.fileExists()) {
        error = foundation::Error(foundation::Error::Code::fileNotFound, url.path());
        return nullptr;
    }
    int side = std::min(request.maxPixelSize(), 1024);
    auto extension = lowerExtension(url);
    bool picture = graphics::isRawFileName(url.path()) || extension == "jpg" || extension == "jpeg" ||
                   extension == "png" || extension == "tif" || extension == "tiff" || extension == "heic";
    auto symbol = graphics::Image::systemSymbol(url.isDirectory() ? "folder"
                                                : picture         ? "photo"
                                                                  : "doc",
                                                side * 0.8);
    if (!symbol) {
        error = foundation::Error(foundation::Error::Code::invalidArgument, "no icon");
        return nullptr;
    }
    auto drawn = symbol->rasterized(1, graphics::Color::grayColor());
    graphics::Bitmap square(side, side);
    int left = (side - drawn.width) / 2, top = (side - drawn.height) / 2;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (left + x >= 0 && left + x < side && top + y >= 0 && top + y < side)
                square.setRGBA(left + x, top + y, drawn.rgba(x, y));
    return foundation::make<ThumbnailRepresentation>(RepresentationType::icon,
                                                     graphics::Image(std::move(square)));
}

} // namespace

Ref<ThumbnailGenerator> ThumbnailGenerator::sharedGenerator() {
    static auto* shared = new Ref<ThumbnailGenerator>(foundation::make<ThumbnailGenerator>());
    return *shared;
}

Ref<ThumbnailRepresentation> ThumbnailGenerator::makeRepresentation(const ThumbnailGenerationRequest& request,
                                                                    std::optional<foundation::Error>& error) {
    auto types = request.representationTypes();
    if (types & (representationTypes::thumbnail | representationTypes::lowQualityThumbnail)) {
        if (auto thumbnail = thumbnailOf(request, error)) {
            error.reset();
            return thumbnail;
        }
    }
    if (types & representationTypes::icon) {
        if (auto icon = iconOf(request, error)) {
            error.reset();
            return icon;
        }
    }
    if (!error)
        error =
            foundation::Error(foundation::Error::Code::invalidArgument, "no representation type asked for");
    return nullptr;
}

void ThumbnailGenerator::generateRepresentations(const Ref<ThumbnailGenerationRequest>& request,
                                                 UpdateHandler updateHandler) {
    if (!request || !updateHandler) return;
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([request, handler = std::move(updateHandler)] {
            std::optional<foundation::Error> error;
            Ref<ThumbnailRepresentation> representation;
            if (request->isCancelled())
                error = foundation::Error(foundation::Error::Code::cancelled, request->fileURL().path());
            else
                representation = makeRepresentation(*request, error);
            auto type = representation ? representation->type() : RepresentationType::thumbnail;
            handler(representation, type, error);
        });
}

void ThumbnailGenerator::cancelRequest(const Ref<ThumbnailGenerationRequest>& request) {
    if (request) request->m_cancelled = true;
}

} // namespace quicklook
