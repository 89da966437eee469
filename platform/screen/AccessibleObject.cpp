/*
 * Puts AccessibleNodes before assistive technologies as ATK objects, by filling ATK's class and
 * interface tables with functions that answer from a node. A call finds its node through the
 * pointer in the instance, asks it at that moment, and turns the answer into ATK's form: a gint, a
 * referenced object or memory from GLib's allocator. makeAccessibleObject picks the GObject type
 * by the node's interface bits, and typeFor registers that type the first time it is needed.
 * detachAccessibleObject clears the pointer, after which the functions that ask a node fall back
 * to null, zero, FALSE or the defunct state.
 */
#include "AccessibleObject.h"

#include "AccessibleNode.h"
#include "AccessibleTextInterface.h"
#include "AccessibleTree.h"

#include <glib-object.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace screen {

namespace accessible_object {

// GObject treats the start of this memory as the AtkObject, so parent has to stay the first
// member. The node is not owned: makeAccessibleObject sets the pointer and detachAccessibleObject
// clears it.
struct Instance {
    AtkObject parent;
    AccessibleNode* node;
};

// Adds nothing to ATK's class, but typeFor needs its size to register the types.
struct Class {
    AtkObjectClass parent;
};

// The cast is unchecked, so the object has to be of a type made by typeFor. That holds for the
// functions installed in the tables below; objects from elsewhere go through accessibleNodeOf,
// which looks at the type first. An interface pointer such as AtkComponent* has the address of the
// instance itself, so it can be passed as it is.
AccessibleNode* nodeOf(gpointer object) {
    return object ? static_cast<Instance*>(object)->node : nullptr;
}

// The result is borrowed, for the ATK functions whose caller does not release what it gets.
AtkObject* objectOf(AccessibleNode* node) {
    return node ? node->object() : nullptr;
}

// Adds a reference for the ATK functions whose caller unrefs the result, such as ref_child and
// ref_at. Returning a borrowed object there would let the caller drop a reference it does not own.
AtkObject* refObject(AccessibleNode* node) {
    auto* object = objectOf(node);
    return object ? static_cast<AtkObject*>(g_object_ref(object)) : nullptr;
}

// AtkObject

const gchar* getName(AtkObject* object) {
    // ATK does not free this string, so it has to outlive the call. That is why the node's cached
    // name is handed out and not the text of a local.
    auto* node = nodeOf(object);
    return node ? node->cachedName() : nullptr;
}

const gchar* getDescription(AtkObject* object) {
    auto* node = nodeOf(object);
    return node ? node->cachedDescription() : nullptr;
}

// A node with no parent node sits directly below the root, so the tree's root object is its
// parent. AccessibleTree::rootChildren clears the parent of its nodes for this. No reference is
// added, as ATK expects of get_parent.
AtkObject* getParent(AtkObject* object) {
    auto* node = nodeOf(object);
    if (!node) return nullptr;
    if (auto* parent = node->parent()) return parent->object();
    return node->tree().rootObject();
}

gint getChildCount(AtkObject* object) {
    auto* node = nodeOf(object);
    return node ? static_cast<gint>(node->children().size()) : 0;
}

// The index is checked against the same list it is taken from. If children went away since the
// caller counted them, the answer is null and not a read past the end.
AtkObject* refChild(AtkObject* object, gint index) {
    auto* node = nodeOf(object);
    if (!node || index < 0) return nullptr;
    auto children = node->children();
    if (static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return refObject(children[static_cast<std::size_t>(index)]);
}

// A detached object has no place among its siblings, which ATK writes as -1.
gint getIndexInParent(AtkObject* object) {
    auto* node = nodeOf(object);
    return node ? node->indexInParent() : -1;
}

AtkRole getRole(AtkObject* object) {
    auto* node = nodeOf(object);
    return node ? node->role() : ATK_ROLE_INVALID;
}

// The set is new and belongs to the caller. A detached object reports the defunct state alone,
// which tells the assistive technology to drop it.
AtkStateSet* refStateSet(AtkObject* object) {
    auto* set = atk_state_set_new();
    auto* node = nodeOf(object);
    if (!node) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    AccessibleStates states;
    node->addStates(states);
    // ATK_STATE_INVALID and ATK_STATE_LAST_DEFINED mark the two ends of the enum and are no
    // states, so the loop runs strictly between them.
    for (int state = ATK_STATE_INVALID + 1; state < ATK_STATE_LAST_DEFINED; ++state)
        if (states.has(static_cast<AtkStateType>(state)))
            atk_state_set_add_state(set, static_cast<AtkStateType>(state));
    return set;
}

// The caller frees the list along with its names and values, so all of it comes from GLib's
// allocator, the constant strings included. The node is not asked, so a detached object answers
// the same.
AtkAttributeSet* getAttributes(AtkObject*) {
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("toolkit");
    attribute->value = g_strdup("velloran");
    return g_slist_append(nullptr, attribute);
}

// AtkComponent

void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    *x = *y = *width = *height = 0;
    // The zeros written above are the answer on each early return: a detached node, a node without
    // a frame, or a window that has no position yet.
    auto* node = nodeOf(component);
    if (!node) return;
    auto frame = node->frameInWindow();
    if (!frame) return;
    // The frame goes from the window's coordinates to those the caller named. The four numbers are
    // then rounded separately: an x of 10.4 and a width of 20.4 give 10 and 20, though the right
    // edge at 30.8 would round to 31.
    auto rect = node->tree().toScreen(*frame, type);
    if (!rect) return;
    *x = static_cast<gint>(std::lround(rect->minX()));
    *y = static_cast<gint>(std::lround(rect->minY()));
    *width = static_cast<gint>(std::lround(rect->width()));
    *height = static_cast<gint>(std::lround(rect->height()));
}

gboolean grabFocus(AtkComponent* component) {
    auto* node = nodeOf(component);
    return node && node->grabFocus();
}

// Runs the way of getExtents backwards: the point is brought into the window's coordinates, and
// the node finds the child there. Where there is no child, refObject passes the null on.
AtkObject* refAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType type) {
    auto* node = nodeOf(component);
    if (!node) return nullptr;
    auto point = node->tree().fromScreen({static_cast<double>(x), static_cast<double>(y)}, type);
    if (!point) return nullptr;
    return refObject(node->childAt(*point));
}

