#pragma once

#include <photos/AdjustmentData.h>
#include <photos/AssetMediaType.h>
#include <photos/Forward.h>

#include <foundation/Date.h>
#include <foundation/Object.h>
#include <foundation/URL.h>

#include <graphics/Image.h>

#include <optional>
#include <string>

namespace photos {

// What the photo library hands an editing extension for one asset: the file to read (the full-size image
// of a photo), the audiovisual file of a video, a picture sized for display, and the adjustment data of
// an earlier edit. The host makes it; the extension only reads it.
class ContentEditingInput : public foundation::Object {
    VL_OBJECT(ContentEditingInput, foundation::Object)
public:
    struct Contents {
        AssetMediaType mediaType{AssetMediaType::unknown};
        std::string uniformTypeIdentifier;
        std::optional<foundation::URL> fullSizeImageURL;
        // EXIF orientation (1 to 8) of the full-size image.
        int fullSizeImageOrientation{1};
        std::optional<foundation::URL> audiovisualURL;
        std::optional<graphics::Image> displaySizeImage;
        std::optional<AdjustmentData> adjustmentData;
        std::optional<foundation::Date> creationDate;
    };

    AssetMediaType mediaType() const { return m_contents.mediaType; }
    const std::string& uniformTypeIdentifier() const { return m_contents.uniformTypeIdentifier; }
    // None for videos.
    const std::optional<foundation::URL>& fullSizeImageURL() const { return m_contents.fullSizeImageURL; }
    int fullSizeImageOrientation() const { return m_contents.fullSizeImageOrientation; }
    // The movie file behind a video's audiovisual asset; none for photos.
    const std::optional<foundation::URL>& audiovisualURL() const { return m_contents.audiovisualURL; }
    const std::optional<graphics::Image>& displaySizeImage() const { return m_contents.displaySizeImage; }
    const std::optional<AdjustmentData>& adjustmentData() const { return m_contents.adjustmentData; }
    const std::optional<foundation::Date>& creationDate() const { return m_contents.creationDate; }

protected:
    explicit ContentEditingInput(Contents contents) : m_contents(std::move(contents)) {}

private:
    Contents m_contents;
};

} // namespace photos
