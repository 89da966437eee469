#pragma once

#include "graphics/Geometry.h"

namespace graphics {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a{1};
    double b{0};
    double c{0};
    double d{1};
    double tx{0};
    double ty{0};

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform applied first, then `other`.
    AffineTransform concatenating(const AffineTransform& other) const;
    AffineTransform translatedBy(double dx, double dy) const;
    AffineTransform scaledBy(double sx, double sy) const;
    AffineTransform rotatedBy(double radians) const;
    // Identity when the transform cannot be inverted.
    AffineTransform inverted() const;
    double determinant() const { return a * d - b * c; }

    Point apply(Point point) const;
    Size apply(Size size) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& rect) const;

    bool operator==(const AffineTransform&) const = default;
};

} // namespace graphics
