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

bool regionContains(const CoordinateRegion& region, LocationCoordinate2D coordinate) {
    if (std::abs(coordinate.latitude - region.center.latitude) > region.span.latitudeDelta / 2)
        return false;
    double apart = std::fmod(std::abs(coordinate.longitude - region.center.longitude), 360);
    if (apart > 180)
        apart = 360 - apart;
    return apart <= region.span.longitudeDelta / 2;
}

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
    region.span.latitudeDelta =
        std::min(CoordinateSpan::maximumLatitudeDelta, std::max(kSmallestResultSpan, (north - south) * kMargin));
    region.span.longitudeDelta =
        std::min(CoordinateSpan::maximumLongitudeDelta, std::max(kSmallestResultSpan, width * kMargin));
    return region;
}

LocalSearchResponse respond(const Gazetteer& gazetteer, const LocalSearchRequest& request) {
    std::string query = foundation::Text::trimmingWhitespace(request.naturalLanguageQuery);
    if (support::folded(query).empty())
        throw Error(Error::Code::invalidArgument, "the search has no text to look for");
    std::vector<std::size_t> found;
    // The gazetteer holds towns and cities, which are addresses to the platform, not points of interest.
    if (request.resultTypes & LocalSearchRequest::address) {
        auto region = request.region ? request.region->clampedToWorld() : std::nullopt;
        found = gazetteer.search(query, region ? gazetteer.size() : LocalSearch::maximumResults);
        if (region) {
            std::stable_partition(found.begin(), found.end(), [&](std::size_t index) {
                return regionContains(*region, gazetteer.place(index).coordinate);
            });
            if (found.size() > LocalSearch::maximumResults)
                found.resize(LocalSearch::maximumResults);
        }
    }
    if (found.empty())
        throw Error(Error::Code::keyNotFound, "no place matches \u201C" + query + "\u201D");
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

class LocalSearch::Pending : public support::PendingCompletion<std::optional<LocalSearchResponse>> {
public:
    using PendingCompletion::PendingCompletion;
};

LocalSearch::LocalSearch(LocalSearchRequest request) : m_request(std::move(request)) {}

LocalSearch::LocalSearch(LocalSearchRequest request, std::shared_ptr<const Gazetteer> gazetteer)
    : m_request(std::move(request)), m_usesShared(false), m_gazetteer(std::move(gazetteer)) {}

const LocalSearchRequest& LocalSearch::request() const { return m_request; }

void LocalSearch::start(Completion completion) {
    auto pending = std::make_shared<Pending>(std::move(completion));
    std::shared_ptr<Pending> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_pending, pending);
    }
    // Starting again replaces the running search, as a new geocoding request does.
    if (previous)
        previous->cancel("search, replaced by a newer one");

    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([pending, request = m_request, usesShared = m_usesShared, gazetteer = m_gazetteer] {
            if (pending->isFinished())
                return;
            std::optional<Error> error;
            auto source = usesShared ? support::sharedGazetteer(error) : gazetteer;
            if (!source) {
                pending->finish(std::nullopt, error ? *error : support::notInstalledError({}));
                return;
            }
            try {
                pending->finish(respond(*source, request), std::nullopt);
            } catch (const Error& failure) {
                pending->finish(std::nullopt, failure);
            }
        });
}

void LocalSearch::cancel() {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        pending = std::exchange(m_pending, nullptr);
    }
    if (pending)
        pending->cancel("search");
}

bool LocalSearch::isSearching() const {
    std::lock_guard lock(m_mutex);
    return m_pending && !m_pending->isFinished();
}

} // namespace mapkit