// The same layer that makeAccessibleObject writes into the object's field; the two have to agree.
AtkLayer getLayer(AtkComponent*) {
    return ATK_LAYER_WIDGET;
}

void componentInit(AtkComponentIface* iface) {
    iface->get_extents = getExtents;
    iface->grab_focus = grabFocus;
    iface->ref_accessible_at_point = refAccessibleAtPoint;
    iface->get_layer = getLayer;
}

// AtkAction

gint actionCount(AtkAction* action) {
    auto* node = nodeOf(action);
    return node ? static_cast<gint>(node->actionNames().size()) : 0;
}

// What doAction leaves for the main loop. The reference keeps the object alive until then. The
// action is kept by name and not by index, so a list of actions that changes in between cannot
// make the index mean another action.
struct PendingAction {
    AtkObject* object;
    std::string name;
};

// Looks the node up again, since it may have been detached while the action waited; then nothing
// is done. The reference is dropped after the action has run, so the object lasts through it. The
// source has to be removed, because its data is deleted here.
gboolean runPendingAction(gpointer data) {
    auto* pending = static_cast<PendingAction*>(data);
    if (auto* node = nodeOf(pending->object)) node->doAction(pending->name);
    g_object_unref(pending->object);
    delete pending;
    return G_SOURCE_REMOVE;
}

