/*
 * Chooses which place names a map frame shows and where each goes. placeLabels walks the atlas's
 * places in their given order, measures each name through a shared cache, and tries positions
 * around its dot against the LabelSpace. Each name placed is reserved there, so earlier places win
 * the room and whatever the caller reserved beforehand is avoided.
 */
#include <mapkit/ui/MapLabels_p.h>

#include <mapkit/ui/MapProjection_p.h>

#include <graphics/Font.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace mapkit {

namespace {

// The room each name keeps around it, and the dot that marks its place.
constexpr double namePadding = 3;
constexpr double dotRadius = 2.5;
constexpr double dotGap = 3;
// One name for so many square points of map at most, and so many places tried for a frame.
constexpr double areaPerName = 12'500;
constexpr std::size_t maximumPlacesTried = 400;
// Past this many kept sizes the cache starts again rather than grow with every place ever shown.
constexpr std::size_t maximumMeasuredSizes = 20'000;

struct NameStyle {
    double size;
    graphics::FontWeight weight;
};

NameStyle nameStyle(long long population) {
    if (population >= 5'000'000) return {12, graphics::FontWeight::semibold};
    if (population >= 1'000'000) return {11, graphics::FontWeight::medium};
    if (population >= 100'000) return {10.5, graphics::FontWeight::regular};
    return {10, graphics::FontWeight::regular};
}

// Strict comparisons, so boxes that only share an edge don't overlap.
bool overlaps(const graphics::Rect& a, const graphics::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

bool LabelSpace::isFree(const graphics::Rect& box) const {
    if (box.minX() < m_bounds.minX() || box.maxX() > m_bounds.maxX() || box.minY() < m_bounds.minY() ||
        box.maxY() > m_bounds.maxY())
        return false;
    return std::none_of(m_taken.begin(), m_taken.end(),
                        [&box](const graphics::Rect& taken) { return overlaps(box, taken); });
}

bool LabelSpace::claim(const graphics::Rect& box) {
    if (!isFree(box)) return false;
    m_taken.push_back(box);
    return true;
}

graphics::Size measuredSize(const graphics::AttributedString& text) {
    static auto* sizes = new std::unordered_map<std::string, graphics::Size>;
    std::string key = text.string();
    // The key takes the font at the first character only, so a text is expected to use one font
    // throughout. Colour is left out of it: texts that differ only in colour share an entry.
    if (auto font = text.attributes(0).font) {
        key += '\x1f';
        key += std::to_string(font->pointSize);
        key += '/';
        key += std::to_string(static_cast<int>(font->weight));
    }
    if (auto found = sizes->find(key); found != sizes->end()) return found->second;
    if (sizes->size() >= maximumMeasuredSizes) sizes->clear();
    graphics::Size size = text.size();
    sizes->emplace(std::move(key), size);
    return size;
}

std::vector<PlaceLabel> placeLabels(const WorldAtlas& atlas, const MapProjection& projection,
                                    LabelSpace& space, const graphics::Color& ink) {
    std::vector<PlaceLabel> labels;
    if (projection.isEmpty()) return labels;
    const auto& bounds = projection.bounds();
    // Rounded down: an 800 by 600 view gives 480,000 / 12,500 = 38.4, so at most 38 names, and a
    // view smaller than 12,500 square points gets none.
    auto wanted = static_cast<std::size_t>(bounds.width() * bounds.height() / areaPerName);
    double minX = projection.minX(), maxX = projection.maxX();
    double minY = projection.minY(), maxY = projection.maxY();
    std::size_t tried = 0;
    for (const auto& place : atlas.places()) {
        if (labels.size() >= wanted || tried >= maximumPlacesTried) break;
        if (place.at.y < minY || place.at.y > maxY) continue;
        // The westernmost copy of the square that shows the place, if any does.
        double firstX = place.at.x + std::ceil(minX - place.at.x);
        // With minX 1.5 and a place at 0.25, firstX is 0.25 + ceil(1.25) = 2.25; if maxX is 2, no
        // copy is in view.
        if (firstX > maxX) continue;
        // Counted only for places in view, so those skipped above don't use up the limit, while
        // names that find no room do.
        ++tried;
        auto style = nameStyle(place.population);
        graphics::TextAttributes attributes;
        attributes.font = graphics::Font::systemFont(style.size, style.weight);
        attributes.foregroundColor = ink;
        graphics::AttributedString text(atlas.name(place), attributes);
        graphics::Size size = measuredSize(text);
        // A world wider than the view shows some places twice: the name goes on the first that has room.
        bool placed = false;
        for (double x = firstX; x <= maxX && !placed; x += 1) {
            graphics::Point at = projection.point(x, place.at.y);
            graphics::Rect dot{at.x - dotRadius, at.y - dotRadius, 2 * dotRadius, 2 * dotRadius};
            // A covered dot rules out this copy only; the next one, a whole unit east, is still
            // tried.
            if (!space.isFree(dot)) continue;
            const graphics::Point origins[] = {
                {dot.maxX() + dotGap, at.y - size.height / 2},
                {dot.minX() - dotGap - size.width, at.y - size.height / 2},
                {at.x - size.width / 2, dot.maxY() + 1},
                {at.x - size.width / 2, dot.minY() - 1 - size.height},
            };
            for (const auto& origin : origins) {
                graphics::Rect box(origin, size);
                // The padded box is both tested and reserved, so two names end up at least twice
                // the padding, 6 points, apart.
                if (!space.isFree(box.insetBy(-namePadding, -namePadding))) continue;
                space.reserve(box.insetBy(-namePadding, -namePadding));
                // Reserved only after a name has fitted. Above and below, the name sits 1 point
                // from the dot and its padding of 3 reaches over it, so a dot reserved earlier
                // would block both of those positions.
                space.reserve(dot);
                labels.push_back({text, box, dot});
                placed = true;
                break;
            }
        }
    }
    return labels;
}

} // namespace mapkit
