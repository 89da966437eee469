/*
 * Does the arithmetic of points, sizes and rectangles, and gives them a JSON form and hashes. A
 * rectangle may have a negative width or height; the min and max accessors read the area it
 * covers, and most operations build on them or on standardized. A null rectangle, marked by an
 * infinite origin, means no area at all: insets and intersections return it when nothing is left,
 * and several operations test for it first to keep infinity out of their sums.
 */
#include "graphics/Geometry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace graphics {

namespace {

// The seed is shifted into each step, so the order of the values counts and swapped coordinates
// normally hash differently.
std::size_t combine(std::size_t seed, double value) {
    return seed ^ (std::hash<double>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

double Point::distance(Point other) const {
    return std::hypot(x - other.x, y - other.y);
}

Size Size::ceiled() const {
    return {std::ceil(width), std::ceil(height)};
}

Rect Size::fitting(const Rect& bounds) const {
    Rect area = bounds.standardized();
    if (isEmpty() || area.isEmpty()) return {area.midX(), area.midY(), 0, 0};
    // The smaller ratio keeps both sides inside: 400 by 300 in 200 by 200 takes 0.5 and becomes
    // 200 by 150, with 25 free above and below.
    double scale = std::min(area.width() / width, area.height() / height);
    Size fitted{width * scale, height * scale};
    return Rect::atOrigin(fitted).centered(area);
}

Rect Size::filling(const Rect& bounds) const {
    Rect area = bounds.standardized();
    if (isEmpty() || area.isEmpty()) return {area.midX(), area.midY(), 0, 0};
    // The larger ratio covers the whole area, so the result can stick out of it: 400 by 300 over
    // 200 by 200 becomes about 267 by 200.
    double scale = std::max(area.width() / width, area.height() / height);
    Size filled{width * scale, height * scale};
    return Rect::atOrigin(filled).centered(area);
}

Size Size::fittedWithin(Size limit) const {
    if (isEmpty() || limit.isEmpty()) return {};
    // The 1.0 caps the scale, so a small size is never enlarged: 100 by 50 within 400 by 400 stays
    // as it is.
    double scale = std::min({limit.width / width, limit.height / height, 1.0});
    return {width * scale, height * scale};
}

Rect Rect::spanning(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

Rect Rect::null() {
    double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
}

bool Rect::isNull() const {
    // One infinite coordinate of either sign is enough, so a rectangle meant to be unbounded
    // cannot be expressed by an infinite origin.
    return std::isinf(origin.x) || std::isinf(origin.y);
}

double Rect::minX() const {
    // With origin 10 and width -4 this gives 6, and maxX gives 10.
    return std::min(origin.x, origin.x + size.width);
}
double Rect::maxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double Rect::midX() const {
    return origin.x + size.width / 2;
}
double Rect::minY() const {
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxY() const {
    return std::max(origin.y, origin.y + size.height);
}
double Rect::midY() const {
    return origin.y + size.height / 2;
}

bool Rect::isEmpty() const {
    // A negative size is not empty, because it still covers an area.
    return isNull() || size.width == 0 || size.height == 0 || std::isnan(size.width) ||
           std::isnan(size.height);
}

bool Rect::contains(Point point) const {
    if (isEmpty()) return false;
    // The low edges belong to the rectangle and the high ones do not, so a point on the border of
    // two adjoining rectangles lies in just one of them.
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    // Here shared edges are allowed on all sides, so a rectangle that is not empty contains
    // itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    // Rectangles that merely touch meet in a strip of zero width or height, which is empty and so
    // does not count.
    return !intersection(other).isEmpty();
}

Rect Rect::standardized() const {
    if (isNull()) return *this;
    return {minX(), minY(), std::fabs(size.width), std::fabs(size.height)};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Exactly zero is kept: a width of 10 inset by 5 leaves an empty rectangle with a position,
    // inset by 6 a null one. Negative insets enlarge.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::insetBy(const EdgeInsets& insets, bool flipped) const {
    if (isNull()) return *this;
    Rect r = standardized();
    // The inset at the smallest y is the top one when flipped and the bottom one otherwise.
    double low = flipped ? insets.top : insets.bottom;
    r.origin.x += insets.left;
    r.origin.y += low;
    r.size.width -= insets.left + insets.right;
    r.size.height -= insets.top + insets.bottom;
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::unionWith(const Rect& other) const {
    // Null adds nothing to a union, but a rectangle that is merely empty still stretches the
    // result to its position.
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    Rect r = standardized();
    // Rounding outward could give a zero-width rectangle at 1.5 a width of 1, so empty input ends
    // here as null. Otherwise 1.2 to 3.7 becomes 1 to 4.
    if (r.isEmpty()) return null();
    double x0 = std::floor(r.minX());
    double y0 = std::floor(r.minY());
    double x1 = std::ceil(r.maxX());
    double y1 = std::ceil(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Only the size of this rectangle counts; its origin is ignored.
Rect Rect::centered(const Rect& container) const {
    Rect c = container.standardized();
    return {c.midX() - std::fabs(size.width) / 2, c.midY() - std::fabs(size.height) / 2,
            std::fabs(size.width), std::fabs(size.height)};
}

void to_json(nlohmann::json& json, const Point& point) {
    json = {{"x", point.x}, {"y", point.y}};
}

void from_json(const nlohmann::json& json, Point& point) {
    // A missing key or a value that is no number throws before the assignment, so the target keeps
    // its old value.
    point = {json.at("x").get<double>(), json.at("y").get<double>()};
}

void to_json(nlohmann::json& json, const Size& size) {
    json = {{"width", size.width}, {"height", size.height}};
}

void from_json(const nlohmann::json& json, Size& size) {
    size = {json.at("width").get<double>(), json.at("height").get<double>()};
}

void to_json(nlohmann::json& json, const Rect& rect) {
    json = {{"origin", rect.origin}, {"size", rect.size}};
}

void from_json(const nlohmann::json& json, Rect& rect) {
    rect = {json.at("origin").get<Point>(), json.at("size").get<Size>()};
}

void to_json(nlohmann::json& json, const EdgeInsets& insets) {
    json = {{"top", insets.top}, {"left", insets.left}, {"bottom", insets.bottom}, {"right", insets.right}};
}

void from_json(const nlohmann::json& json, EdgeInsets& insets) {
    insets = {json.at("top").get<double>(), json.at("left").get<double>(), json.at("bottom").get<double>(),
              json.at("right").get<double>()};
}

std::size_t hashValue(const Point& point) {
    return combine(combine(0, point.x), point.y);
}

std::size_t hashValue(const Size& size) {
    // Starting from 1 instead of 0 sets a size apart from a point with the same numbers.
    return combine(combine(1, size.width), size.height);
}

std::size_t hashValue(const Rect& rect) {
    return combine(combine(hashValue(rect.origin), rect.size.width), rect.size.height);
}

} // namespace graphics
