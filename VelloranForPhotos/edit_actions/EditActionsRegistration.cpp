#include <VelloranForPhotos/edit_actions/EditActionsRegistration.h>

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
    InterfaceRegistry::registerAbstractClass<PresetEditStepCopyOtherValueViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepSearchAndReplaceViewController>();
    InterfaceRegistry::registerAbstractClass<PresetEditStepEditCurrentValueViewController>();
    InterfaceRegistry::registerClass<PresetSelectTagNameTableCellView>();
}

} // namespace velloran
