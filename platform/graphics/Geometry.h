#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>

namespace graphics {

struct Rect;

// Coordinates are in points, as doubles. A rectangle's origin is its minimum corner whichever way the
// y axis points; the context decides whether y grows upward (the default) or downward (flipped).

struct Point {
    double x{0};
    double y{0};

    Point offsetBy(double dx, double dy) const { return {x + dx, y + dy}; }
    double distance(Point other) const;
    bool operator==(const Point&) const = default;
    static Point zero() { return {}; }
};

struct Size {
    double width{0};
    double height{0};

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Each component rounded up to a whole point.
    Size ceiled() const;
    double maxDimension() const { return width > height ? width : height; }
    // The largest rectangle of this size's proportions inside `bounds`, centred in it; an empty size
    // gives an empty rectangle at the centre.
    Rect fitting(const Rect& bounds) const;
    // The smallest rectangle of this size's proportions that covers `bounds`, centred on it.
    Rect filling(const Rect& bounds) const;
    // This size scaled down (never up) to fit `limit`, keeping its proportions.
    Size fittedWithin(Size limit) const;
    static Size square(double side) { return {side, side}; }
    bool operator==(const Size&) const = default;
    static Size zero() { return {}; }
};

struct EdgeInsets {
    double top{0};
    double left{0};
    double bottom{0};
    double right{0};

    static EdgeInsets all(double inset) { return {inset, inset, inset, inset}; }
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    static Rect atOrigin(Size size) { return {{}, size}; }
    static Rect square(double side) { return {0, 0, side, side}; }
    // The rectangle with the two points as opposite corners.
    static Rect spanning(Point a, Point b);
    // The result of intersecting rectangles that do not meet.
    static Rect null();

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    Point center() const { return {midX(), midY()}; }

    bool isNull() const;
    // Null, or zero (or negative) width or height.
    bool isEmpty() const;
    bool contains(Point point) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;

    // Width and height made non-negative, keeping the covered area.
    Rect standardized() const;
    // Every edge moved inward by dx (left, right) and dy (top, bottom); negative values grow.
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets, bool flipped = false) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    Rect intersection(const Rect& other) const;
    // The smallest rectangle with whole-number edges that contains this one.
    Rect integral() const;
    // This rectangle's size placed at the centre of `container`.
    Rect centered(const Rect& container) const;
    Rect withOrigin(Point newOrigin) const { return {newOrigin, size}; }
    Rect withSize(Size newSize) const { return {origin, newSize}; }

    bool operator==(const Rect&) const = default;
    static Rect zero() { return {}; }
};

void to_json(nlohmann::json& json, const Point& point);
void from_json(const nlohmann::json& json, Point& point);
void to_json(nlohmann::json& json, const Size& size);
void from_json(const nlohmann::json& json, Size& size);
void to_json(nlohmann::json& json, const Rect& rect);
void from_json(const nlohmann::json& json, Rect& rect);
void to_json(nlohmann::json& json, const EdgeInsets& insets);
void from_json(const nlohmann::json& json, EdgeInsets& insets);

std::size_t hashValue(const Point& point);
std::size_t hashValue(const Size& size);
std::size_t hashValue(const Rect& rect);

} // namespace graphics

template <> struct std::hash<graphics::Point> {
    std::size_t operator()(const graphics::Point& value) const { return graphics::hashValue(value); }
};
template <> struct std::hash<graphics::Size> {
    std::size_t operator()(const graphics::Size& value) const { return graphics::hashValue(value); }
};
template <> struct std::hash<graphics::Rect> {
    std::size_t operator()(const graphics::Rect& value) const { return graphics::hashValue(value); }
};
