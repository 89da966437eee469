#pragma once

#include <quicklook/ThumbnailGenerationRequest.h>

#include <foundation/Error.h>

#include <functional>
#include <optional>

namespace quicklook {

// Makes thumbnails and icons of files, over the graphics codecs. A thumbnail is the file's picture,
// decoded at a reduced scale, fitted into the request's box and turned by its EXIF orientation, as
// the platform's generator shows it; a movie's is a frame near its start, turned by its display
// matrix. Camera raw files and sounds get no thumbnail here (their own renderers serve raw files),
// only an icon; a movie whose frame cannot be decoded gets its icon, and the reason goes to the log.
//
// Each request is answered once, on a worker thread: with the best representation among those asked
// for, or with an error when none can be made (also when the request was cancelled first).
class ThumbnailGenerator : public foundation::Object {
    VL_OBJECT(ThumbnailGenerator, foundation::Object)
public:
    using UpdateHandler =
        std::function<void(const Ref<ThumbnailRepresentation>& representation, RepresentationType type,
                           const std::optional<foundation::Error>& error)>;

    static Ref<ThumbnailGenerator> sharedGenerator();

    void generateRepresentations(const Ref<ThumbnailGenerationRequest>& request, UpdateHandler updateHandler);
    // A request not started yet is answered with a cancelled error instead.
    void cancelRequest(const Ref<ThumbnailGenerationRequest>& request);

    // What generateRepresentations() runs, on the calling thread.
    static Ref<ThumbnailRepresentation> makeRepresentation(const ThumbnailGenerationRequest& request,
                                                           std::optional<foundation::Error>& error);

protected:
    ThumbnailGenerator() = default;
};

} // namespace quicklook
