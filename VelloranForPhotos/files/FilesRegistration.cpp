#include <VelloranForPhotos/files/FilesRegistration.h>

#include <VelloranForPhotos/files/FileFilterOptionsWindowController.h>
#include <VelloranForPhotos/files/FileImportOptionsViewController.h>
#include <VelloranForPhotos/files/FileSortOptionsTableCellView.h>
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>
#include <VelloranForPhotos/files/FolderSettingsWindowController.h>
#include <VelloranForPhotos/files/GeotagsSyncViewController.h>
#include <VelloranForPhotos/files/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/TagComparisonValueTableRowView.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerFilesClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<TagComparisonGroupTableCellView>();
    InterfaceRegistry::registerClass<TagComparisonValueTableCellView>();
    InterfaceRegistry::registerClass<TagComparisonGroupTableRowView>();
    InterfaceRegistry::registerClass<TagComparisonValueTableRowView>();
    InterfaceRegistry::registerClass<FileFilterOptionsWindowController>();
    InterfaceRegistry::registerClass<FileSortOptionsWindowController>();
    InterfaceRegistry::registerClass<FileSortOptionsTableCellView>();
    InterfaceRegistry::registerClass<FolderSettingsWindowController>();
    InterfaceRegistry::registerClass<FileImportOptionsViewController>();
    InterfaceRegistry::registerClass<GeotagsSyncViewController>();
}

} // namespace velloran
