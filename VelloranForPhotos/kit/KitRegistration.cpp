#include <VelloranForPhotos/viewer/ViewerKitRegistration.h>

#include <VelloranForPhotos/viewer/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/viewer/ContentItemTableCellView.h>
#include <VelloranForPhotos/viewer/ContentLabelView.h>
#include <VelloranForPhotos/viewer/ContentTableRowView.h>
#include <VelloranForPhotos/viewer/ContentValueTableCellView.h>
#include <VelloranForPhotos/viewer/ContentValueView.h>
#include <VelloranForPhotos/viewer/FileButtonTableCellView.h>
#include <VelloranForPhotos/viewer/FileHeaderTableCellView.h>
#include <VelloranForPhotos/viewer/FileImageTableCellView.h>
#include <VelloranForPhotos/viewer/FileItemTableCellView.h>
#include <VelloranForPhotos/viewer/FileMoreTableCellView.h>
#include <VelloranForPhotos/viewer/FileTableRowView.h>
#include <VelloranForPhotos/viewer/FileTextTableCellView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerViewerKitClasses()
{
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<ContentLabelView>();
    InterfaceRegistry::registerClass<ContentValueView>();
    InterfaceRegistry::registerClass<ContentItemTableCellView>();
    InterfaceRegistry::registerClass<ContentValueTableCellView>();
    InterfaceRegistry::registerClass<ContentHeaderTableCellView>();
    InterfaceRegistry::registerClass<ContentTableRowView>();
    InterfaceRegistry::registerClass<FileItemTableCellView>();
    InterfaceRegistry::registerClass<FileTextTableCellView>();
    InterfaceRegistry::registerClass<FileImageTableCellView>();
    InterfaceRegistry::registerClass<FileButtonTableCellView>();
    InterfaceRegistry::registerClass<FileMoreTableCellView>();
    InterfaceRegistry::registerClass<FileHeaderTableCellView>();
    InterfaceRegistry::registerClass<FileTableRowView>();
}

} // namespace velloran
