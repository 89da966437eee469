#pragma once

#include <appkit/View.h>

#include <vector>

namespace appkit {

class TableView;

// The strip of column titles over a table's rows. The enclosing scroll view keeps it above its clip
// view, in a clip view of its own that follows the rows sideways and never scrolls up or down; its x
// is the table's x. Each column's title is drawn with the sort indicator of the column that sorts the
// table and a separator at its right edge.
//
// A click on a title goes to the table, which sorts when the column carries a sort descriptor
// prototype; a press on a column's right edge and a drag resize the column, as the same press between
// the rows does.
class TableHeaderView : public View {
    VL_OBJECT(TableHeaderView, View)
public:
    static constexpr double defaultHeight = 24;

    Ref<TableView> tableView() const { return m_tableView.lock(); }
    // The column's title cell, the height of the header; empty for a hidden or missing column.
    graphics::Rect headerRectOfColumn(int column) const;
    // -1 off every column.
    int columnAt(graphics::Point point) const;
    // The column being pressed, drawn darker; -1 when none.
    int pressedColumn() const { return m_pressedColumn; }

    // Draws again when the table's columns moved or changed width since the last drawing.
    void columnsDidChange();

    bool isFlipped() const override { return true; }
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    std::optional<Cursor> cursorAt(graphics::Point point) const override;

    // Set by the table that shows the header.
    class TableKey {
        friend class TableView;
        TableKey() = default;
    };
    void setTableView(TableKey, const Ref<TableView>& table);

protected:
    TableHeaderView();
    explicit TableHeaderView(const graphics::Rect& frame) : View(frame) {}

private:
    std::vector<graphics::Rect> columnRects() const;

    Weak<TableView> m_tableView;
    std::vector<graphics::Rect> m_drawnRects;
    int m_pressedColumn{-1};
    bool m_resizing{false};
};

} // namespace appkit
