/*
 * Registers the platform's map classes and then SyncRegionMapView, which builds on them, for use
 * by interface files.
 */
#include <VelloranForPhotos/maps/MapRegistration.h>

#include <VelloranForPhotos/maps/SyncRegionMapView.h>

#include <mapkit/ui/Registration.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerMapClasses() {
    mapkit::registerClasses();
    appkit::InterfaceRegistry::registerClass<SyncRegionMapView>();
}

} // namespace velloran
