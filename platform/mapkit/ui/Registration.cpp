/*
 * Registers the map's view classes with appkit's interface registry; registerClasses has to run
 * before anything looks them up there.
 */
#include <mapkit/ui/Registration.h>

#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/MapView.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <appkit/InterfaceRegistry.h>

namespace mapkit {

void registerClasses() {
    appkit::InterfaceRegistry::registerClass<MapView>();
    appkit::InterfaceRegistry::registerClass<AnnotationView>();
    appkit::InterfaceRegistry::registerClass<MarkerAnnotationView>();
}

} // namespace mapkit
