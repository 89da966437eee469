#include <quicklook/ThumbnailGenerator.h>

#include <quicklook/ThumbnailRepresentation.h>

#include <foundation/Dispatch.h>
#include <foundation/Log.h>

#include <graphics/ExifReader.h>
#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>
#include <graphics/ImageError.h>
#include <graphics/RawCodec.h>
#include <graphics/VideoDecoder.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace quicklook {

namespace {

// Files larger than this are no photo the codecs are meant for.
constexpr std::uintmax_t kMaxFileSize = 512ull << 20;

Ref<ThumbnailRepresentation> thumbnailOf(const ThumbnailGenerationRequest& request,
                                         std::optional<foundation::Error>& error) {
    const auto& url = request.fileURL();
    // A picture by its content, whatever its name; a camera raw file, most of which are TIFF inside,
    // would give its first directory's small preview or its raw samples, and the raw renderer answers
    // for it instead.
    const auto format = graphics::imageFileFormat(url.path());
    const auto kind = graphics::fileKindOf(url.path());
    if (graphics::isRawFileName(url.path()) ||
        (format == graphics::ImageFormat::unknown && kind != graphics::FileKind::movie &&
         kind != graphics::FileKind::picture)) {
        error = foundation::Error(foundation::Error::Code::invalidArgument, "no thumbnail for " + url.path());
        return nullptr;
    }
    if (format == graphics::ImageFormat::unknown && kind == graphics::FileKind::movie) {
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
        // costs its own pixels and the decoder's working memory, never the file. A picture the file
        // embeds comes first when it is large enough, and stands in when the main one cannot be decoded.
        std::error_code error;
        if (std::filesystem::file_size(url.path(), error) > kMaxFileSize && !error)
            throw graphics::ImageError(graphics::ImageError::Code::tooLarge, url.path());
        graphics::DecodeOptions options;
        options.maxPixelSize = request.maxPixelSize();
        options.maxMemoryBytes = graphics::kDecodeMemoryBudget;
        options.purpose = graphics::DecodePurpose::thumbnail;
        auto bitmap = graphics::decodeImageFile(url.path(), options);
        return foundation::make<ThumbnailRepresentation>(
            RepresentationType::thumbnail,
            graphics::Image(std::move(bitmap).oriented(graphics::readExifOfFile(url.path()).orientation)));
    } catch (const graphics::ImageError& failure) {
        error = foundation::Error(foundation::Error::Code::corruptData, url.path() + ": " + failure.what());
        return nullptr;
    }
}

// The platform's icon is the file's kind drawn on a square: a photo for pictures, a strip of film for
// movies, a sound wave for sounds, a page otherwise.
Ref<ThumbnailRepresentation> iconOf(const ThumbnailGenerationRequest& request,
                                    std::optional<foundation::Error>& error) {
    const auto& url = request.fileURL();
    if (!url.fileExists()) {
        error = foundation::Error(foundation::Error::Code::fileNotFound, url.path());
        return nullptr;
    }
    int side = std::min(request.maxPixelSize(), 1024);
    return foundation::make<ThumbnailRepresentation>(
        RepresentationType::icon,
        graphics::Image(graphics::fileIcon(graphics::fileKindOf(url.path()), side)));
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
