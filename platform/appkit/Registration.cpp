/*
 * Hands the toolkit's classes to InterfaceRegistry, type by type. registerClasses starts with the
 * abstract ones, goes on through views and controls, windows and controllers, menus and bars, and
 * formatters, and ends by calling registerTableClasses for the table and collection classes. Each
 * class is passed as a template argument, so the registry learns it from its type and no instance
 * is made here. Neither function keeps state of its own.
 */
#include <appkit/Registration.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Box.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/Control.h>
#include <appkit/DatePicker.h>
#include <appkit/ImageView.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutlineView.h>
#include <appkit/OverflowRowView.h>
#include <appkit/Panel.h>
#include <appkit/PopUpButton.h>
#include <appkit/Popover.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/Responder.h>
#include <appkit/SavePanel.h>
#include <appkit/ScrollView.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/SidePaneView.h>
#include <appkit/Slider.h>
#include <appkit/SplitView.h>
#include <appkit/StackView.h>
#include <appkit/Stepper.h>
#include <appkit/TableCell.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/TokenField.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/TouchBar.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/VisualEffectView.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <appkit/FormatterProperties.h>

#include <foundation/DateFormatter.h>
#include <foundation/NumberFormatter.h>

namespace appkit {

void registerClasses() {
    // These three go through the abstract call instead of registerClass. Responder comes ahead of
    // classes built on it, such as Popover.
    InterfaceRegistry::registerAbstractClass<Responder>();
    InterfaceRegistry::registerAbstractClass<UserInterfaceItem>();
    InterfaceRegistry::registerAbstractClass<Application>();

    // Views and controls. View stands before ProgressIndicator and Button before PopUpButton, so
    // these bases are registered ahead of the classes that derive from them and inherit their
    // property keys.
    InterfaceRegistry::registerClass<View>();
    InterfaceRegistry::registerClass<Control>();
    InterfaceRegistry::registerClass<TextField>();
    InterfaceRegistry::registerClass<TextView>();
    InterfaceRegistry::registerClass<ClipView>();
    InterfaceRegistry::registerClass<ScrollView>();
    InterfaceRegistry::registerClass<StackView>();
    InterfaceRegistry::registerClass<SplitView>();
    InterfaceRegistry::registerClass<SidePaneView>();
    InterfaceRegistry::registerClass<OverflowRowView>();
    InterfaceRegistry::registerClass<Box>();
    InterfaceRegistry::registerClass<VisualEffectView>();
    InterfaceRegistry::registerClass<Button>();
    InterfaceRegistry::registerClass<PopUpButton>();
    InterfaceRegistry::registerClass<SegmentedControl>();
    InterfaceRegistry::registerClass<SearchField>();
    InterfaceRegistry::registerClass<TokenField>();
    InterfaceRegistry::registerClass<Stepper>();
    InterfaceRegistry::registerClass<Slider>();
    InterfaceRegistry::registerClass<DatePicker>();
    InterfaceRegistry::registerClass<ProgressIndicator>();
    InterfaceRegistry::registerClass<ImageView>();

    InterfaceRegistry::registerClass<Window>();
    InterfaceRegistry::registerClass<Panel>();
    InterfaceRegistry::registerClass<WindowController>();
    InterfaceRegistry::registerClass<ViewController>();
    InterfaceRegistry::registerClass<Alert>();
    InterfaceRegistry::registerClass<SavePanel>();
    // OpenPanel has no include of its own above; its declaration arrives through another header,
    // as do those of TouchBarItem and TableTextFieldCell. Take care when trimming the includes.
    InterfaceRegistry::registerClass<OpenPanel>();
    // Popover derives from Responder, not View, so it belongs with the windows and controllers. It
    // declares no registerProperties of its own.
    InterfaceRegistry::registerClass<Popover>();

    InterfaceRegistry::registerClass<Menu>();
    InterfaceRegistry::registerClass<MenuItem>();
    InterfaceRegistry::registerClass<Toolbar>();
    InterfaceRegistry::registerClass<ToolbarItem>();
    InterfaceRegistry::registerClass<TouchBar>();
    InterfaceRegistry::registerClass<TouchBarItem>();

    // The only two types registered here from the foundation namespace, the rest being appkit's
    // own.
    InterfaceRegistry::registerClass<foundation::NumberFormatter>();
    InterfaceRegistry::registerClass<foundation::DateFormatter>();

    // Table and collection classes are included here, so a caller of registerClasses has no need
    // to call registerTableClasses as well.
    registerTableClasses();
}

// Can also be called alone, and then registers just the table, outline and collection classes with
// their columns, rows, cells and layout. It does not register View, Control or the abstract
// classes; those come only from registerClasses. A new class of this family goes in this list, and
// registerClasses picks it up through its last call.
void registerTableClasses() {
    InterfaceRegistry::registerClass<TableView>();
    InterfaceRegistry::registerClass<OutlineView>();
    InterfaceRegistry::registerClass<TableColumn>();
    InterfaceRegistry::registerClass<TableHeaderView>();
    InterfaceRegistry::registerClass<TableCellView>();
    InterfaceRegistry::registerClass<TableRowView>();
    InterfaceRegistry::registerClass<TableCell>();
    InterfaceRegistry::registerClass<TableTextFieldCell>();
    InterfaceRegistry::registerClass<CollectionView>();
    InterfaceRegistry::registerClass<CollectionViewItem>();
    InterfaceRegistry::registerClass<CollectionViewFlowLayout>();
}

} // namespace appkit
