/*
 * Turns one file into something to show by asking a list of sources in turn and keeping the first
 * answer. The media type found from the path and the form wanted, thumbnail or preview, decide
 * which sources are asked and in what order. Quick Look pictures and raw previews arrive turned as
 * shown, so they are turned back to the stored orientation before they leave; the caller applies
 * the orientation once, through Content::oriented(). Calls block and must come from a background
 * thread, because Quick Look's answer is signalled through the main queue.
 */
#include <VelloranForPhotos/files/FileThumbnailer.h>

#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/MediaType.h>
#include <ledgerine/model/TagEditor.h>

#include <negatype/LibRawUtility.h>

#include <quicklook/ThumbnailGenerator.h>
#include <quicklook/ThumbnailRepresentation.h>

#include <quillet/ui/ImageThumbailer.h>

#include <avkit/Player.h>

#include <foundation/Dispatch.h>
#include <foundation/Fatal.h>
#include <foundation/Object.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace velloran {

using foundation::Ref;
using graphics::Image;
using graphics::Size;

namespace {

// With undo set this goes from the picture as shown back to the stored pixels, otherwise the other
// way. A picture without a bitmap, or a turn that yields nothing, gives none, so the caller can
// fall back.
std::optional<Image> turned(const Image& picture, int orientation, bool undo) {
    const auto* bitmap = picture.bitmap();
    if (!bitmap || bitmap->isEmpty()) return std::nullopt;
    auto result = undo ? bitmap->unoriented(orientation) : bitmap->oriented(orientation);
    if (result.isEmpty()) return std::nullopt;
    return Image(std::move(result));
}

std::optional<Image> fittedPicture(const Image& picture, int maxPixelSize) {
    const auto* bitmap = picture.bitmap();
    if (!bitmap || bitmap->isEmpty()) return std::nullopt;
    // Small pictures are never enlarged. With a limit of 4096, a 3000 by 2000 picture is returned
    // as it is, while a 6000 by 4000 one goes on to be fitted.
    if (std::max(bitmap->width, bitmap->height) <= maxPixelSize) return picture;
    auto result = bitmap->fitted(maxPixelSize);
    if (result.isEmpty()) return std::nullopt;
    return Image(std::move(result));
}

// The generator answers on its own thread and the answer is handed on through the main queue, as the
// platform's does; the wait is bounded so that a generator that never answers costs one source, not
// the thread.
std::optional<Image> quickLookPicture(const foundation::URL& url, Size box,
                                      FileThumbnailer::QuickLookKind kind) {
    using quicklook::ThumbnailGenerationRequest;
    auto types = kind == FileThumbnailer::QuickLookKind::thumbnail ? quicklook::representationTypes::thumbnail
                                                                   : quicklook::representationTypes::icon;
    // The box is in points and the scale is 2, so a box of 400 asks for up to 800 pixels a side.
    auto request = foundation::make<ThumbnailGenerationRequest>(url, box, 2.0, types);
    struct Answer {
        foundation::DispatchSemaphore done;
        std::mutex mutex;
        std::optional<Image> picture;
    };
    // Shared between this call, the completion handler and the block on the main queue. After a
    // timeout this function returns while a late answer may still arrive, and that answer then
    // needs a live object to write to.
    auto answer = std::make_shared<Answer>();
    auto generator = quicklook::ThumbnailGenerator::sharedGenerator();
    generator->generateRepresentations(
        request, [answer](const Ref<quicklook::ThumbnailRepresentation>& representation,
                          quicklook::RepresentationType, const std::optional<foundation::Error>&) {
            {
                std::lock_guard lock(answer->mutex);
                // An answer without a usable image leaves the picture unset but is still signalled
                // below, so a failure ends the wait early instead of using up the time limit.
                if (representation && !representation->cgImage().isEmpty())
                    answer->picture = representation->cgImage();
            }
            foundation::DispatchQueue::main()->async([answer] { answer->done.signal(); });
        });
    // On a timeout the request is cancelled and this source counts as having nothing, which lets
    // generate() move on to the next one.
    if (!answer->done.wait(FileThumbnailer::kAnswerTimeLimit)) {
        generator->cancelRequest(request);
        return std::nullopt;
    }
    // The lock is needed because the handler writes the picture on the generator's thread.
    std::lock_guard lock(answer->mutex);
    return answer->picture;
}

} // namespace

FileThumbnailer::Content FileThumbnailer::Content::oriented(int orientation) const {
    // Orientation 1 (and anything outside 1...8) shows the stored pixels: the picture itself.
    if (m_kind != Kind::image || orientation < 2 || orientation > 8) return *this;
    // A turn that fails gives back the unturned content, so the caller still has something to
    // show.
    auto picture = turned(m_picture, orientation, false);
    return picture ? Content::image(std::move(*picture)) : *this;
}

