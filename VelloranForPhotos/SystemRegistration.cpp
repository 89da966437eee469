#include <VelloranForPhotos/SystemRegistration.h>

#include <VelloranForPhotos/location/LocationSearchRegistration.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>
#include <VelloranForPhotos/viewer/HelperClassRegistration.h>
#include <VelloranForPhotos/viewer/MapClassRegistration.h>
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>
#include <VelloranForPhotos/viewer/TaskMonitorRegistration.h>
#include <VelloranForPhotos/viewer/ViewerKitRegistration.h>

#include <appkit/Registration.h>
#include <avkit/Registration.h>
#include <mapkit/Registration.h>

namespace velloran {

void registerSystemClasses() {
    appkit::registerClasses();
    mapkit::registerClasses();
    avkit::registerClasses();
    registerViewerKitClasses();
    registerTaskMonitorClasses();
    registerHelperClasses();
    registerMapClasses();
    registerTagPanelClasses();
    registerLocationSearchClasses();
    registerPhotoEditingClasses();
}

} // namespace velloran
