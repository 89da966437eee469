/*
 * Enters the window controller, the name cell and the search field in the interface registry. Call
 * it before loading an interface file that names one of them, or the name cannot be resolved.
 */
#include <VelloranForPhotos/location/LocationSearchRegistration.h>

#include <VelloranForPhotos/location/LocationItemNameTableCellView.h>
#include <VelloranForPhotos/location/SearchLocationField.h>
#include <VelloranForPhotos/location/SearchLocationWindowController.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerLocationSearchClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<SearchLocationWindowController>();
    InterfaceRegistry::registerClass<LocationItemNameTableCellView>();
    InterfaceRegistry::registerClass<SearchLocationField>();
}

} // namespace velloran
