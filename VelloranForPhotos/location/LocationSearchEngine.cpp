/*
 * Runs place searches for an owner that calls reloadPlacemark and listens to two callbacks. Each
 * accepted text gets a new generation number and goes to the queue, where search() starts a
 * geocoder or a local search; the answer comes back through finishSearch. The number travels with
 * the search and is compared at both ends, so an outdated one changes nothing. setRequest keeps
 * the running platform request so that it can be cancelled.
 */
#include <VelloranForPhotos/location/LocationSearchEngine.h>

#include <ledgerine/values/CoordinateParser.h>

#include <mapkit/Geocoder.h>
#include <mapkit/LocalSearch.h>
#include <mapkit/Location.h>

#include <quillet/StringHelpers.h>

#include <foundation/Dispatch.h>
#include <foundation/OperationQueue.h>

#include <utility>

namespace velloran {

// One operation at a time keeps the starts in order. It does not limit the platform requests,
// because search() returns as soon as it has started one; the generation check deals with those.
LocationSearchEngine::LocationSearchEngine() : m_queue(foundation::make<foundation::OperationQueue>()) {
    m_queue->setName("LocationSearchEngine");
    m_queue->setMaxConcurrentOperationCount(1);
    m_queue->setQualityOfService(foundation::QualityOfService::userInteractive);
}

void LocationSearchEngine::deinit() {
    m_queue->cancelAllOperations();
    setRequest(nullptr, nullptr);
    foundation::Object::deinit();
}

void LocationSearchEngine::registerOnStateChange(Callback callback) {
    m_onStateChange = std::move(callback);
}

void LocationSearchEngine::registerOnPlacemarkChange(Callback callback) {
    m_onPlacemarkChange = std::move(callback);
}

void LocationSearchEngine::reloadPlacemark(const std::string& search) {
    auto text = quillet::nonBlank(search);
    if (!text) return;
    // The last accepted text is not searched again, so a repeated action leaves a running search
    // alone.
    if (m_userInput && *m_userInput == *text) return;
    m_queue->cancelAllOperations();
    // Cancelling the queue drops starts still waiting; the new number outdates those already made.
    // If one text got 1 and the next gets 2, the late answer carrying 1 fails the comparison in
    // finishSearch.
    const std::uint64_t generation = ++m_generation;
    m_userInput = *text;
    m_isSearching = true;
    // The input and the flag are set first, so the owner already sees a running search here.
    if (m_onStateChange) m_onStateChange();
    auto weak = weakSelf<LocationSearchEngine>();
    m_queue->addOperation([weak, text = *text, generation] {
        if (auto self = weak.lock()) self->search(text, generation);
    });
}

void LocationSearchEngine::setRequest(foundation::Ref<mapkit::Geocoder> geocoder,
                                      foundation::Ref<mapkit::LocalSearch> search, bool cancelPrevious) {
    foundation::Ref<mapkit::Geocoder> oldGeocoder;
    foundation::Ref<mapkit::LocalSearch> oldSearch;
    {
        // search() comes here from the queue and finishSearch from the completion, so the swap is
        // locked. Cancelling waits until the lock is released: a completion run from inside a
        // cancel could then enter setRequest again without a deadlock.
        std::lock_guard lock(m_requestMutex);
        oldGeocoder = std::exchange(m_geocoder, std::move(geocoder));
        oldSearch = std::exchange(m_localSearch, std::move(search));
    }
    if (!cancelPrevious) return;
    // A superseded request would only be dropped on arrival; stopping it saves the work.
    if (oldGeocoder) oldGeocoder->cancelGeocode();
    if (oldSearch) oldSearch->cancel();
}

void LocationSearchEngine::search(const std::string& text, std::uint64_t generation) {
    // Skips a text that was replaced while its operation waited in the queue.
    if (generation != m_generation.load()) return;
    auto weak = weakSelf<LocationSearchEngine>();
    if (auto coordinate = ledgerine::CoordinateParser().coordinate(text)) {
        auto geocoder = foundation::make<mapkit::Geocoder>();
        // Stored before it starts, which also cancels the request of the previous search.
        setRequest(geocoder, nullptr);
        geocoder->reverseGeocodeLocation(
            mapkit::Location(coordinate->latitude, coordinate->longitude),
            [weak, generation](std::vector<mapkit::Placemark> placemarks, std::optional<foundation::Error>) {
                if (auto self = weak.lock())
                    self->finishSearch(placemarks.empty() ? std::nullopt : std::optional(placemarks.front()),
                                       generation);
            });
        return;
    }
    mapkit::LocalSearchRequest request;
    request.naturalLanguageQuery = text;
    request.resultTypes = mapkit::LocalSearchRequest::address | mapkit::LocalSearchRequest::pointOfInterest;
    auto localSearch = foundation::make<mapkit::LocalSearch>(request);
    setRequest(nullptr, localSearch);
    localSearch->start([weak, generation](std::optional<mapkit::LocalSearchResponse> response,
                                          std::optional<foundation::Error>) {
        if (auto self = weak.lock()) {
            std::optional<mapkit::Placemark> placemark;
            // An error or an empty answer leaves the placemark empty, yet finishSearch still runs,
            // or the search would never end for the owner.
            if (response && !response->mapItems.empty()) placemark = response->mapItems.front().placemark;
            self->finishSearch(std::move(placemark), generation);
        }
    });
}

void LocationSearchEngine::finishSearch(std::optional<mapkit::Placemark> placemark,
                                        std::uint64_t generation) {
    if (generation != m_generation.load()) return;
    // The request has answered: there is nothing left of it to cancel.
    setRequest(nullptr, nullptr, false);
    m_isSearching = false;
    // During this callback placemark() still gives the previous result; the new one is announced
    // by the second callback.
    if (m_onStateChange) m_onStateChange();
    m_placemark = std::move(placemark);
    if (m_onPlacemarkChange) m_onPlacemarkChange();
}

} // namespace velloran
