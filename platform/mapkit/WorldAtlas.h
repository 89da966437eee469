#pragma once

#include <mapkit/Gazetteer.h>
#include <mapkit/Topology.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mapkit {

// The world as the map view draws it: land and country borders at Natural Earth's three scales, and the
// populated places of the gazetteer's list, all projected once onto the Web Mercator square (WebMercator.h)
// so that drawing only scales and clips. Each ring and line keeps the boxes of its pieces, so that a map that
// shows a city skips the rest of a continent's coast without looking at its points.
//
// The shared atlas is loaded on first use, on a background queue, from the files that scripts/setup
// installs; until it is loaded, or when it cannot be, a map draws its grid alone. Immutable once made,
// so any thread may read it.
class WorldAtlas {
public:
    // Natural Earth's scales: 1:110m for the world, 1:50m for a continent, 1:10m below that.
    enum class Scale { small, medium, large };
    static constexpr std::array<Scale, 3> scales{Scale::small, Scale::medium, Scale::large};

    struct Point {
        float x{0};
        float y{0};
    };
    struct Box {
        float minX{0};
        float minY{0};
        float maxX{0};
        float maxY{0};
        bool intersects(const Box& other) const {
            return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
        }
    };
    // One ring of land or one border line: points[start ..< start + count]. Its pieces are
    // pieces[firstPiece ...], each the box of pieceLength steps (the last may be shorter), a piece
    // ending on the point where the next begins.
    struct Run {
        std::uint32_t start{0};
        std::uint32_t count{0};
        std::uint32_t firstPiece{0};
        Box box;
        std::uint32_t pieceCount() const { return count < 2 ? 0 : (count - 2) / pieceLength + 1; }
    };
    static constexpr std::uint32_t pieceLength = 32;

    struct Layer {
        std::vector<Point> points;
        std::vector<Box> pieces;
        // Outer rings and holes alike: the land is their even-odd fill.
        std::vector<Run> land;
        // The arcs that two countries share.
        std::vector<Run> borders;
    };

    struct Place {
        Point at;
        long long population{0};
        // Its name: names()[nameStart ..< nameStart + nameLength].
        std::uint32_t nameStart{0};
        std::uint32_t nameLength{0};
    };

    // From the "land" and "countries" objects of one topology per scale, in degrees (as world-atlas
    // ships them), and the places. Throws foundation::Error when an object is missing or a position lies
    // off the globe.
    static std::shared_ptr<const WorldAtlas> make(const std::array<const Topology*, 3>& topologies,
                                                  const std::vector<Gazetteer::Place>& places);
    // countries-110m.json, countries-50m.json and countries-10m.json of the world-atlas package in
    // `directory`, and the places of the gazetteer's list at `placeListPath`, read beside them (the
    // map needs only names, places and populations, not the gazetteer's search index). Throws the first
    // map file's error. Without a place list the atlas has no names; one that cannot be read also
    // writes one warning to the log.
    static std::shared_ptr<const WorldAtlas> load(const std::string& directory,
                                                  const std::string& placeListPath);
    // $VL_NATURAL_EARTH when set, else installedDirectory().
    static std::string defaultDirectory();
    // The install's copy (share/velloran/naturalearth) when the program runs from an install that has
    // one, else where scripts/setup put the package for the build.
    static std::string installedDirectory();
    static std::string fileName(Scale scale);

    // The finest scale that a view showing that many degrees of longitude needs.
    static Scale scaleFor(double visibleLongitudeDelta);

    const Layer& layer(Scale scale) const { return m_layers[static_cast<std::size_t>(scale)]; }
    // Most populous first; ties in the list's order.
    const std::vector<Place>& places() const { return m_places; }
    std::string_view name(const Place& place) const {
        return std::string_view(m_names).substr(place.nameStart, place.nameLength);
    }

    // The shared atlas.
    enum class SharedState { notLoaded, loading, loaded, failed };
    // The atlas once it is loaded, else null; never waits and starts nothing.
    static std::shared_ptr<const WorldAtlas> shared();
    static SharedState sharedState();
    // The first call starts the load, on a background queue: the files in defaultDirectory() with the
    // places of Gazetteer::defaultPath(). `whenDone` runs on the main queue once the
    // load has ended, whichever way; on a later turn at once when it already has. A load that fails
    // writes one warning to the log, once.
    static void loadShared(std::function<void()> whenDone);
    // Tests: the shared atlas as given (loaded), or, for null, none yet, so that the next loadShared
    // loads again.
    static void setSharedForTesting(std::shared_ptr<const WorldAtlas> atlas);

private:
    WorldAtlas() = default;
    void setPlaces(const std::vector<Gazetteer::Place>& places);
    void addPlace(std::string_view name, long long population, LocationCoordinate2D coordinate);
    void sortPlaces();
    std::array<Layer, 3> m_layers;
    std::vector<Place> m_places;
    std::string m_names;
};

} // namespace mapkit
