#include <VelloranForPhotos/viewer/MapClassRegistration.h>

#include <VelloranForPhotos/viewer/PhotosImageView.h>
#include <VelloranForPhotos/viewer/PhotosRoundBlackView.h>
#include <VelloranForPhotos/viewer/SyncRegionMapView.h>

#include <mapkit/Registration.h>

#include <avkit/Registration.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerMapClasses() {
    mapkit::registerClasses();
    avkit::registerClasses();
    appkit::InterfaceRegistry::registerClass<SyncRegionMapView>();
    appkit::InterfaceRegistry::registerClass<PhotosImageView>();
    appkit::InterfaceRegistry::registerClass<PhotosRoundBlackView>();
}

} // namespace velloran
