/*
 * Turns topologies and a place list into the projected layers the map draws, and keeps one atlas
 * for the whole process. buildLayer checks a scale's topology, joins its arcs into land rings,
 * picks out the border arcs and passes both to a LayerBuilder, which projects them and boxes their
 * pieces; places become records that point into one string of names. load does this from files in
 * parallel and waits for the parts before returning. The shared atlas goes from notLoaded through
 * loading to loaded or failed under one mutex, and callbacks that arrive during a load are held
 * until it ends.
 */
#include <mapkit/WorldAtlas.h>

#include <mapkit/PlaceListReader.h>
#include <mapkit/TopoJSONReader.h>
#include <mapkit/WebMercator.h>

#include <foundation/Dispatch.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/InstallFolders.h>
#include <foundation/Log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>

#ifndef VL_NATURAL_EARTH_DEFAULT_PATH
#define VL_NATURAL_EARTH_DEFAULT_PATH ""
#endif

namespace mapkit {

using foundation::Error;

namespace {

// MARK: Building a layer

class LayerBuilder {
public:
    // Keeps a reference, so the layer must outlive the builder. Each add appends to the layer's
    // common arrays and returns offsets into them, which stay right when later runs make the
    // arrays grow.
    explicit LayerBuilder(WorldAtlas::Layer& layer) : m_layer(layer) {}

    // The positions in degrees, checked to lie on the globe, longitudes already taken across the
    // antimeridian (so they may run past ±180).
    WorldAtlas::Run add(const std::vector<Topology::Position>& positions, const std::string& what) {
        WorldAtlas::Run run;
        // Runs store 32-bit offsets, so the total is checked before the casts below could cut it
        // short.
        if (m_layer.points.size() + positions.size() >= std::numeric_limits<std::uint32_t>::max())
            throw Error(Error::Code::corruptData, what + " holds too many positions");
        run.start = static_cast<std::uint32_t>(m_layer.points.size());
        run.count = static_cast<std::uint32_t>(positions.size());
        run.firstPiece = static_cast<std::uint32_t>(m_layer.pieces.size());
        for (const auto& p : positions)
            m_layer.points.push_back(
                {static_cast<float>(WebMercator::x(p.x)), static_cast<float>(WebMercator::y(p.y))});
        // Taken only after the points are appended, since growing the vector may move its storage.
        const auto* points = m_layer.points.data() + run.start;
        run.box = boxOf(points, run.count);
        // Neighbouring pieces share a point, so the step between them is covered by a box. With 34
        // points there are two pieces, 0 to 32 and 32 to 33; with 33 points there is one. An empty
        // run has no pieces, so count - 1 is not reached with a count of 0.
        for (std::uint32_t k = 0; k < run.pieceCount(); ++k) {
            std::uint32_t first = k * WorldAtlas::pieceLength;
            std::uint32_t last = std::min(first + WorldAtlas::pieceLength, run.count - 1);
            m_layer.pieces.push_back(boxOf(points + first, last - first + 1));
        }
        return run;
    }

private:
    static WorldAtlas::Box boxOf(const WorldAtlas::Point* points, std::uint32_t count) {
        // Starts inside out so that the first point sets all four sides. With no points it stays
        // that way and intersects no ordinary box.
        WorldAtlas::Box box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (std::uint32_t i = 0; i < count; ++i) {
            box.minX = std::min(box.minX, points[i].x);
            box.minY = std::min(box.minY, points[i].y);
            box.maxX = std::max(box.maxX, points[i].x);
            box.maxY = std::max(box.maxY, points[i].y);
        }
        return box;
    }

