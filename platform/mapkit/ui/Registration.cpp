#include <mapkit/Registration.h>

#include <mapkit/AnnotationView.h>
#include <mapkit/MapView.h>
#include <mapkit/MarkerAnnotationView.h>

#include <appkit/InterfaceRegistry.h>

namespace mapkit {

void registerClasses() {
    appkit::InterfaceRegistry::registerClass<MapView>();
    appkit::InterfaceRegistry::registerClass<AnnotationView>();
    appkit::InterfaceRegistry::registerClass<MarkerAnnotationView>();
}

} // namespace mapkit
