/*
 * Makes the kit's views known to interface files: the content views and cells, the file list cells
 * and row, and the small helper views. Interface files refer to a class by name, so a class they
 * use has to be registered, and renaming one means changing those files too.
 */
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <VelloranForPhotos/kit/BackgroundButton.h>
#include <VelloranForPhotos/kit/BackgroundControlColor.h>
#include <VelloranForPhotos/kit/BackgroundImageView.h>
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/ContentItemTableCellView.h>
#include <VelloranForPhotos/kit/ContentLabelView.h>
#include <VelloranForPhotos/kit/ContentTableRowView.h>
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>
#include <VelloranForPhotos/kit/ContentValueView.h>
#include <VelloranForPhotos/kit/FileButtonTableCellView.h>
#include <VelloranForPhotos/kit/FileHeaderTableCellView.h>
#include <VelloranForPhotos/kit/FileImageTableCellView.h>
#include <VelloranForPhotos/kit/FileItemTableCellView.h>
#include <VelloranForPhotos/kit/FileMoreTableCellView.h>
#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/kit/FileTextTableCellView.h>
#include <VelloranForPhotos/kit/FixedProgressIndicator.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>
#include <VelloranForPhotos/kit/RightClickOutlineView.h>
#include <VelloranForPhotos/kit/RightClickTableView.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

void registerKitClasses() {
    using appkit::InterfaceRegistry;
    InterfaceRegistry::registerClass<ContentLabelView>();
    InterfaceRegistry::registerClass<ContentValueView>();
    InterfaceRegistry::registerClass<ContentItemTableCellView>();
    InterfaceRegistry::registerClass<ContentValueTableCellView>();
    InterfaceRegistry::registerClass<ContentHeaderTableCellView>();
    InterfaceRegistry::registerClass<ContentTableRowView>();
    // The file cells add their subviews in awakeFromNib(), so one loaded from an interface file
    // builds itself, while one made in code needs a call to addComponentsToView(). The base class
    // is registered too and, used alone, gives a cell with an empty stack.
    InterfaceRegistry::registerClass<FileItemTableCellView>();
    InterfaceRegistry::registerClass<FileTextTableCellView>();
    InterfaceRegistry::registerClass<FileImageTableCellView>();
    InterfaceRegistry::registerClass<FileButtonTableCellView>();
    InterfaceRegistry::registerClass<FileMoreTableCellView>();
    InterfaceRegistry::registerClass<FileHeaderTableCellView>();
    // FileTableRowView::reusedOrMade() makes this row in code when the table has none to give, so
    // that path does not need the entry here.
    InterfaceRegistry::registerClass<FileTableRowView>();
    // From here on the names are those that registerHelperClasses() registers too.
    InterfaceRegistry::registerClass<VlDatePicker>();
    InterfaceRegistry::registerClass<PlaceholderTextView>();
    InterfaceRegistry::registerClass<FixedProgressIndicator>();
    InterfaceRegistry::registerClass<BackgroundControlColor>();
    InterfaceRegistry::registerClass<BackgroundImageView>();
    InterfaceRegistry::registerClass<BackgroundButton>();
    InterfaceRegistry::registerClass<RightClickTableView>();
    InterfaceRegistry::registerClass<RightClickOutlineView>();
}

} // namespace velloran
