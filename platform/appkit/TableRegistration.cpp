/*
 * Ties the names used in interface files to the table's setters, outlets and actions, and makes
 * the table and collection view classes known to the interface registry. Plain values go straight
 * to a setter, while columns, the header view and prototypes pass through small functions that
 * first build objects from their descriptions with the loading context. The functions here only
 * fill the tables they are given; the setters run later, when an entry is applied to an object.
 */
#include <appkit/TableView.h>

#include <appkit/CollectionView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/OutletTable.h>
#include <appkit/OutlineView.h>
#include <appkit/PropertyTable.h>
#include <appkit/TableCell.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableRowView.h>

namespace appkit {

// What interface files set on a table, and the actions it answers.

void TableView::registerProperties(PropertyTable& table) {
    // The strings are the keys interface files use, so renaming one breaks the files that set it,
    // even if the setter keeps its name.
    table.add("rowHeight", &TableView::setRowHeight);
    table.add("intercellSpacing", &TableView::setIntercellSpacing);
    table.add("allowsMultipleSelection", &TableView::setAllowsMultipleSelection);
    table.add("allowsEmptySelection", &TableView::setAllowsEmptySelection);
    table.add("allowsColumnReordering", &TableView::setAllowsColumnReordering);
    table.add("allowsColumnResizing", &TableView::setAllowsColumnResizing);
    table.add("columnAutoresizingStyle", &TableView::setColumnAutoresizingStyle);
    table.add("cellBased", &TableView::setCellBased);
    table.add("doubleAction", &TableView::setDoubleAction);
    // The whole list is built first and handed over in one call. The cast is unchecked, here and
    // in the entries below, so these entries may only be applied to a TableView or a class derived
    // from it.
    table.add("tableColumns", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<TableView&>(object).setTableColumns(
                      context.buildListAs<TableColumn>(value, "tableColumns"));
              });
    // null: a table without a header; else the header view's description.
    table.add("headerView", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  // The entry accepts any kind of value because both null and an object are
                  // meaningful, so the kinds are told apart here: null takes the header away, an
                  // object is built as a header view, and a number, string or list is reported as
                  // a failure.
                  auto& tableView = static_cast<TableView&>(object);
                  if (value.is_null())
                      tableView.setHeaderView(nullptr);
                  else if (value.is_object())
                      tableView.setHeaderView(context.buildAs<TableHeaderView>(value, "headerView"));
                  else
                      context.fail("headerView must be null or a TableHeaderView");
              });
    table.add("prototypes", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  if (!value.is_array()) context.fail("prototypes must be a list of objects");
                  // Each element becomes a prototype of its own, registered in list order; an
                  // empty list registers nothing.
                  for (const auto& description : value)
                      static_cast<TableView&>(object).registerPrototype(context.makePrototype(description));
              });
}

// Outlet values arrive as plain objects and are passed on as they are. Whether the object can
// really serve as a data source or delegate is not checked here but left to the two setters.
void TableView::registerOutlets(OutletTable& table) {
    table.addSetter<TableView>("dataSource", std::function<void(TableView&, const Ref<foundation::Object>&)>(
                                                 [](TableView& view, const Ref<foundation::Object>& value) {
                                                     view.setDataSource(value);
                                                 }));
    table.addSetter<TableView>("delegate", std::function<void(TableView&, const Ref<foundation::Object>&)>(
                                               [](TableView& view, const Ref<foundation::Object>& value) {
                                                   view.setDelegate(value);
                                               }));
}

// Each key is the method's name with a colon after it, the usual form for an action that takes a
// sender. The lookup is by string, so a key has to match what the sender uses, colon included.
void TableView::registerActions(foundation::ActionTable& table) {
    table.add("moveUp:", &TableView::moveUp);
    table.add("moveDown:", &TableView::moveDown);
    table.add("moveUpAndModifySelection:", &TableView::moveUpAndModifySelection);
    table.add("moveDownAndModifySelection:", &TableView::moveDownAndModifySelection);
    table.add("pageUpAndModifySelection:", &TableView::pageUpAndModifySelection);
    table.add("pageDownAndModifySelection:", &TableView::pageDownAndModifySelection);
    table.add("moveToBeginningOfDocumentAndModifySelection:",
              &TableView::moveToBeginningOfDocumentAndModifySelection);
    table.add("moveToEndOfDocumentAndModifySelection:", &TableView::moveToEndOfDocumentAndModifySelection);
    table.add("selectAll:", &TableView::selectAll);
    table.add("deselectAll:", &TableView::deselectAll);
}

// Classes are registered by type alone, with no name passed, so whatever the registry needs to
// know comes from the class itself. A further class of this family that interface files are to
// create needs its own line here.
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