// TRUE means that the action was found and queued, not that it has been carried out.
gboolean doAction(AtkAction* action, gint index) {
    auto* node = nodeOf(action);
    if (!node || index < 0) return FALSE;
    auto names = node->actionNames();
    if (static_cast<std::size_t>(index) >= names.size()) return FALSE;
    // The answer goes back at once: what the action does may open a sheet or run a modal alert, and the
    // assistive technology waits for the answer meanwhile.
    auto* pending =
        new PendingAction{ATK_OBJECT(g_object_ref(G_OBJECT(action))), names[static_cast<std::size_t>(index)]};
    // The default priority runs ahead of GLib's usual idle priority, so the action does not wait
    // behind idle work. No destroy function is given, since runPendingAction frees its data
    // itself.
    g_idle_add_full(G_PRIORITY_DEFAULT, runPendingAction, pending, nullptr);
    return TRUE;
}

const gchar* actionName(AtkAction* action, gint index) {
    auto* node = nodeOf(action);
    return node ? node->cachedActionName(index) : nullptr;
}

const gchar* actionDescription(AtkAction*, gint) {
    return nullptr;
}

const gchar* actionKeybinding(AtkAction*, gint) {
    return nullptr;
}

void actionInit(AtkActionIface* iface) {
    iface->get_n_actions = actionCount;
    iface->do_action = doAction;
    iface->get_name = actionName;
    // The node has one name for an action, so the plain and the localized name are the same.
    iface->get_localized_name = actionName;
    iface->get_description = actionDescription;
    iface->get_keybinding = actionKeybinding;
}

// AtkValue

std::optional<AccessibleRange> rangeOf(gpointer object) {
    // Empty both for a detached object and for a node that has no range. The callers do not tell
    // the two apart.
    auto* node = nodeOf(object);
    return node ? node->range() : std::nullopt;
}