    WorldAtlas::Layer& m_layer;
};

// A damaged file must not place land off the map.
void checkOnTheGlobe(const Topology& topology, const std::string& file) {
    // The comparisons are negated as a whole so that a NaN, which fails each of them, is refused
    // too. This looks at longitudes as stored, before acrossTheAntimeridian takes them past ±180.
    for (const auto& p : topology.positions)
        if (!(p.x >= -180 && p.x <= 180 && p.y >= -90 && p.y <= 90))
            throw Error(Error::Code::corruptData, file + ": a position lies off the globe");
}

// Natural Earth's shapes cross the antimeridian as spherical data do: a step of more than half the world
// east or west is the short step across it. Taken that way the longitudes run on past ±180, so that a
// shape stays whole and the painter's copies of the square show each part where it belongs; the shape is
// then moved by whole turns to start east of -180. A ring that goes once round the world (Antarctica's)
// is closed along the parallel of its pole.
std::vector<Topology::Position> acrossTheAntimeridian(std::vector<Topology::Position> points, bool isRing) {
    if (points.empty()) return points;
    // offset is the sum of whole turns so far, while previous keeps the longitude as stored, so
    // that steps are measured between the file's own values. For 170, -170, 170 the first step is
    // -340 and gives 190, the second is 340 and brings the offset back to 0, leaving 170.
    double offset = 0, previous = points[0].x, south = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        double step = points[i].x - previous;
        previous = points[i].x;
        if (step > 180) offset -= 360;
        if (step < -180) offset += 360;
        points[i].x += offset;
    }
    // An offset still at a full turn means the ring ended 360° from where it began, as 0, 120,
    // -120, 0 becomes 0, 120, 240, 360. The added points run from the last one to the pole, along
    // it and back to the first. The sign of the summed latitudes tells which pole, and
    // WebMercator::y clamps ±90 to the edge of the square.
    if (isRing && std::abs(offset) >= 360) {
        for (const auto& p : points)
            south += p.y;
        double pole = south < 0 ? -90 : 90;
        // Copies, because the push_backs below may move the vector's storage.
        auto first = points.front(), last = points.back();
        points.push_back({last.x, pole});
        points.push_back({first.x, pole});
        points.push_back(first);
    }
    double west = points[0].x;
    for (const auto& p : points)
        west = std::min(west, p.x);
    // Moves the westernmost point into -180 up to but not including 180. A shape from -190 to -170
    // gives floor(-10 / 360) = -1 and is moved to 170 to 190.
    double turns = std::floor((west + 180) / 360);
    if (turns != 0)
        for (auto& p : points)
            p.x -= turns * 360;
    return points;
}

// Gathers the polygons of a geometry and of the collections nested in it; points and lines add
// nothing. The pointers lead into the topology, which must stay alive and unchanged while they are
// used.
void collectPolygons(const Topology::Geometry& geometry, std::vector<const Topology::Polygon*>& out) {
    for (const auto& polygon : geometry.polygons)
        out.push_back(&polygon);
    for (const auto& member : geometry.geometries)
        collectPolygons(member, out);
}

const Topology::Geometry& requiredObject(const Topology& topology, const char* name,
                                         WorldAtlas::Scale scale) {
    const auto* object = topology.object(name);
    if (!object)
        throw Error(Error::Code::corruptData,
                    WorldAtlas::fileName(scale) + ": the topology has no \"" + name + "\" object");
    return *object;
}

WorldAtlas::Layer buildLayer(const Topology& topology, WorldAtlas::Scale scale) {
    WorldAtlas::Layer layer;
    LayerBuilder builder(layer);
    const std::string file = WorldAtlas::fileName(scale);

    checkOnTheGlobe(topology, file);
    std::vector<const Topology::Polygon*> land;
    collectPolygons(requiredObject(topology, "land", scale), land);
    for (const auto* polygon : land)
        for (const auto& ring : *polygon) {
            auto positions = topology.positionsOf(ring);
            // Fewer than three positions enclose no area, so such a ring is left out and does not
            // fail the file.
            if (positions.size() >= 3)
                layer.land.push_back(
                    builder.add(acrossTheAntimeridian(std::move(positions), true), file + ": the land"));
        }

    // A border is an arc that the rings of two different countries both walk.
    const auto& countries = requiredObject(topology, "countries", scale);
    constexpr std::uint32_t unused = std::numeric_limits<std::uint32_t>::max();
    // For each arc, the position in members of the first country seen to walk it. An arc that one
    // country walks twice is therefore not a border, while arc 7 walked as 7 by country 3 and as
    // ~7 by country 5 is.
    std::vector<std::uint32_t> firstCountry(topology.arcCount(), unused);
    std::vector<bool> shared(topology.arcCount(), false);
    // Lets a "countries" object that is not a collection count as one country. members may refer
    // to this vector, so it has to live as long as the loop below.
    const std::vector<Topology::Geometry> single{countries};
    const auto& members =
        countries.type == Topology::GeometryType::geometryCollection ? countries.geometries : single;
    for (std::uint32_t country = 0; country < members.size(); ++country) {
        std::vector<const Topology::Polygon*> polygons;
        // Nested collections are flattened into their top-level member, so arcs between the parts
        // of one member do not become borders.
        collectPolygons(members[country], polygons);
        for (const auto* polygon : polygons)
            for (const auto& ring : *polygon)
                for (auto index : ring) {
                    std::size_t arc = Topology::arcNumber(index);
                    if (firstCountry[arc] == unused)
                        firstCountry[arc] = country;
                    else if (firstCountry[arc] != country)
                        shared[arc] = true;
                }
    }
    // Going through arcs instead of rings adds each border once, though at least two rings walk
    // it.
    for (std::size_t arc = 0; arc < topology.arcCount(); ++arc) {
        if (!shared[arc]) continue;
        auto points = topology.arc(arc);
        layer.borders.push_back(
            builder.add(acrossTheAntimeridian({points.begin(), points.end()}, false), file + ": a border"));
    }
    return layer;
}

// MARK: The shared atlas

struct AtlasSharedState {
    // Guards the fields below. It is held only for short reads and changes of state, not while an
    // atlas is being loaded.
    std::mutex mutex;
    WorldAtlas::SharedState state{WorldAtlas::SharedState::notLoaded};
    std::shared_ptr<const WorldAtlas> atlas;
    // Callbacks from loadShared calls made before the running load ended; whoever ends the wait
    // swaps them out, so each is posted once.
    std::vector<std::function<void()>> waiting;
    // A load that a test's reset overtook must not install its result.
    unsigned generation{0};
};

AtlasSharedState& atlasSharedState() {
    // Never destroyed: a background load may still finish while the program exits.
    static auto* state = new AtlasSharedState;
    return *state;
}

// Queues the callbacks and does not call them here, which lets loadShared use it with the mutex
// held. Empty functions are dropped, so a caller may pass none.
void runOnMain(std::vector<std::function<void()>> callbacks) {
    for (auto& callback : callbacks)
        if (callback) foundation::DispatchQueue::main()->async(std::move(callback));
}

} // namespace

