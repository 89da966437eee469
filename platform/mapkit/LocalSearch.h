#pragma once

#include <mapkit/CoordinateRegion.h>
#include <mapkit/Gazetteer.h>
#include <mapkit/Placemark.h>

#include <foundation/Error.h>
#include <foundation/Object.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mapkit {

struct MapItem {
    Placemark placemark;
    std::optional<std::string> name;

    bool operator==(const MapItem&) const = default;
};

struct LocalSearchRequest {
    // Bits of the platform's result types.
    enum ResultType : unsigned { address = 1, pointOfInterest = 2 };

    std::string naturalLanguageQuery;
    unsigned resultTypes{address | pointOfInterest};
    // Places inside the region rank first when one is given.
    std::optional<CoordinateRegion> region;
};

struct LocalSearchResponse {
    std::vector<MapItem> mapItems; // best first
    CoordinateRegion boundingRegion;
};

// A search for places by name over the gazetteer, ignoring case and diacritics, ranked by importance.
// start() returns at once; the completion runs later on the main queue, with a response (no response and
// an error when nothing matched, the search was cancelled or there is no gazetteer). Cancelling before the
// completion has run means it runs with the cancelled error.
class LocalSearch : public foundation::Object {
    VL_OBJECT(LocalSearch, foundation::Object)
public:
    using Completion =
        std::function<void(std::optional<LocalSearchResponse>, std::optional<foundation::Error>)>;

    static constexpr std::size_t maximumResults = 25;

    const LocalSearchRequest& request() const;
    void start(Completion completion);
    void cancel();
    bool isSearching() const;

protected:
    explicit LocalSearch(LocalSearchRequest request);
    // Tests hand a gazetteer of their own.
    LocalSearch(LocalSearchRequest request, std::shared_ptr<const Gazetteer> gazetteer);

private:
    class Requests;

    LocalSearchRequest m_request;
    std::shared_ptr<Requests> m_requests;
};

} // namespace mapkit