// g_value_init needs a zeroed value and must come before the number is set.
void setDouble(GValue* value, double number) {
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

// With no range the defaults of AccessibleRange stand in, because this function has no way to
// report failure. The minimum, maximum and increment below do the same, while getRange can answer
// null.
void getCurrentValue(AtkValue* object, GValue* value) {
    setDouble(value, rangeOf(object).value_or(AccessibleRange{}).value);
}

void getMinimumValue(AtkValue* object, GValue* value) {
    setDouble(value, rangeOf(object).value_or(AccessibleRange{}).minimum);
}

void getMaximumValue(AtkValue* object, GValue* value) {
    setDouble(value, rangeOf(object).value_or(AccessibleRange{}).maximum);
}

void getMinimumIncrement(AtkValue* object, GValue* value) {
    setDouble(value, rangeOf(object).value_or(AccessibleRange{}).increment);
}

// Takes a double alone, the type that setDouble hands out. A GValue holding an integer is refused,
// not converted.
gboolean setCurrentValue(AtkValue* object, const GValue* value) {
    auto* node = nodeOf(object);
    if (!node || !G_VALUE_HOLDS_DOUBLE(value)) return FALSE;
    return node->setValue(g_value_get_double(value));
}

// Either pointer may be null when the caller wants just the other part. The text is a copy for the
// caller to free, and an empty text is given as null.
void getValueAndText(AtkValue* object, gdouble* value, gchar** text) {
    auto range = rangeOf(object).value_or(AccessibleRange{});
    if (value) *value = range.value;
    if (text) *text = range.text.empty() ? nullptr : g_strdup(range.text.c_str());
}

// The caller owns the new range. Its last argument, a description of the range, is left out.
AtkRange* getRange(AtkValue* object) {
    auto range = rangeOf(object);
    if (!range) return nullptr;
    return atk_range_new(range->minimum, range->maximum, nullptr);
}

gdouble getIncrement(AtkValue* object) {
    return rangeOf(object).value_or(AccessibleRange{}).increment;
}

void setValue(AtkValue* object, gdouble value) {
    if (auto* node = nodeOf(object)) node->setValue(value);
}

void valueInit(AtkValueIface* iface) {
    // ATK has deprecated the functions that carry a GValue, and the macros quiet the warnings for
    // filling them in. Both sets are filled, so callers of the older and of the newer interface
    // reach the same node.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    iface->get_current_value = getCurrentValue;
    iface->get_maximum_value = getMaximumValue;
    iface->get_minimum_value = getMinimumValue;
    iface->get_minimum_increment = getMinimumIncrement;
    iface->set_current_value = setCurrentValue;
    G_GNUC_END_IGNORE_DEPRECATIONS
    iface->get_value_and_text = getValueAndText;
    iface->get_range = getRange;
    iface->get_increment = getIncrement;
    iface->set_value = setValue;
}

// AtkTable

AtkObject* tableRefAt(AtkTable* object, gint row, gint column) {
    auto* node = nodeOf(object);
    return node ? refObject(node->cell(row, column)) : nullptr;
}

gint tableColumnCount(AtkTable* object) {
    auto* node = nodeOf(object);
    return node ? node->columnCount() : 0;
}

gint tableRowCount(AtkTable* object) {
    auto* node = nodeOf(object);
    return node ? node->rowCount() : 0;
}

// Cells are numbered row by row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9. A detached
// table has 0 columns, so each column is out of range and the answer is -1.
gint tableIndexAt(AtkTable* object, gint row, gint column) {
    const gint columns = tableColumnCount(object);
    return row < 0 || column < 0 || column >= columns ? -1 : row * columns + column;
}

// Undoes tableIndexAt: with 4 columns, index 9 is in column 9 % 4 = 1. The check for columns also
// keeps a detached or empty table from dividing by zero.
gint tableColumnAtIndex(AtkTable* object, gint index) {
    const gint columns = tableColumnCount(object);
    return columns > 0 && index >= 0 ? index % columns : -1;
}

// The other half of the index: with 4 columns, index 9 is in row 9 / 4 = 2.
gint tableRowAtIndex(AtkTable* object, gint index) {
    const gint columns = tableColumnCount(object);
    return columns > 0 && index >= 0 ? index / columns : -1;
}

// ATK does not release this result, unlike that of ref_at, so it goes out through objectOf without
// a new reference.
AtkObject* tableColumnHeader(AtkTable* object, gint column) {
    auto* node = nodeOf(object);
    return node ? objectOf(node->columnHeader(column)) : nullptr;
}

// A column is described by the name of its header, and has no description without one.
const gchar* tableColumnDescription(AtkTable* object, gint column) {
    auto* node = nodeOf(object);
    auto* header = node ? node->columnHeader(column) : nullptr;
    return header ? header->cachedName() : nullptr;
}

// The caller may pass a null pointer to learn the count alone. Otherwise it gets an array to
// release with g_free, or null if no row is selected.
gint tableSelectedRows(AtkTable* object, gint** selected) {
    auto* node = nodeOf(object);
    if (selected) *selected = nullptr;
    if (!node) return 0;
    auto rows = node->selectedRows();
    if (selected && !rows.empty()) {
        *selected = static_cast<gint*>(g_malloc(sizeof(gint) * rows.size()));
        std::copy(rows.begin(), rows.end(), *selected);
    }
    return static_cast<gint>(rows.size());
}

// Searches the list of selected rows on each call, so the cost grows with the size of the
// selection.
gboolean tableIsRowSelected(AtkTable* object, gint row) {
    auto* node = nodeOf(object);
    if (!node) return FALSE;
    auto rows = node->selectedRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Selection goes by whole rows: a cell is selected when its row is, whatever its column.
gboolean tableIsSelected(AtkTable* object, gint row, gint) {
    return tableIsRowSelected(object, row);
}

// The flag given to selectRow tells adding a row from taking it away, which
// tableRemoveRowSelection does with false.
gboolean tableAddRowSelection(AtkTable* object, gint row) {
    auto* node = nodeOf(object);
    return node && node->selectRow(row, true);
}

gboolean tableRemoveRowSelection(AtkTable* object, gint row) {
    auto* node = nodeOf(object);
    return node && node->selectRow(row, false);
}

void tableInit(AtkTableIface* iface) {
    iface->ref_at = tableRefAt;
    iface->get_index_at = tableIndexAt;
    iface->get_column_at_index = tableColumnAtIndex;
    iface->get_row_at_index = tableRowAtIndex;
    iface->get_n_columns = tableColumnCount;
    iface->get_n_rows = tableRowCount;
    iface->get_column_header = tableColumnHeader;
    iface->get_column_description = tableColumnDescription;
    iface->get_selected_rows = tableSelectedRows;
    iface->is_row_selected = tableIsRowSelected;
    iface->is_selected = tableIsSelected;
    iface->add_row_selection = tableAddRowSelection;
    iface->remove_row_selection = tableRemoveRowSelection;
}

// AtkTableCell

gint cellSpan(AtkTableCell*) {
    // No cell covers more than one row or column, so one function serves for both spans.
    return 1;
}

// Row and column are written just on TRUE; on FALSE the caller's variables keep what they held.
gboolean cellPosition(AtkTableCell* object, gint* row, gint* column) {
    auto* node = nodeOf(object);
    auto position = node ? node->cellPosition() : std::nullopt;
    if (!position) return FALSE;
    *row = position->first;
    *column = position->second;
    return TRUE;
}

// The spans are set even if the position is not known and the answer is FALSE.
gboolean cellRowColumnSpan(AtkTableCell* object, gint* row, gint* column, gint* rowSpan, gint* columnSpan) {
    *rowSpan = *columnSpan = 1;
    return cellPosition(object, row, column);
}

// Gives the one header of the cell's column, or an empty array when the cell has no position,
// table or header. The array unrefs its elements when it is freed, so the header goes in with a
// reference of its own.
GPtrArray* cellColumnHeaders(AtkTableCell* object) {
    auto* array = g_ptr_array_new_with_free_func(g_object_unref);
    auto* node = nodeOf(object);
    auto position = node ? node->cellPosition() : std::nullopt;
    auto* table = node ? node->table() : nullptr;
    if (position && table)
        if (auto* header = refObject(table->columnHeader(position->second))) g_ptr_array_add(array, header);
    return array;
}

// There are no row headers, which is told by an empty array and not by null, so the caller can
// read its length.
GPtrArray* cellRowHeaders(AtkTableCell*) {
    return g_ptr_array_new_with_free_func(g_object_unref);
}

AtkObject* cellTable(AtkTableCell* object) {
    auto* node = nodeOf(object);
    return node ? refObject(node->table()) : nullptr;
}

void tableCellInit(AtkTableCellIface* iface) {
    iface->get_column_span = cellSpan;
    iface->get_row_span = cellSpan;
    iface->get_position = cellPosition;
    iface->get_row_column_span = cellRowColumnSpan;
    iface->get_column_header_cells = cellColumnHeaders;
    iface->get_row_header_cells = cellRowHeaders;
    iface->get_table = cellTable;
}

// AtkSelection

gboolean selectionAdd(AtkSelection* object, gint index) {
    // The index counts all children here, as it does in selectionIsSelected. In selectionRemove
    // and selectionRef it counts the selected ones.
    auto* node = nodeOf(object);
    return node && node->selectChild(index, true);
}

// The index is a place in the selection and has to be turned into a child's index: with children 2
// and 5 selected, index 1 deselects child 5.
gboolean selectionRemove(AtkSelection* object, gint index) {
    auto* node = nodeOf(object);
    if (!node || index < 0) return FALSE;
    auto selected = node->selectedChildren();
    if (static_cast<std::size_t>(index) >= selected.size()) return FALSE;
    return node->selectChild(selected[static_cast<std::size_t>(index)], false);
}

gboolean selectionClear(AtkSelection* object) {
    auto* node = nodeOf(object);
    if (!node) return FALSE;
    // selectChild stands before the && so that it runs for the remaining children too after one
    // has refused. An empty selection counts as cleared.
    bool cleared = true;
    for (int child : node->selectedChildren())
        cleared = node->selectChild(child, false) && cleared;
    return cleared;
}

// Two steps lead to the child: with children 2 and 5 selected, index 1 gives child 5, which is
// then taken from the list of children. The second check is needed because the two lists come from
// separate calls; with five children or fewer the answer is null.
AtkObject* selectionRef(AtkSelection* object, gint index) {
    auto* node = nodeOf(object);
    if (!node || index < 0) return nullptr;
    auto selected = node->selectedChildren();
    if (static_cast<std::size_t>(index) >= selected.size()) return nullptr;
    auto children = node->children();
    const auto child = static_cast<std::size_t>(selected[static_cast<std::size_t>(index)]);
    return child < children.size() ? refObject(children[child]) : nullptr;
}

gint selectionCount(AtkSelection* object) {
    auto* node = nodeOf(object);
    return node ? static_cast<gint>(node->selectedChildren().size()) : 0;
}

gboolean selectionIsSelected(AtkSelection* object, gint index) {
    auto* node = nodeOf(object);
    if (!node) return FALSE;
    auto selected = node->selectedChildren();
    return std::find(selected.begin(), selected.end(), index) != selected.end();
}

void selectionInit(AtkSelectionIface* iface) {
    iface->add_selection = selectionAdd;
    iface->remove_selection = selectionRemove;
    iface->clear_selection = selectionClear;
    iface->ref_selection = selectionRef;
    iface->get_selection_count = selectionCount;
    iface->is_child_selected = selectionIsSelected;
}

// AtkImage

const gchar* imageDescription(AtkImage* object) {
    auto* node = nodeOf(object);
    return node ? node->cachedDescription() : nullptr;
}

void imageSize(AtkImage* object, gint* width, gint* height) {
    *width = *height = -1;
    // The -1 written above is how ATK says that the size is not known.
    auto* node = nodeOf(object);
    auto size = node ? node->imageSize() : std::nullopt;
    if (!size) return;
    *width = static_cast<gint>(std::lround(size->width));
    *height = static_cast<gint>(std::lround(size->height));
}

// The position is that of the whole element. getExtents writes through all four pointers, so the
// unwanted size needs variables too. The cast to AtkComponent holds because typeFor gives that
// interface to each type.
void imagePosition(AtkImage* object, gint* x, gint* y, AtkCoordType type) {
    gint width = 0;
    gint height = 0;
    getExtents(ATK_COMPONENT(object), x, y, &width, &height, type);
}

void imageInit(AtkImageIface* iface) {
    iface->get_image_description = imageDescription;
    iface->get_image_size = imageSize;
    iface->get_image_position = imagePosition;
}

// Types

void classInit(gpointer klass, gpointer) {
    // GObject runs this once for each registered type, when its class is first needed. The
    // functions replace those of AtkObject, which would answer from fields of the object and not
    // from the node.
    auto* object = ATK_OBJECT_CLASS(klass);
    object->get_name = getName;
    object->get_description = getDescription;
    object->get_parent = getParent;
    object->get_n_children = getChildCount;
    object->ref_child = refChild;
    object->get_index_in_parent = getIndexInParent;
    object->get_role = getRole;
    object->ref_state_set = refStateSet;
    object->get_attributes = getAttributes;
}

// GObject wants an init function that takes two untyped pointers. The template makes one of that
// shape around each typed init function, so no function pointer has to be cast.
template <typename Iface, void (*init)(Iface*)> void interfaceInit(gpointer iface, gpointer) {
    init(static_cast<Iface*>(iface));
}

void addInterface(GType type, GType interface, GInterfaceInitFunc init) {
    const GInterfaceInfo info{init, nullptr, nullptr};
    g_type_add_interface_static(type, interface, &info);
}

// Nodes with the same set of interfaces share a type. The map is needed for more than speed: a
// static type lasts as long as the process, and its name cannot be registered twice. The map has
// no lock, so calls have to come from one thread.
GType typeFor(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    if (auto it = types.find(interfaces); it != types.end()) return it->second;
    const GTypeInfo info{sizeof(Class), nullptr,          nullptr, classInit, nullptr,
                         nullptr,       sizeof(Instance), 0,       nullptr,   nullptr};
    // The bits make the name unique: a set with the value 5 ends in "5". isOurs knows the types by
    // the part before the number, so the two strings have to change together.
    const std::string name = "VelloranAccessible" + std::to_string(interfaces);
    const GType type = g_type_register_static(ATK_TYPE_OBJECT, name.c_str(), &info, GTypeFlags(0));
    // Each type has a place on the screen, so this interface does not depend on a bit. The
    // interfaces are added before the type is handed out, and so before its first object exists.
    addInterface(type, ATK_TYPE_COMPONENT, interfaceInit<AtkComponentIface, componentInit>);
    if (interfaces & accessible::action)
        addInterface(type, ATK_TYPE_ACTION, interfaceInit<AtkActionIface, actionInit>);
    if (interfaces & accessible::text)
        addInterface(type, ATK_TYPE_TEXT, interfaceInit<AtkTextIface, initAccessibleText>);
    if (interfaces & accessible::editableText)
        addInterface(type, ATK_TYPE_EDITABLE_TEXT,
                     interfaceInit<AtkEditableTextIface, initAccessibleEditableText>);
    if (interfaces & accessible::value)
        addInterface(type, ATK_TYPE_VALUE, interfaceInit<AtkValueIface, valueInit>);
    if (interfaces & accessible::table)
        addInterface(type, ATK_TYPE_TABLE, interfaceInit<AtkTableIface, tableInit>);
    if (interfaces & accessible::tableCell)
        addInterface(type, ATK_TYPE_TABLE_CELL, interfaceInit<AtkTableCellIface, tableCellInit>);
    if (interfaces & accessible::selection)
        addInterface(type, ATK_TYPE_SELECTION, interfaceInit<AtkSelectionIface, selectionInit>);
    if (interfaces & accessible::image)
        addInterface(type, ATK_TYPE_IMAGE, interfaceInit<AtkImageIface, imageInit>);
    types.emplace(interfaces, type);
    return type;
}

// The types have no common base of their own below AtkObject, so there is no single type to test
// against; the start of the name is what they share.
bool isOurs(AtkObject* object) {
    return object && std::string_view(G_OBJECT_TYPE_NAME(object)).starts_with("VelloranAccessible");
}

} // namespace accessible_object

// The caller gets the first reference. The interfaces are read here once, and an object cannot
// change its type later. The node is kept as a plain pointer, so it has to be detached before it
// is destroyed.
AtkObject* makeAccessibleObject(AccessibleNode& node) {
    auto* object =
        static_cast<AtkObject*>(g_object_new(accessible_object::typeFor(node.interfaces()), nullptr));
    reinterpret_cast<accessible_object::Instance*>(object)->node = &node;
    // The role is asked of the node each time; this is what ATK's own code reads without asking.
    object->role = node.role();
    object->layer = ATK_LAYER_WIDGET;
    return object;
}

// The type is tested first, since nodeOf would read the memory of a foreign object as an Instance.
AccessibleNode* accessibleNodeOf(AtkObject* object) {
    return accessible_object::isOurs(object) ? accessible_object::nodeOf(object) : nullptr;
}

// The object itself may live on while others hold references to it. Detaching twice does no harm.
void detachAccessibleObject(AtkObject* object) {
    if (!accessible_object::isOurs(object)) return;
    reinterpret_cast<accessible_object::Instance*>(object)->node = nullptr;
}

} // namespace screen
