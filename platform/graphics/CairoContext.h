#pragma once

#include "graphics/Bitmap.h"
#include "graphics/GraphicsContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _cairo_surface;

namespace graphics {

// Draws for real into an image surface, `scale` pixels a point, so that a window can be looked at as a
// PNG file. The base space is the surface in points, origin at the bottom left (y up) unless made
// with Origin::topLeft.
class CairoContext : public GraphicsContext {
public:
    enum class Origin { bottomLeft, topLeft };

    // A transparent surface; throws ImageError(tooLarge) for absurd sizes.
    static std::unique_ptr<CairoContext> createImageSurface(double width, double height, double scale = 1,
                                                            Origin origin = Origin::bottomLeft);
    // Draws into an image surface of the caller's (ARGB32, as many pixels as the size at the scale takes),
    // which it holds a reference to; a display's own, say, that reaches the screen without a copy.
    static std::unique_ptr<CairoContext> forImageSurface(_cairo_surface* surface, double width, double height,
                                                         double scale, Origin origin = Origin::bottomLeft);
    ~CairoContext() override;

    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Fills the whole surface, ignoring clip and transform.
    void clear(const Color& color);
    Bitmap bitmap() const;
    std::vector<std::uint8_t> pngData() const;
    void writePNG(const std::string& path) const;
    // The image surface drawn into (a cairo_surface_t, owned by this context), for the display backend,
    // which keeps a window's pixels in one and shows them on the screen.
    _cairo_surface* cairoSurface() const;

protected:
    void didSaveGState() override;
    void didRestoreGState() override;
    void performClip(const Path& path) override;
    void performFill(const Path& path) override;
    void performStroke(const Path& path, double lineWidth) override;
    void performDrawImage(const Image& image, const Rect& rect, double opacity,
                          const std::optional<Color>& tint) override;
    void performDrawString(const AttributedString& string, const Rect& rect, DrawingOptions options) override;

private:
    struct Impl;
    static std::unique_ptr<CairoContext> onSurface(_cairo_surface* surface, double width, double height,
                                                   double scale, Origin origin);
    CairoContext(std::unique_ptr<Impl> impl, bool flipped);

    std::unique_ptr<Impl> m_impl;
};

} // namespace graphics
