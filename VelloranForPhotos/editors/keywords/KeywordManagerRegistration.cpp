#include <VelloranForPhotos/editors/keywords/KeywordManagerRegistration.h>

#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordHeaderTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordMoreTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordNameTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>
#include <VelloranForPhotos/editors/keywords/KeywordPersonTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordSynonymTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordSynonymsTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerKeywordManagerClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<KeywordManagerWindowController>();
    InterfaceRegistry::registerClass<KeywordEditItemWindowController>();
    // Made only with its window controller, never by a file.
    InterfaceRegistry::registerAbstractClass<KeywordOutlineViewController>();
    InterfaceRegistry::registerClass<KeywordNameTableCellView>();
    InterfaceRegistry::registerClass<KeywordHeaderTableCellView>();
    InterfaceRegistry::registerClass<KeywordPersonTableCellView>();
    InterfaceRegistry::registerClass<KeywordSynonymsTableCellView>();
    InterfaceRegistry::registerClass<KeywordMoreTableCellView>();
    InterfaceRegistry::registerClass<KeywordSynonymTableCellView>();
}

} // namespace velloran
