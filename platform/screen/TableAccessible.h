#pragma once

#include "ViewAccessible.h"

#include <cstdint>
#include <map>
#include <memory>

namespace screen {

// Tables (and outlines, as tree tables): the table interface over rows, columns, column headers and
// cells; its children are its rows, each named by what its cells read ("Make, Velloran"), selected
// while it is, with "activate", which clicks the row (and, in an outline, "expand" and "collapse").
// Rows are made only for what is asked, so that a long table costs nothing until it is read; the table
// manages its descendants, as the bridge expects of such a table.
class TableAccessible : public ViewAccessible {
public:
    TableAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);
    ~TableAccessible() override;

    unsigned interfaces() const override { return accessible::table | accessible::selection; }
    AtkRole role() const override;
    void addStates(AccessibleStates& states) const override;
    std::vector<AccessibleNode*> children() override;
    bool hasViewChildren() const override { return false; }
    bool isInteractive() const override { return true; }

    int rowCount() override;
    int columnCount() override;
    AccessibleNode* cell(int row, int column) override;
    AccessibleNode* columnHeader(int column) override;
    std::vector<int> selectedRows() const override;
    bool selectRow(int row, bool select) override;
    std::vector<int> selectedChildren() override { return selectedRows(); }
    bool selectChild(int index, bool select) override { return selectRow(index, select); }
    void refresh() override;

    class Row;
    class Cell;
    class Header;

    Ref<appkit::TableView> tableView() const;
    // The row a person is on: the last selected one.
    int activeRow() const;
    Row* row(int index);

protected:
    bool takesLabelBeside() const override { return true; }

private:
    void dropRows();

    std::vector<std::unique_ptr<Row>> m_rows;
    std::map<int, std::unique_ptr<Header>> m_headers;
    std::vector<std::unique_ptr<AccessibleNode>> m_retired;
    std::uint64_t m_generation{0};
    int m_rowCount{-1};
    std::vector<int> m_selected;
};

} // namespace screen
