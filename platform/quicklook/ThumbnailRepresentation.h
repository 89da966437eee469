#pragma once

#include <quicklook/ThumbnailGenerationRequest.h>

#include <graphics/Image.h>

namespace quicklook {

// One answer to a request: a picture and the kind it is.
class ThumbnailRepresentation : public foundation::Object {
    VL_OBJECT(ThumbnailRepresentation, foundation::Object)
public:
    RepresentationType type() const { return m_type; }
    // One pixel a point, as the platform's image of a representation.
    const graphics::Image& cgImage() const { return m_image; }

protected:
    ThumbnailRepresentation(RepresentationType type, graphics::Image image)
        : m_type(type), m_image(std::move(image)) {}

private:
    RepresentationType m_type;
    graphics::Image m_image;
};

} // namespace quicklook
