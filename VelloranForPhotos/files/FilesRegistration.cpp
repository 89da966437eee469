/*
 * Registers the file side's views, cells, windows and controllers with appkit's InterfaceRegistry,
 * so that interface files can refer to them by class name. The function only fills the registry
 * and creates no window or view itself. Order matters: a base class has to be known before a class
 * that derives from it, which is why avkit's own registration runs in the middle of the list.
 * Abstract bases are entered through a separate call.
 */
#include <VelloranForPhotos/files/FilesRegistration.h>

#include <VelloranForPhotos/files/ClickTextField.h>
#include <VelloranForPhotos/files/FileCollectionView.h>
#include <VelloranForPhotos/files/FileCollectionViewItem.h>
#include <VelloranForPhotos/files/FileFilterOptionsWindowController.h>
#include <VelloranForPhotos/files/FileImportOptionsViewController.h>
#include <VelloranForPhotos/files/FileSelectionTableCellView.h>
#include <VelloranForPhotos/files/FileSortOptionsTableCellView.h>
#include <VelloranForPhotos/files/FileSortOptionsWindowController.h>
#include <VelloranForPhotos/files/FolderSettingsWindowController.h>
#include <VelloranForPhotos/files/GeotagsSyncViewController.h>
#include <VelloranForPhotos/files/GridSliderView.h>
#include <VelloranForPhotos/files/ImageCollectionView.h>
#include <VelloranForPhotos/files/ImageCollectionViewItem.h>
#include <VelloranForPhotos/files/OpenPhotosWindowController.h>
#include <VelloranForPhotos/files/PhotoCollectionView.h>
#include <VelloranForPhotos/files/PhotoCollectionViewItem.h>
#include <VelloranForPhotos/files/QuickLookWindow.h>
#include <VelloranForPhotos/files/QuickLookWindowController.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>

#include <avkit/Registration.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

// A class newly named in an interface file needs its own line here, placed after the line of its
// base class.
void registerFilesClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<TagComparisonGroupTableCellView>();
    InterfaceRegistry::registerClass<TagComparisonValueTableCellView>();
    InterfaceRegistry::registerClass<TagComparisonGroupTableRowView>();
    InterfaceRegistry::registerClass<TagComparisonValueTableRowView>();
    InterfaceRegistry::registerClass<GridSliderView>();
    InterfaceRegistry::registerClass<FileSelectionTableCellView>();
    InterfaceRegistry::registerClass<ClickTextField>();
    InterfaceRegistry::registerClass<ImageCollectionView>();
    InterfaceRegistry::registerClass<FileCollectionView>();
    // Entered as abstract: the registry learns the type as a base, while the concrete items are
    // registered as ordinary classes.
    InterfaceRegistry::registerAbstractClass<ImageCollectionViewItem>();
    InterfaceRegistry::registerClass<FileCollectionViewItem>();
    InterfaceRegistry::registerClass<PhotoCollectionView>();
    InterfaceRegistry::registerClass<PhotoCollectionViewItem>();
    InterfaceRegistry::registerClass<OpenPhotosWindowController>();
    // The panel's player view derives from the player view, which must be known first.
    avkit::registerClasses();
    // The Quick Look group stays below the avkit call, because QuickLookPlayerView relies on it.
    InterfaceRegistry::registerClass<QuickLookWindow>();
    InterfaceRegistry::registerClass<QuickLookPlayerView>();
    // Abstract as well, so it is a base to derive from and not a controller to create directly.
    InterfaceRegistry::registerAbstractClass<QuickLookWindowController>();
    InterfaceRegistry::registerClass<FileFilterOptionsWindowController>();
    // The options controllers name their interface files in defaultNibName, for example
    // FileSortOptionsWindow here and FolderSettingsWindow below.
    InterfaceRegistry::registerClass<FileSortOptionsWindowController>();
    InterfaceRegistry::registerClass<FileSortOptionsTableCellView>();
    InterfaceRegistry::registerClass<FolderSettingsWindowController>();
    InterfaceRegistry::registerClass<FileImportOptionsViewController>();
    InterfaceRegistry::registerClass<GeotagsSyncViewController>();
}

} // namespace velloran