std::string WorldAtlas::fileName(Scale scale) {
    switch (scale) {
    case Scale::small:
        return "countries-110m.json";
    case Scale::medium:
        return "countries-50m.json";
    case Scale::large:
        return "countries-10m.json";
    }
    return {};
}

std::string WorldAtlas::defaultDirectory() {
    // A variable that is set but empty counts as not set.
    if (const char* path = std::getenv("VL_NATURAL_EARTH"); path != nullptr && *path != '\0') return path;
    return installedDirectory();
}

std::string WorldAtlas::installedDirectory() {
    if (std::string data = foundation::InstallFolders::dataFolder(); !data.empty()) {
        std::string installed = data + "/naturalearth";
        // The smallest file stands for the whole set: if another scale is missing beside it, this
        // folder is still chosen and load throws that file's error.
        if (foundation::FileManager::fileExists(installed + "/" + fileName(Scale::small))) return installed;
    }
    return VL_NATURAL_EARTH_DEFAULT_PATH;
}

// The limits belong to the finer scale: 360 gives small, 90 gives medium and 20 gives large.
WorldAtlas::Scale WorldAtlas::scaleFor(double visibleLongitudeDelta) {
    if (visibleLongitudeDelta > 90) return Scale::small;
    if (visibleLongitudeDelta > 20) return Scale::medium;
    return Scale::large;
}

