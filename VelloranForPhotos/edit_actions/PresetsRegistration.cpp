/*
 * Makes the preset classes known to the interface registry, in one call. Classes that an interface
 * file may create are registered as ordinary classes; those made only in code, or serving only as
 * a base, are registered as abstract. A new preset class that an interface file names needs a line
 * here.
 */
#include <VelloranForPhotos/edit_actions/PresetsRegistration.h>

#include <VelloranForPhotos/edit_actions/PresetCountTableCellView.h>
#include <VelloranForPhotos/edit_actions/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetEditNameWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetEditPropertyWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditionsViewController.h>
#include <VelloranForPhotos/edit_actions/PresetGroupsViewController.h>
#include <VelloranForPhotos/edit_actions/PresetManagerWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetMoreTableCellView.h>
#include <VelloranForPhotos/edit_actions/PresetNameTableCellView.h>
#include <VelloranForPhotos/edit_actions/PresetPopUpMenu.h>
#include <VelloranForPhotos/edit_actions/PresetSelectActionTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

// Call this before loading an interface file that names one of these classes.
void registerPresetClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<PresetManagerWindowController>();
    // Made only with their window controller, never by a file.
    InterfaceRegistry::registerAbstractClass<PresetGroupsViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditionsViewController>();
    // The base of the name and description sheets below: only the derived sheets are created, so
    // the base is registered as abstract.
    InterfaceRegistry::registerAbstractClass<PresetEditPropertyWindowController>();
    InterfaceRegistry::registerClass<PresetEditNameWindowController>();
    InterfaceRegistry::registerClass<PresetEditDescriptionWindowController>();
    // The table cells and the menu are ordinary classes, so an interface file can create them.
    InterfaceRegistry::registerClass<PresetNameTableCellView>();
    InterfaceRegistry::registerClass<PresetCountTableCellView>();
    InterfaceRegistry::registerClass<PresetMoreTableCellView>();
    InterfaceRegistry::registerClass<PresetPopUpMenu>();
    // The wizard's window controller is an ordinary class, unlike the two pages below, which it
    // makes itself while it runs.
    InterfaceRegistry::registerClass<PresetEditEditionWindowController>();
    // The wizard makes its pages with init(), never from an interface file.
    InterfaceRegistry::registerAbstractClass<PresetEditStepSelectTagsViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepSelectActionViewController>();
    InterfaceRegistry::registerClass<PresetSelectActionTableCellView>();
}

} // namespace velloran
