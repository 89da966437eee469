/*
 * Tells the interface registry how to make the keyword manager's window controllers and cells by
 * class name. The info cell is a single C++ class registered once per column, under the class name
 * its column gives, and each registration builds the cell from that column's description.
 */
#include <VelloranForPhotos/editors/keywords/KeywordManagerRegistration.h>

#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordInfoTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordMoreTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordNameTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>
#include <VelloranForPhotos/editors/keywords/KeywordSynonymTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerKeywordManagerClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<KeywordManagerWindowController>();
    InterfaceRegistry::registerClass<KeywordEditItemWindowController>();
    // Made only with its window controller, never by a file.
    InterfaceRegistry::registerAbstractClass<KeywordOutlineViewController>();
    InterfaceRegistry::registerClass<KeywordNameTableCellView>();
    // The factory keeps the column pointer, not a copy of the column, so what columns() points to
    // must stay alive for as long as cells can be made.
    for (const auto* column : KeywordInfoTableCellView::columns())
        InterfaceRegistry::registerClass<KeywordInfoTableCellView>(std::string(column->className), [column] {
            return foundation::make<KeywordInfoTableCellView>(*column);
        });
    InterfaceRegistry::registerClass<KeywordMoreTableCellView>();
    InterfaceRegistry::registerClass<KeywordSynonymTableCellView>();
}

} // namespace velloran