std::shared_ptr<const WorldAtlas> WorldAtlas::make(const std::array<const Topology*, 3>& topologies,
                                                   const std::vector<Gazetteer::Place>& places) {
    // The constructor is private, which std::make_shared could not call. The atlas becomes const
    // only when it is returned, after its last change.
    std::shared_ptr<WorldAtlas> atlas(new WorldAtlas);
    for (Scale scale : scales) {
        const Topology* topology = topologies[static_cast<std::size_t>(scale)];
        if (!topology) throw Error(Error::Code::invalidArgument, "no topology for " + fileName(scale));
        atlas->m_layers[static_cast<std::size_t>(scale)] = buildLayer(*topology, scale);
    }
    atlas->setPlaces(places);
    return atlas;
}

std::shared_ptr<const WorldAtlas> WorldAtlas::load(const std::string& directory,
                                                   const std::string& placeListPath) {
    if (directory.empty())
        throw Error(Error::Code::fileNotFound,
                    "the world map is not installed; run scripts/setup to install it");
    std::shared_ptr<WorldAtlas> atlas(new WorldAtlas);
    // One slot per scale, so the threads write to different elements and need no lock, as with
    // m_layers. Holding the exceptions here also keeps this frame alive until the other threads
    // are done with it.
    std::array<std::exception_ptr, 3> failures;
    auto build = [&](Scale scale) {
        auto k = static_cast<std::size_t>(scale);
        try {
            atlas->m_layers[k] =
                buildLayer(TopoJSONReader::readFile(directory + "/" + fileName(scale)), scale);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    // The finest scale and the places take longest: each has a thread of its own beside the other two
    // scales.
    std::string placesFailure;
    // A list that is not installed is geocoding's to report; the map just has no names.
    auto readPlaces = [&] {
        if (placeListPath.empty() || !foundation::FileManager::fileExists(placeListPath)) return;
        try {
            auto data = foundation::FileManager::contents(placeListPath);
            PlaceListReader::forEach(data.data(), data.size(), placeListPath,
                                     [&](const PlaceListReader::Entry& place) {
                                         atlas->addPlace(place.name, place.population, place.coordinate);
                                     });
            atlas->sortPlaces();
        } catch (const Error& error) {
            // Drops the places read before the error. The names go too, as the records are offsets
            // into them.
            atlas->m_places.clear();
            atlas->m_names.clear();
            placesFailure = error.description();
        } catch (const std::exception& error) {
            placesFailure = error.what();
        }
    };
    // Signalled once by each of the two queued blocks and so waited for twice. Both blocks use
    // this frame by reference, so returning after one signal would leave the other with dangling
    // references.
    foundation::DispatchSemaphore finished;
    auto queue = foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated);
    queue->async([&] {
        build(Scale::large);
        finished.signal();
    });
    queue->async([&] {
        readPlaces();
        finished.signal();
    });
    build(Scale::small);
    build(Scale::medium);
    // Unbounded: the reads end with their files, and the work waited for holds this frame's variables.
    finished.wait();
    finished.wait();
    // Looked at in the order small, medium, large, not in the order of failing: if medium and
    // large both fail, the caller gets medium's error.
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    // Reached only when the three layers were built; otherwise the map file's error is thrown and
    // this one is not logged.
    if (!placesFailure.empty()) foundation::Log::warning("The map shows no place names: " + placesFailure);
    return atlas;
}

void WorldAtlas::setPlaces(const std::vector<Gazetteer::Place>& places) {
    m_places.reserve(places.size());
    for (const auto& place : places)
        addPlace(place.name, place.population, place.coordinate);
    sortPlaces();
}

void WorldAtlas::addPlace(std::string_view name, long long population, LocationCoordinate2D coordinate) {
    // A place with an invalid coordinate, or one whose name would take the offsets past 32 bits,
    // is left out without an error.
    if (!coordinate.isValid() || m_names.size() + name.size() >= std::numeric_limits<std::uint32_t>::max())
        return;
    // The name's start is the length of the string so far, so the record has to be made before the
    // name is appended: after "Paris" alone, "Oslo" gets start 5 and length 4.
    m_places.push_back({{static_cast<float>(WebMercator::x(coordinate.longitude)),
                         static_cast<float>(WebMercator::y(coordinate.latitude))},
                        population,
                        static_cast<std::uint32_t>(m_names.size()),
                        static_cast<std::uint32_t>(name.size())});
    m_names += name;
}

void WorldAtlas::sortPlaces() {
    // Names lie in list order, so their offsets break ties as the list does.
    std::sort(m_places.begin(), m_places.end(), [](const Place& a, const Place& b) {
        return a.population != b.population ? a.population > b.population : a.nameStart < b.nameStart;
    });
}

std::shared_ptr<const WorldAtlas> WorldAtlas::shared() {
    auto& shared = atlasSharedState();
    std::lock_guard lock(shared.mutex);
    // The pointer is copied under the lock, so the caller's atlas stays alive even if the shared
    // one is replaced afterwards.
    return shared.atlas;
}

WorldAtlas::SharedState WorldAtlas::sharedState() {
    auto& shared = atlasSharedState();
    std::lock_guard lock(shared.mutex);
    return shared.state;
}

void WorldAtlas::loadShared(std::function<void()> whenDone) {
    auto& shared = atlasSharedState();
    unsigned generation = 0;
    {
        std::lock_guard lock(shared.mutex);
        switch (shared.state) {
        case SharedState::loaded:
        // A failed load is not tried again: later calls just get their callback, until
        // setSharedForTesting resets the state.
        case SharedState::failed:
            runOnMain({std::move(whenDone)});
            return;
        case SharedState::loading:
            shared.waiting.push_back(std::move(whenDone));
            return;
        case SharedState::notLoaded:
            shared.waiting.push_back(std::move(whenDone));
            // Set under the same lock that found notLoaded, so a second caller joins the waiting
            // list and does not start another load.
            shared.state = SharedState::loading;
            generation = shared.generation;
            break;
        }
    }
    // The generation is captured by value, as loadShared may have returned before this runs.
    // Exceptions are turned into text here, and a null atlas then marks the failure.
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)->async([generation] {
        std::shared_ptr<const WorldAtlas> atlas;
        std::string failure;
        try {
            atlas = load(defaultDirectory(), Gazetteer::defaultPath());
        } catch (const Error& error) {
            failure = error.description();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        auto& state = atlasSharedState();
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard lock(state.mutex);
            // The reset has already taken the callbacks that waited for this load; those waiting
            // now belong to a newer one, so nothing here may be touched.
            if (state.generation != generation) return;
            state.atlas = atlas;
            state.state = atlas ? SharedState::loaded : SharedState::failed;
            // Emptied in the same locked step that sets the final state: a call before it is in
            // the list, a call after it sees the load as ended, and no callback is lost between.
            waiting.swap(state.waiting);
        }
        if (!atlas)
            foundation::Log::warning("The world map could not be loaded, so maps show only their grid: " +
                                     failure);
        runOnMain(std::move(waiting));
    });
}

void WorldAtlas::setSharedForTesting(std::shared_ptr<const WorldAtlas> atlas) {
    auto& shared = atlasSharedState();
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(shared.mutex);
        // Makes a load still running stale: one started at generation 0 finds 1 when it ends and
        // discards its result.
        ++shared.generation;
        // Must come before the move below, which leaves atlas null.
        shared.state = atlas ? SharedState::loaded : SharedState::notLoaded;
        shared.atlas = std::move(atlas);
        // Callbacks of an overtaken load are released here, even when the new atlas is null,
        // because that load will return without running them.
        waiting.swap(shared.waiting);
    }
    runOnMain(std::move(waiting));
}

} // namespace mapkit
