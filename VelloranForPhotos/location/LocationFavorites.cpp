#include <VelloranForPhotos/location/LocationFavorites.h>

#include <ledgerine/location/LocationManager.h>

#include <foundation/Error.h>
#include <foundation/Log.h>

#include <string>

namespace velloran {

bool saveLocationFavorites() {
    try {
        ledgerine::LocationManager::shared()->save();
        return true;
    } catch (const foundation::Error& error) {
        foundation::Log::error(std::string("The favourite places could not be saved: ") +
                               error.description());
        return false;
    }
}

} // namespace velloran
