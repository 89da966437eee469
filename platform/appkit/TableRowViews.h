#pragma once

#include <appkit/Forward.h>
#include <appkit/ReuseQueue.h>

#include <foundation/IndexSet.h>

#include <graphics/Geometry.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace foundation {
class Object;
}

namespace appkit {

class TableRowLayout;

// The row views of a view-based table: made for the rows the table shows, each filled with one cell
// view per column asked of the delegate and laid out along the columns, and recycled when their rows
// scroll out or change. Recycled cells and row views wait in a reuse queue keyed by identifier until
// the table's makeView() hands them out again. Tiling makes the views of the rows in the visible
// rectangle and recycles the others; it is redone when the rows or that rectangle changed.
class TableRowViews {
public:
    using ViewFactory = std::function<Ref<View>(const Ref<foundation::Object>& owner)>;

    explicit TableRowViews(TableView& table) : m_table(table) {}
    TableRowViews(const TableRowViews&) = delete;
    TableRowViews& operator=(const TableRowViews&) = delete;

    // Cell and row views by identifier: a used one (after its prepareForReuse()) or a fresh one.
    Ref<View> makeView(const std::string& identifier, const Ref<foundation::Object>& owner);
    void registerFactory(const std::string& identifier, ViewFactory factory);
    std::vector<std::string> identifiers() const;

    // The row views that exist now, by row.
    const std::map<int, Ref<TableRowView>>& views() const { return m_views; }
    Ref<TableRowView> find(int row) const;
    // Makes the row's view, places it in the table and tells the delegate.
    Ref<TableRowView> add(int row);
    // Places the row view and its cells in their row and columns.
    void layout(const Ref<TableRowView>& rowView, int row);
    // Asks again for the cells of the row's view in those columns.
    void reloadCells(const Ref<TableRowView>& rowView, int row, const foundation::IndexSet& columns);
    // The row's view and its cells go back to the queue, the delegate told first.
    void recycle(int row);
    // Every row view goes; the next tiling makes them again.
    void recycleAll();
    // The rows' indexes changed: each view follows its row to the new index.
    void remap(const std::function<int(int)>& newRow);
    // Shows the selection and the emphasis on every row view.
    void updateStates(const foundation::IndexSet& selection, bool emphasized);

    // Makes the views of the rows the visible rectangle meets, after recycling those it left; a
    // cell-based table has none.
    void tile(const graphics::Rect& visible, const TableRowLayout& rowLayout);
    // Whether the last tiling was for this visible rectangle, with nothing recycled since.
    bool isTiledFor(const graphics::Rect& visible) const { return m_tiled && visible == m_tiledRect; }
    // Whether the table has been tiled (or has row views) since it was last told to forget it.
    bool hasBeenTiled() const { return m_tiled || !m_views.empty(); }
    void forgetTiling() { m_tiled = false; }

private:
    Ref<TableRowView> makeRowView(int row);
    void fill(const Ref<TableRowView>& rowView, int row);
    Ref<View> makeCellView(const Ref<TableColumn>& column, int row);
    void recycleCell(const Ref<View>& view);

    TableView& m_table;
    std::map<int, Ref<TableRowView>> m_views;
    ReuseQueue<View, ViewFactory> m_reuseQueue;
    bool m_tiled{false};
    graphics::Rect m_tiledRect;
};

} // namespace appkit
