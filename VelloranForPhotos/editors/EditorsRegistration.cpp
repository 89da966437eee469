#include <VelloranForPhotos/editors/EditorsRegistration.h>

#include <VelloranForPhotos/editors/BooleanEditionViewController.h>
#include <VelloranForPhotos/editors/CountryEditionViewController.h>
#include <VelloranForPhotos/editors/CountryNameTableCellView.h>
#include <VelloranForPhotos/editors/DateTimeActionViewController.h>
#include <VelloranForPhotos/editors/DateTimeEditionViewController.h>
#include <VelloranForPhotos/editors/DropFilesView.h>
#include <VelloranForPhotos/editors/EnumDescriptionTableCellView.h>
#include <VelloranForPhotos/editors/EnumEditionViewController.h>
#include <VelloranForPhotos/editors/ImageB64EditionViewController.h>
#include <VelloranForPhotos/editors/IncrementStepper.h>
#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>
#include <VelloranForPhotos/editors/NumberEditionViewController.h>
#include <VelloranForPhotos/editors/SpeedEditionViewController.h>
#include <VelloranForPhotos/editors/TextEditionViewController.h>
#include <VelloranForPhotos/editors/UnknownEditionViewController.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditionKeywordTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditionViewController.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerEditorClasses() {
    using appkit::InterfaceRegistry;
    // Hosts make editors through their class (EditorClass::make), never an interface file.
    InterfaceRegistry::registerAbstractClass<GenericEditionViewController>();
    InterfaceRegistry::registerAbstractClass<TextEditionViewController>();
    InterfaceRegistry::registerAbstractClass<BooleanEditionViewController>();
    InterfaceRegistry::registerAbstractClass<UnknownEditionViewController>();
    InterfaceRegistry::registerAbstractClass<NotWritableEditionViewController>();
    InterfaceRegistry::registerAbstractClass<NumberEditionViewController>();
    InterfaceRegistry::registerAbstractClass<EnumEditionViewController>();
    InterfaceRegistry::registerAbstractClass<CountryEditionViewController>();
    InterfaceRegistry::registerAbstractClass<SpeedEditionViewController>();
    InterfaceRegistry::registerAbstractClass<DateTimeEditionViewController>();
    InterfaceRegistry::registerAbstractClass<DateTimeActionViewController>();
    InterfaceRegistry::registerAbstractClass<ImageB64EditionViewController>();
    InterfaceRegistry::registerAbstractClass<KeywordEditionViewController>();
    InterfaceRegistry::registerClass<IncrementStepper>();
    InterfaceRegistry::registerClass<EnumDescriptionTableCellView>();
    InterfaceRegistry::registerClass<CountryNameTableCellView>();
    InterfaceRegistry::registerClass<DropFilesView>();
    InterfaceRegistry::registerClass<KeywordEditionKeywordTableCellView>();
}

} // namespace velloran
