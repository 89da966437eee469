#pragma once

#include <appkit/View.h>

#include <graphics/Image.h>

#include <optional>

namespace velloran {

// The still preview: the picture fitted into the view in its own proportions on black.
class PhotosImageView : public appkit::View {
    VL_OBJECT(PhotosImageView, appkit::View)
public:
    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image);

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    PhotosImageView() = default;
    explicit PhotosImageView(const graphics::Rect& frame) : appkit::View(frame) {}

private:
    std::optional<graphics::Image> m_image;
};

} // namespace velloran
