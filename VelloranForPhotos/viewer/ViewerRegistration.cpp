/*
 * Registers avkit's classes first, then hands three of the viewer's own classes to appkit's
 * interface registry by type; another class that interface files name needs a call here too.
 */
#include <VelloranForPhotos/viewer/ViewerRegistration.h>

#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>
#include <VelloranForPhotos/viewer/PhotosImageView.h>
#include <VelloranForPhotos/viewer/PhotosRoundBlackView.h>

#include <avkit/Registration.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerViewerClasses() {
    avkit::registerClasses();
    appkit::InterfaceRegistry::registerClass<PhotoEditingViewController>();
    appkit::InterfaceRegistry::registerClass<PhotosImageView>();
    appkit::InterfaceRegistry::registerClass<PhotosRoundBlackView>();
}

} // namespace velloran
