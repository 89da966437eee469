#pragma once

#include <mapkit/Forward.h>
#include <mapkit/Placemark.h>

#include <foundation/Forward.h>
#include <foundation/Object.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace velloran {

// Turns what the user typed into a place: a coordinate is reverse-geocoded, anything else goes to the
// local search. One search at a time; its result reaches the owner through the two callbacks, on the
// thread the platform completes on (the main thread).
//
// Only the newest search may finish: a result that arrives after a newer search started is dropped, so
// that the text on screen and the place shown always match, and isSearching() stays true until the
// newest search ends.
class LocationSearchEngine : public foundation::Object {
    VL_OBJECT(LocationSearchEngine, foundation::Object)
public:
    using Callback = std::function<void()>;

    const std::optional<std::string>& userInput() const { return m_userInput; }
    const std::optional<mapkit::Placemark>& placemark() const { return m_placemark; }
    bool isSearching() const { return m_isSearching; }

    virtual void registerOnStateChange(Callback callback);
    virtual void registerOnPlacemarkChange(Callback callback);
    virtual void reloadPlacemark(const std::string& search);

protected:
    LocationSearchEngine();
    void deinit() override;

    // The search of one text, run on the engine's queue.
    virtual void search(const std::string& text, std::uint64_t generation);
    virtual void finishSearch(std::optional<mapkit::Placemark> placemark, std::uint64_t generation);

private:
    // Keeps the platform request of the running search; the one it replaces is cancelled when asked.
    void setRequest(foundation::Ref<mapkit::Geocoder> geocoder, foundation::Ref<mapkit::LocalSearch> search,
                    bool cancelPrevious = true);

    bool m_isSearching{false};
    std::optional<std::string> m_userInput;
    std::optional<mapkit::Placemark> m_placemark;
    Callback m_onStateChange;
    Callback m_onPlacemarkChange;
    foundation::Ref<foundation::OperationQueue> m_queue;
    std::atomic<std::uint64_t> m_generation{0};
    std::mutex m_requestMutex;
    foundation::Ref<mapkit::Geocoder> m_geocoder;
    foundation::Ref<mapkit::LocalSearch> m_localSearch;
};

} // namespace velloran
