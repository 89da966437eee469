/*
 * Enters the tag panels' window controllers and table cell views in appkit's InterfaceRegistry,
 * one call per class, all from a single function. The list is kept by hand, so a new panel or cell
 * needs its own call here.
 */
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>

#include <VelloranForPhotos/tag_panels/TagFilterOptionsWindowController.h>
#include <VelloranForPhotos/tag_panels/TagManageOptionsWindowController.h>
#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagNamesPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamsPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncDestTagTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncMiddleTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncMoreTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncSourceTagTableCellView.h>
#include <VelloranForPhotos/tag_panels/TagValueSyncWindowController.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerTagPanelClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<TagFilterOptionsWindowController>();
    InterfaceRegistry::registerClass<TagManageOptionsWindowController>();
    InterfaceRegistry::registerClass<TagNamePickerWindowController>();
    // This cell's header arrives through the controller's header, which needs the type as a
    // template argument; the stream picker's cell below comes in the same way.
    InterfaceRegistry::registerClass<TagNamePickerNameTableCellView>();
    InterfaceRegistry::registerClass<TagStreamPickerWindowController>();
    InterfaceRegistry::registerClass<TagStreamPickerNameTableCellView>();
    InterfaceRegistry::registerClass<TagNamesPickerWindowController>();
    InterfaceRegistry::registerClass<TagStreamsPickerWindowController>();
    InterfaceRegistry::registerClass<TagValueSyncWindowController>();
    // Base of TagValueSyncDestTagTableCellView, entered through the abstract form and ahead of
    // that cell; the concrete sync cells each have a call of their own below.
    InterfaceRegistry::registerAbstractClass<TagValueSyncNameTableCellView>();
    InterfaceRegistry::registerClass<TagValueSyncSourceTagTableCellView>();
    InterfaceRegistry::registerClass<TagValueSyncMiddleTableCellView>();
    InterfaceRegistry::registerClass<TagValueSyncDestTagTableCellView>();
    InterfaceRegistry::registerClass<TagValueSyncMoreTableCellView>();
}

} // namespace velloran
