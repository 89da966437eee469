/*
 * Makes the edit sheet's window controller, its step pages, the preset pages and their table cell
 * views known to the interface registry. Controllers go in as abstract classes, since code creates
 * them, while the two cell views go in as classes that interface files can create. A class added
 * here has to be sorted in the same way.
 */
#include <VelloranForPhotos/edit_actions/EditActionsRegistration.h>

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepActionSettingsViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepDateDistributionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditRawViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditValueViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditValuesWindowController.h>
#include <VelloranForPhotos/edit_actions/EditorSelectActionTableCellView.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>
#include <VelloranForPhotos/edit_actions/PresetSelectTagNameTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerEditActionsClasses() {
    using appkit::InterfaceRegistry;
    // Hosts make their pages with init(), never from an interface file.
    InterfaceRegistry::registerAbstractClass<PresetEditStepViewController>();
    // The action settings step makes one of these three in code, by the preset edit in the sheet's
    // cache, and holds it as a PresetEditStepViewController.
    InterfaceRegistry::registerAbstractClass<PresetEditStepCopyOtherValueViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepSearchAndReplaceViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepEditCurrentValueViewController>();
    // A cell view is created by name from an interface file, so it needs the concrete form of
    // registration.
    InterfaceRegistry::registerClass<PresetSelectTagNameTableCellView>();
    InterfaceRegistry::registerAbstractClass<EditorEditValuesWindowController>();
    // The base of the step pages, such as the raw value and action settings pages below, goes in
    // ahead of them.
    InterfaceRegistry::registerAbstractClass<EditionEditStepViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepSelectTagsViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepEditValueViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepEditRawViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepSelectActionViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepActionSettingsViewController>();
    InterfaceRegistry::registerAbstractClass<EditorEditStepDateDistributionViewController>();
    InterfaceRegistry::registerClass<EditorSelectActionTableCellView>();
}

} // namespace velloran
