#pragma once

#include <mapkit/Gazetteer.h>
#include <mapkit/Placemark.h>

#include <foundation/Error.h>
#include <foundation/Object.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mapkit {

// Turns coordinates into places and names into coordinates, offline, over the gazetteer. The work runs
// on a background queue; the completion runs later on the main queue, as the platform's does, with the
// placemarks found (empty when none) or an error (no gazetteer, cancelled). One request at a time: a new
// request cancels the running one, whose completion then gets the cancelled error.
class Geocoder : public foundation::Object {
    VL_OBJECT(Geocoder, foundation::Object)
public:
    using Completion = std::function<void(std::vector<Placemark>, std::optional<foundation::Error>)>;

    // How far the nearest place may lie from the coordinate for a reverse geocoding to find it.
    static constexpr double reverseRadiusMetres = 50'000;

    void reverseGeocodeLocation(const Location& location, Completion completion);
    void geocodeAddressString(const std::string& address, Completion completion);
    void cancelGeocode();
    bool isGeocoding() const;

protected:
    Geocoder();
    // Tests hand a gazetteer of their own.
    explicit Geocoder(std::shared_ptr<const Gazetteer> gazetteer);

private:
    class Requests;
    void begin(std::function<std::vector<Placemark>(const Gazetteer&)> work, Completion completion);

    std::shared_ptr<Requests> m_requests;
};

} // namespace mapkit
