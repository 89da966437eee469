/*
 * Registers eight helper views so that interface files can create them by class name.
 * registerKitClasses() registers classes of the same eight names along with the list cells.
 */
#include <VelloranForPhotos/viewer/HelperClassRegistration.h>

#include <VelloranForPhotos/viewer/BackgroundButton.h>
#include <VelloranForPhotos/viewer/BackgroundControlColor.h>
#include <VelloranForPhotos/viewer/BackgroundImageView.h>
#include <VelloranForPhotos/viewer/FixedProgressIndicator.h>
#include <VelloranForPhotos/viewer/PlaceholderTextView.h>
#include <VelloranForPhotos/viewer/RightClickOutlineView.h>
#include <VelloranForPhotos/viewer/RightClickTableView.h>
#include <VelloranForPhotos/viewer/VlDatePicker.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerHelperClasses() {
    // Classes are passed as template arguments, so each needs its header above; a further helper
    // view used in interface files needs both lines.
    appkit::InterfaceRegistry::registerClass<VlDatePicker>();
    appkit::InterfaceRegistry::registerClass<PlaceholderTextView>();
    appkit::InterfaceRegistry::registerClass<FixedProgressIndicator>();
    appkit::InterfaceRegistry::registerClass<BackgroundControlColor>();
    appkit::InterfaceRegistry::registerClass<BackgroundImageView>();
    appkit::InterfaceRegistry::registerClass<BackgroundButton>();
    appkit::InterfaceRegistry::registerClass<RightClickTableView>();
    appkit::InterfaceRegistry::registerClass<RightClickOutlineView>();
}

} // namespace velloran
