/*
 * Brings the class registrations of the platform, the shared UI library and the application's own
 * parts together in one call for start-up. It holds no state: it passes control to each part's
 * function in turn, and those know their own classes.
 */
#include <VelloranForPhotos/SystemRegistration.h>

#include <VelloranForPhotos/edit_actions/EditActionsRegistration.h>
#include <VelloranForPhotos/edit_actions/presets/PresetsRegistration.h>
#include <VelloranForPhotos/editors/EditorsRegistration.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerRegistration.h>
#include <VelloranForPhotos/files/FilesRegistration.h>
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/location/LocationSearchRegistration.h>
#include <VelloranForPhotos/maps/MapRegistration.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>
#include <VelloranForPhotos/tasks/TaskMonitorRegistration.h>
#include <VelloranForPhotos/viewer/ViewerRegistration.h>

#include <quillet/ui/TrackingSlider.h>

#include <appkit/Registration.h>

namespace velloran {

// One registration per folder, lowest floor first.
void registerSystemClasses() {
    // The platform and the shared UI library come first because the application's views and
    // controllers build on their classes.
    appkit::registerClasses();
    quillet::registerUIClasses();
    registerKitClasses();
    registerMapClasses();
    registerTaskMonitorClasses();
    registerLocationSearchClasses();
    registerTagPanelClasses();
    registerEditorClasses();
    registerKeywordManagerClasses();
    // Covers the PresetEditStep pages too, which live in edit_actions; the presets folder has its
    // own call next.
    registerEditActionsClasses();
    registerPresetClasses();
    registerFilesClasses();
    registerViewerClasses();
}

} // namespace velloran
