#pragma once

// Private to the map view: where its texts go. Not a public header.

#include <mapkit/WorldAtlas.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Geometry.h>

#include <vector>

namespace mapkit {

class MapProjection;

// The parts of a map already taken: ornaments, pins and their titles, and each label placed so far. A
// label goes only where it overlaps none of them and lies wholly inside the bounds.
class LabelSpace {
public:
    explicit LabelSpace(const graphics::Rect& bounds) : m_bounds(bounds) {}

    void reserve(const graphics::Rect& box) { m_taken.push_back(box); }
    // Takes the box when it is free.
    bool claim(const graphics::Rect& box);
    bool isFree(const graphics::Rect& box) const;
    const graphics::Rect& bounds() const { return m_bounds; }

private:
    graphics::Rect m_bounds;
    std::vector<graphics::Rect> m_taken;
};

// Measuring text is dear and a map shows the same names frame after frame, so sizes are kept, per text
// and font, for the life of the program (main thread only).
graphics::Size measuredSize(const graphics::AttributedString& text);

struct PlaceLabel {
    graphics::AttributedString text;
    graphics::Rect box;
    // The place itself.
    graphics::Rect dot;
};

// The names of the places in view, the most populous first, each in a size that follows its population
// and beside its dot on whichever side is free (right, left, above, below); a place with no free side
// is left out, dot and all. Past a number of names that the area allows, or of places tried, the rest
// are left out too, so that a world map stays readable and quick.
std::vector<PlaceLabel> placeLabels(const WorldAtlas& atlas, const MapProjection& projection,
                                    LabelSpace& space, const graphics::Color& ink);

} // namespace mapkit
