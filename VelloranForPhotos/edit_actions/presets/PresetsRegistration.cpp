/*
 * Tells the interface registry about the classes of the preset windows, pages, cells and pop-up
 * menu, in one call. Each class goes in either as one the registry may make or as an abstract one
 * that is known by type but made elsewhere. A new preset class that an interface file names needs
 * its own line here, in the group that fits how it is made.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetsRegistration.h>

#include <VelloranForPhotos/edit_actions/presets/PresetCountTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditPropertyWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditionsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetGroupsViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetManagerWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetMoreTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetNameTableCellView.h>
#include <VelloranForPhotos/edit_actions/presets/PresetPopUpMenu.h>
#include <VelloranForPhotos/edit_actions/presets/PresetSelectActionTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerPresetClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<PresetManagerWindowController>();
    // Made only with their window controller, never by a file.
    InterfaceRegistry::registerAbstractClass<PresetGroupsViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditionsViewController>();
    // Abstract, unlike the name and description window controllers registered right after it,
    // which can be made themselves.
    InterfaceRegistry::registerAbstractClass<PresetEditPropertyWindowController>();
    InterfaceRegistry::registerClass<PresetEditNameWindowController>();
    InterfaceRegistry::registerClass<PresetEditDescriptionWindowController>();
    // The cells are registered as concrete classes, as is PresetSelectActionTableCellView at the
    // end. The abstract form would not suit a cell that is to be made from an interface file.
    InterfaceRegistry::registerClass<PresetNameTableCellView>();
    InterfaceRegistry::registerClass<PresetCountTableCellView>();
    InterfaceRegistry::registerClass<PresetMoreTableCellView>();
    // The menu is registered beside the views, so an interface file can use it as the class of a
    // menu.
    InterfaceRegistry::registerClass<PresetPopUpMenu>();
    InterfaceRegistry::registerClass<PresetEditEditionWindowController>();
    // The wizard makes its pages with init(), never from an interface file.
    InterfaceRegistry::registerAbstractClass<PresetEditStepSelectTagsViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepSelectActionViewController>();
    InterfaceRegistry::registerClass<PresetSelectActionTableCellView>();
}

} // namespace velloran
