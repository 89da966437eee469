/*
 * Exposes a table column's settings to interface files by name, keeps its width within its limits
 * and makes its drawing cell on demand. The three width setters meet in setWidth(), so a change of
 * either limit corrects the width at once.
 */
#include <appkit/TableColumn.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/TableCell.h>

#include <algorithm>

namespace appkit {

void TableColumn::registerProperties(PropertyTable& table) {
    table.add("identifier", &TableColumn::setIdentifier);
    table.add("title", &TableColumn::setTitle);
    table.add("headerToolTip", &TableColumn::setHeaderToolTip);
    table.add("minWidth", &TableColumn::setMinWidth);
    table.add("maxWidth", &TableColumn::setMaxWidth);
    table.add("width", &TableColumn::setWidth);
    table.add("hidden", &TableColumn::setHidden);
    table.add("editable", &TableColumn::setEditable);
    // {"key": "name", "ascending": true}; ascending when left out.
    table.add(
        "sortDescriptorPrototype", ValueKind::any,
        [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
            if (!value.is_object() || !value.contains("key") || !value["key"].is_string() ||
                (value.contains("ascending") && !value["ascending"].is_boolean()))
                context.fail("sortDescriptorPrototype must be {\"key\": text, \"ascending\": true or false}");
            static_cast<TableColumn&>(object).setSortDescriptorPrototype(
                foundation::SortDescriptor{value["key"].get<std::string>(), value.value("ascending", true)});
        });
}

void TableColumn::setWidth(double width) {
    // The limits are set one at a time and can cross, which std::clamp does not allow, so the
    // upper bound is raised to the minimum: with 50 and 20 the width is 50.
    m_width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
}

void TableColumn::setMinWidth(double width) {
    m_minWidth = std::max(0.0, width);
    setWidth(m_width);
}

void TableColumn::setMaxWidth(double width) {
    m_maxWidth = std::max(0.0, width);
    setWidth(m_width);
}

Ref<TableCell> TableColumn::dataCell() {
    // Setting a null cell brings the default text cell back on the next call.
    if (!m_dataCell) m_dataCell = foundation::make<TableTextFieldCell>();
    return m_dataCell;
}

} // namespace appkit
