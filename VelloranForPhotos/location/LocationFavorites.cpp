/*
 * Writes the shared favourites through the location manager and turns a thrown foundation::Error
 * into a log entry and a false result, so callers need no try block of their own for it.
 */
#include <VelloranForPhotos/location/LocationFavorites.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/location/LocationManager.h>

#include <appkit/Alert.h>
#include <appkit/Window.h>

#include <foundation/Error.h>
#include <foundation/Log.h>

#include <string>

namespace velloran {

bool saveLocationFavorites(const foundation::Ref<appkit::Window>& window) {
    try {
        ledgerine::LocationManager::shared()->save();
        return true;
    } catch (const foundation::Error& error) {
        foundation::Log::error(std::string("The favourite places could not be saved: ") +
                               error.description());
        // Other error codes end with the log entry alone, as does a call without a window, since
        // the sheet needs one to hang on. The sheet is only begun here; false is returned without
        // waiting for its button.
        if (error.code() == foundation::Error::Code::fileTooLarge && window) {
            auto alert = foundation::make<appkit::Alert>();
            alert->setMessageText(localized("LocationFavoritesSaveDidFailMessageText"));
            alert->setInformativeText(
                localized("LocationFavoritesSaveDidFailInformativeText", {error.description()}));
            alert->addButton(localized("LocationFavoritesSaveDidFailOKButton"));
            alert->beginSheetModal(window);
        }
        return false;
    }
}

} // namespace velloran
