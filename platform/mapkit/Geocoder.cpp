#include <mapkit/Geocoder.h>

#include <mapkit/GazetteerSupport.h>

#include <foundation/Dispatch.h>
#include <foundation/Locale.h>
#include <foundation/Text.h>

#include <unicode/uloc.h>

#include <map>
#include <utility>

namespace mapkit {

using foundation::Error;
namespace support = gazetteer_support;

namespace {

// A town name is rarely unique; the platform hands back a few candidates too.
constexpr std::size_t kMaximumAddressResults = 10;

std::vector<std::string> commaSeparatedParts(const std::string& address) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = address.find(',', start);
        std::string part = foundation::Text::trimmingWhitespace(std::string_view(address).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!part.empty()) parts.push_back(std::move(part));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// Whether the folded text is a country's code or the start of its name, in the user's language or English.
bool namesACountry(const std::string& wanted, const std::string& countryCode) {
    if (support::folded(countryCode) == wanted) return true;
    for (const std::string& locale : {foundation::Locale::current().identifier, std::string("en")}) {
        std::string country = support::folded(support::countryName(countryCode, locale));
        if (!country.empty() && support::matchesWordStarts(country, wanted)) return true;
    }
    return false;
}

bool namesAnyCountry(const std::string& wanted) {
    for (const char* const* code = uloc_getISOCountries(); *code != nullptr; ++code)
        if (namesACountry(wanted, *code)) return true;
    return false;
}

// "Springfield, IL, US", "Paris, France": the first part names the place, each later one its region (by
// code) or its country (by code or name). A part naming a country keeps only the places there; any other
// part narrows the places when some match it and is passed over when none do ("Paris, Texas": the
// gazetteer knows regions by code only).
std::vector<std::size_t> addressMatches(const Gazetteer& gazetteer, const std::string& address) {
    auto parts = commaSeparatedParts(address);
    if (parts.size() > 1) {
        auto candidates = gazetteer.search(parts.front(), gazetteer.size());
        bool named = !candidates.empty();
        for (std::size_t i = 1; i < parts.size() && !candidates.empty(); ++i) {
            std::string wanted = support::folded(parts[i]);
            if (wanted.empty()) continue;
            std::map<std::string, bool> countries;
            std::vector<std::size_t> kept;
            for (std::size_t index : candidates) {
                const auto& place = gazetteer.place(index);
                auto [it, fresh] = countries.try_emplace(place.countryCode, false);
                if (fresh) it->second = namesACountry(wanted, place.countryCode);
                if (it->second || support::folded(place.adminCode) == wanted) kept.push_back(index);
            }
            if (!kept.empty() || namesAnyCountry(wanted)) candidates = std::move(kept);
        }
        if (named) {
            if (candidates.size() > kMaximumAddressResults) candidates.resize(kMaximumAddressResults);
            return candidates;
        }
    }
    // No commas, or commas that belong to the name.
    return gazetteer.search(address, kMaximumAddressResults);
}

} // namespace

class Geocoder::Requests : public support::SingleRequest<std::vector<Placemark>> {
public:
    using SingleRequest::SingleRequest;
};

Geocoder::Geocoder() : m_requests(std::make_shared<Requests>(true, nullptr)) {}

Geocoder::Geocoder(std::shared_ptr<const Gazetteer> gazetteer)
    : m_requests(std::make_shared<Requests>(false, std::move(gazetteer))) {}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    LocationCoordinate2D coordinate = location.coordinate();
    begin(
        [coordinate](const Gazetteer& gazetteer) {
            if (!coordinate.isValid())
                throw Error(Error::Code::invalidArgument, "the location has no valid coordinate");
            std::vector<Placemark> placemarks;
            if (auto nearest = gazetteer.nearest(coordinate, reverseRadiusMetres))
                placemarks.push_back(gazetteer.placemark(*nearest));
            return placemarks;
        },
        std::move(completion));
}

void Geocoder::geocodeAddressString(const std::string& address, Completion completion) {
    begin(
        [address](const Gazetteer& gazetteer) {
            std::vector<Placemark> placemarks;
            for (std::size_t index : addressMatches(gazetteer, address))
                placemarks.push_back(gazetteer.placemark(index));
            return placemarks;
        },
        std::move(completion));
}

void Geocoder::begin(std::function<std::vector<Placemark>(const Gazetteer&)> work, Completion completion) {
    m_requests->start(std::move(work), std::move(completion), "geocoding, replaced by a newer request");
}

void Geocoder::cancelGeocode() {
    m_requests->cancel("geocoding");
}

bool Geocoder::isGeocoding() const {
    return m_requests->isRunning();
}

} // namespace mapkit
