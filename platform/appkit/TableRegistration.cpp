#include <appkit/TableView.h>

#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/OutlineView.h>
#include <appkit/TableCell.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowView.h>

namespace appkit {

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