FileThumbnailer::Sources FileThumbnailer::Sources::standard() {
    Sources sources;
    sources.quickLook = quickLookPicture;
    sources.imageThumbnailer = [](const foundation::URL& url, int maxPixelSize) {
        quillet::ImageThumbailer thumbnailer;
        // Keeps the pixels as stored, which is why generate() does not turn this source's pictures
        // back as it does the others.
        thumbnailer.appliesOrientation = false;
        thumbnailer.maxPixelSize = maxPixelSize;
        thumbnailer.allowsReducedDecoding = true;
        return thumbnailer.thumbnail(url);
    };
    sources.rawPreview = [](const foundation::URL& url, int maxPixelSize) {
        return negatype::LibRawUtility::renderPreviewImageFromFileURL(url, maxPixelSize);
    };
    sources.player = [](const foundation::URL& url) { return foundation::make<avkit::Player>(url); };
    return sources;
}

FileThumbnailer::FileThumbnailer(Ref<MetadataFile> file, Sources sources)
    : m_file(std::move(file)), m_sources(std::move(sources)) {}

std::optional<FileThumbnailer::Content> FileThumbnailer::generateThumbnail() const {
    return generate(Form::thumbnail);
}

std::optional<FileThumbnailer::Content> FileThumbnailer::generatePreview() const {
    return generate(Form::preview);
}

// Builds the sources as closures and runs them lazily: a later one costs nothing once an earlier
// one has answered. They capture locals by reference, which holds because the chain is used up
// before this function returns.
std::optional<FileThumbnailer::Content> FileThumbnailer::generate(Form form) const {
    // Each source's answer comes through the main queue: waiting for it there would never end.
    if (foundation::RunLoop::isMainThread()) foundation::fatal("FileThumbnailer called on the main thread");

    const auto url = m_file->url();
    const auto type = ledgerine::MediaType::type(url.path());
    // A path with no known media type gets nothing at all, not even an icon.
    if (!type) return std::nullopt;

    const bool small = form == Form::thumbnail;
    const double box = small ? 400 : 10000;
    const double iconBox = small ? 400 : 1000;
    // The limit in pixels for decoded files and raw previews: min(400, 4096) = 400 for a
    // thumbnail, min(10000, 4096) = 4096 for a preview.
    const int limit = std::min(static_cast<int>(box), kMaxPixelSize);

    // Read only once there is a picture to turn back, so a chain of player and icon never asks the
    // editor.
    auto storedOrientation = [&] { return m_file->editor()->originalOrientationValue(); };
    auto quickLookThumbnail = [&]() -> std::optional<Content> {
        auto picture = m_sources.quickLook(url, Size{box, box}, QuickLookKind::thumbnail);
        if (!picture) return std::nullopt;
        // Without this step Content::oriented() would turn the picture a second time.
        auto stored = turned(*picture, storedOrientation(), true);
        return stored ? std::optional(Content::image(std::move(*stored))) : std::nullopt;
    };
    auto imageThumbnail = [&]() -> std::optional<Content> {
        auto picture = m_sources.imageThumbnailer(url, limit);
        return picture ? std::optional(Content::image(std::move(*picture))) : std::nullopt;
    };
    auto rawPreview = [&]() -> std::optional<Content> {
        auto picture = m_sources.rawPreview(url, limit);
        if (!picture) return std::nullopt;
        // The preview may be larger than asked for. Fitting comes before turning so that fewer
        // pixels are turned; a quarter turn swaps the sides but leaves the larger one within the
        // limit.
        picture = fittedPicture(*picture, limit);
        if (!picture) return std::nullopt;
        auto stored = turned(*picture, storedOrientation(), true);
        return stored ? std::optional(Content::image(std::move(*stored))) : std::nullopt;
    };
    auto player = [&]() -> std::optional<Content> {
        auto made = m_sources.player(url);
        return made ? std::optional(Content::video(std::move(made))) : std::nullopt;
    };
    auto icon = [&]() -> std::optional<Content> {
        auto picture = m_sources.quickLook(url, Size{iconBox, iconBox}, QuickLookKind::icon);
        // Icons are not turned back, since Content::oriented() leaves them alone too.
        return picture && !picture->isEmpty() ? std::optional(Content::icon(std::move(*picture)))
                                              : std::nullopt;
    };

    using Kind = ledgerine::MediaType::Kind;
    std::vector<std::function<std::optional<Content>()>> chain;
    switch (type->kind) {
    case Kind::sound:
        // The grid shows a sound file by its icon; the preview plays it and falls back to the icon
        // when no player can be made.
        if (small)
            chain = {icon};
        else
            chain = {player, icon};
        break;
    case Kind::stillImage:
    case Kind::rawImage:
        // A picture whose pixels cannot be read has its icon in the grid; the panel's preview says instead
        // that there is none.
        if (small)
            chain = {quickLookThumbnail, imageThumbnail, rawPreview, icon};
        else
            chain = {quickLookThumbnail, imageThumbnail, rawPreview};
        break;
    // The grid cell needs a still picture, so the player is tried only for the preview, ahead of
    // the still.
    case Kind::video:
        if (small)
            chain = {quickLookThumbnail, icon};
        else
            chain = {player, quickLookThumbnail, icon};
        break;
    case Kind::other:
        chain = {icon};
        break;
    }
    for (const auto& source : chain)
        if (auto content = source()) return content;
    return std::nullopt;
}

} // namespace velloran
