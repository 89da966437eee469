/*
 * Draws the picture of a place on the map and hands it out as pixels or as an image. Both forms
 * come from drawDirectionImage: cgImage runs it on a fresh Cairo surface and nsImage wraps the
 * resulting bitmap. A drawing failure travels through both as an empty optional.
 */
#include <VelloranForPhotos/maps/DirectionMapAnnotation.h>

#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>
#include <graphics/ImageError.h>
#include <graphics/Path.h>

#include <quillet/ui/DrawingHelpers.h>

#include <cmath>

namespace velloran {

void DirectionMapAnnotation::drawDirectionImage(graphics::GraphicsContext& context) const {
    const double size = imageSide;
    const graphics::Point centre{size / 2, size / 2};
    if (m_direction) {
        // Degrees counter-clockwise from the x axis, so that 0 points up and 90 to the right.
        double axis = 90 - *m_direction;
        // 0.4 of a side of 320 gives a radius of 128, which leaves 32 free on each side of the
        // circle.
        double radius = coneRadiusFraction * size;
        graphics::Path cone;
        cone.moveTo(centre);
        // For direction 90 the axis is 0 and the arc runs from -18 to 18; for direction 0 it runs
        // from 72 to 108.
        cone.appendArc(centre, radius, axis - coneHalfAngle, axis + coneHalfAngle, false);
        cone.lineTo(centre);
        cone.setWindingRule(graphics::WindingRule::nonZero);
        graphics::Path ray;
        ray.moveTo(centre);
        // An arc with equal start and end angles adds only its end point, which makes the path a
        // straight line.
        ray.appendArc(centre, radius, axis, axis, false);
        ray.lineTo(centre);

        quillet::fill(context, cone, graphics::Color::calibratedWhite(0.7, 0.3));
        quillet::stroke(context, ray, graphics::Color::calibratedWhite(0.3, 0.6), 1);
        quillet::stroke(context, cone, graphics::Color::systemRedColor(), 2);
    }
    if (m_location) {
        // Drawn last to lie over the cone's tip. Radius 7 in white under radius 5 in red leaves a
        // ring 2 wide.
        context.setFillColor(graphics::Color::whiteColor());
        context.fillEllipse({centre.x - 7, centre.y - 7, 14, 14});
        context.setFillColor(graphics::Color::systemRedColor());
        context.fillEllipse({centre.x - 5, centre.y - 5, 10, 10});
    }
}

std::optional<graphics::Bitmap> DirectionMapAnnotation::cgImage() const {
    try {
        auto context = graphics::CairoContext::createImageSurface(imageSide, imageSide);
        drawDirectionImage(*context);
        return context->bitmap();
    } catch (const graphics::ImageError&) {
        return std::nullopt;
    }
}

std::optional<graphics::Image> DirectionMapAnnotation::nsImage() const {
    auto pixels = cgImage();
    if (!pixels) return std::nullopt;
    return graphics::Image(std::move(*pixels));
}

} // namespace velloran
