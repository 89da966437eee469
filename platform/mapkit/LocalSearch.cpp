/*
 * Answers a place-name query with map items and one region that frames them. start() hands a copy
 * of the request to the shared single-request machinery, which runs respond() on a background
 * queue. There the gazetteer's matches are put in order, cut to the limit, turned into items and
 * enclosed by regionAround(). Errors thrown in respond() are caught by that machinery and reach
 * the completion in place of a response.
 */
#include <mapkit/LocalSearch.h>

#include <mapkit/GazetteerSupport.h>

#include <foundation/Dispatch.h>
#include <foundation/Text.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mapkit {

using foundation::Error;
namespace support = gazetteer_support;

namespace {

// A lone town still gets a region a map can frame it in, about ten kilometres across.
constexpr double kSmallestResultSpan = 0.1;
constexpr double kMargin = 1.1;

// Longitudes are compared the short way round: with the centre at 179 and a place at -179 the
// plain difference is 358, which becomes 2, so a region across the antimeridian still holds places
// on its far side.
bool regionContains(const CoordinateRegion& region, LocationCoordinate2D coordinate) {
    if (std::abs(coordinate.latitude - region.center.latitude) > region.span.latitudeDelta / 2) return false;
    double apart = std::fmod(std::abs(coordinate.longitude - region.center.longitude), 360);
    if (apart > 180) apart = 360 - apart;
    return apart <= region.span.longitudeDelta / 2;
}

// The items must not be empty and each needs a location, since both are read unchecked; respond()
// throws before this when nothing was found.
CoordinateRegion regionAround(const std::vector<MapItem>& items) {
    double south = 90, north = -90;
    std::vector<double> longitudes;
    for (const auto& item : items) {
        LocationCoordinate2D c = item.placemark.location->coordinate();
        south = std::min(south, c.latitude);
        north = std::max(north, c.latitude);
        longitudes.push_back(c.longitude);
    }
    // The region leaves out the widest gap between neighbouring longitudes, which may be the one across
    // the antimeridian or not.
    std::sort(longitudes.begin(), longitudes.end());
    // Begins with the gap across the antimeridian, from the last longitude round to the first. For
    // -170 and 170 that is 20, the inner gap of 340 beats it, and the region starts at 170, is 20
    // wide and centres on 180. A single place has a gap of 360 and so a width of 0.
    double widestGap = longitudes.front() + 360 - longitudes.back();
    std::size_t east = 0;
    for (std::size_t i = 1; i < longitudes.size(); ++i) {
        if (longitudes[i] - longitudes[i - 1] > widestGap) {
            widestGap = longitudes[i] - longitudes[i - 1];
            east = i;
        }
    }
    double width = 360 - widestGap;
    CoordinateRegion region;
    region.center = {(south + north) / 2, wrappedLongitude(longitudes[east] + width / 2)};
    region.span.latitudeDelta = std::min(CoordinateSpan::maximumLatitudeDelta,
                                         std::max(kSmallestResultSpan, (north - south) * kMargin));
    region.span.longitudeDelta =
        std::min(CoordinateSpan::maximumLongitudeDelta, std::max(kSmallestResultSpan, width * kMargin));
    return region;
}

LocalSearchResponse respond(const Gazetteer& gazetteer, const LocalSearchRequest& request) {
    std::string query = foundation::Text::trimmingWhitespace(request.naturalLanguageQuery);
    // Tested after folding, because text made only of punctuation survives trimming yet leaves no
    // word to match.
    if (support::folded(query).empty())
        throw Error(Error::Code::invalidArgument, "the search has no text to look for");
    std::vector<std::size_t> found;
    // The gazetteer holds towns and cities, which are addresses to the platform, not points of interest.
    if (request.resultTypes & LocalSearchRequest::address) {
        auto region = request.region ? request.region->clampedToWorld() : std::nullopt;
        // With a region every match is fetched, because a cut at the limit could drop lower-ranked
        // places inside the region before they are moved to the front. The partition is stable, so
        // the gazetteer's ranking holds within both groups.
        found = gazetteer.search(query, region ? gazetteer.size() : LocalSearch::maximumResults);
        if (region) {
            std::stable_partition(found.begin(), found.end(), [&](std::size_t index) {
                return regionContains(*region, gazetteer.place(index).coordinate);
            });
            if (found.size() > LocalSearch::maximumResults) found.resize(LocalSearch::maximumResults);
        }
    }
    if (found.empty()) throw Error(Error::Code::keyNotFound, "no place matches \u201C" + query + "\u201D");
    LocalSearchResponse response;
    for (std::size_t index : found) {
        MapItem item;
        item.placemark = gazetteer.placemark(index);
        item.name = item.placemark.name;
        response.mapItems.push_back(std::move(item));
    }
    response.boundingRegion = regionAround(response.mapItems);
    return response;
}

} // namespace

class LocalSearch::Requests : public support::SingleRequest<std::optional<LocalSearchResponse>> {
public:
    using SingleRequest::SingleRequest;
};

LocalSearch::LocalSearch(LocalSearchRequest request)
    : m_request(std::move(request)), m_requests(std::make_shared<Requests>(true, nullptr)) {}

// Passing false keeps a null gazetteer from falling back to the shared one; the request then ends
// with the not-installed error.
LocalSearch::LocalSearch(LocalSearchRequest request, std::shared_ptr<const Gazetteer> gazetteer)
    : m_request(std::move(request)), m_requests(std::make_shared<Requests>(false, std::move(gazetteer))) {}

const LocalSearchRequest& LocalSearch::request() const {
    return m_request;
}

void LocalSearch::start(Completion completion) {
    // Starting again replaces the running search, as a new geocoding request does.
    m_requests->start(
        [request = m_request](const Gazetteer& gazetteer) { return respond(gazetteer, request); },
        std::move(completion), "search, replaced by a newer one");
}

void LocalSearch::cancel() {
    m_requests->cancel("search");
}

bool LocalSearch::isSearching() const {
    return m_requests->isRunning();
}

} // namespace mapkit
