// The place list is a file on disk that anything may have replaced: any bytes must read as places or
// fail with foundation::Error, and the places read must be ones a gazetteer can index.
#include <mapkit/Gazetteer.h>
#include <mapkit/PlaceListReader.h>

#include <foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto places = mapkit::PlaceListReader::read(data, size, "fuzz");
        if (places.empty()) std::abort();
        for (const auto& place : places)
            if (place.name.empty() || !place.coordinate.isValid() || place.population < 0) std::abort();
        auto gazetteer = mapkit::Gazetteer::fromPlaces(std::move(places));
        if (gazetteer->size() == 0) std::abort();
        gazetteer->nearest(gazetteer->place(0).coordinate, 1000);
        gazetteer->search(gazetteer->place(0).name, 5);
    } catch (const foundation::Error&) {
    }
    return 0;
}
