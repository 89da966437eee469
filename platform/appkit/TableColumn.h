#pragma once

#include <appkit/Forward.h>
#include <appkit/NibObject.h>

#include <foundation/Object.h>
#include <foundation/SortDescriptor.h>

#include <optional>
#include <string>

namespace appkit {

class TableCell;
class TableView;

// A column of a table: its identifier (which cells and code look it up by), header title and width.
// A column with a sort descriptor prototype sorts its table when the user clicks its header. The table
// owns its columns; a column knows its table weakly.
class TableColumn : public foundation::Object, public NibObject {
    VL_OBJECT(TableColumn, foundation::Object)
public:
    static void registerProperties(PropertyTable& table);

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& headerToolTip() const { return m_headerToolTip; }
    void setHeaderToolTip(std::string toolTip) { m_headerToolTip = std::move(toolTip); }

    // Kept between the minimum and maximum width.
    double width() const { return m_width; }
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    const std::optional<foundation::SortDescriptor>& sortDescriptorPrototype() const {
        return m_sortPrototype;
    }
    void setSortDescriptorPrototype(std::optional<foundation::SortDescriptor> prototype) {
        m_sortPrototype = std::move(prototype);
    }

    Ref<TableView> tableView() const { return m_tableView.lock(); }
    // Cell-based tables draw and edit the column's values with this cell; made on first use.
    Ref<TableCell> dataCell();
    void setDataCell(const Ref<TableCell>& cell) { m_dataCell = cell; }

    // Set by the table that takes the column in.
    class TableKey {
        friend class TableView;
        TableKey() = default;
    };
    void setTableView(TableKey, const Ref<TableView>& table) { m_tableView = table; }

protected:
    TableColumn() = default;
    explicit TableColumn(std::string identifier) : m_identifier(std::move(identifier)) {}

private:
    std::string m_identifier;
    std::string m_title;
    std::string m_headerToolTip;
    double m_width{100};
    double m_minWidth{10};
    double m_maxWidth{3.4e38};
    bool m_hidden{false};
    bool m_editable{true};
    std::optional<foundation::SortDescriptor> m_sortPrototype;
    Weak<TableView> m_tableView;
    Ref<TableCell> m_dataCell;
};

} // namespace appkit
