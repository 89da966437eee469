/*
 * Makes the value editors and their custom views known before interface files are loaded: each
 * editor class object registers itself, and the view classes go straight to the interface
 * registry.
 */
#include <VelloranForPhotos/editors/EditorsRegistration.h>

#include <VelloranForPhotos/editors/CountryNameTableCellView.h>
#include <VelloranForPhotos/editors/DropFilesView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/EnumDescriptionTableCellView.h>
#include <VelloranForPhotos/editors/IncrementStepper.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditionKeywordTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerEditorClasses() {
    using appkit::InterfaceRegistry;
    for (const auto* editorClass : EditorClasses::all())
        editorClass->registerEditor();
    // These are views rather than editors, so EditorClasses::all() does not hold them and each
    // needs its own line here.
    InterfaceRegistry::registerClass<IncrementStepper>();
    InterfaceRegistry::registerClass<EnumDescriptionTableCellView>();
    InterfaceRegistry::registerClass<CountryNameTableCellView>();
    InterfaceRegistry::registerClass<DropFilesView>();
    InterfaceRegistry::registerClass<KeywordEditionKeywordTableCellView>();
}

} // namespace velloran
