#pragma once

#include <appkit/TableCellView.h>
#include <appkit/View.h>

#include <vector>

namespace appkit {

// The view of one row of a view-based table. It holds the row's cell views, one per column, as
// subviews, and draws the row's background and selection. The table sets its selected and emphasized
// state (emphasized: the table is the first responder of the key window), and hands used row views out
// again after prepareForReuse().
class TableRowView : public View {
    VL_OBJECT(TableRowView, View)
public:
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isEmphasized() const { return m_emphasized; }
    virtual void setEmphasized(bool emphasized);
    bool isGroupRowStyle() const { return m_groupRowStyle; }
    void setGroupRowStyle(bool flag) { m_groupRowStyle = flag; }
    bool isTargetForDropOperation() const { return m_dropTarget; }
    void setTargetForDropOperation(bool flag);
    virtual bool isSelectable() const { return true; }

    // The style cells should draw with: emphasized for a selected, emphasized row.
    virtual BackgroundStyle interiorBackgroundStyle() const;

    std::size_t numberOfColumns() const { return m_columnViews.size(); }
    // The cell view in the column; null when the column has none.
    Ref<View> viewAtColumn(std::size_t column) const;

    virtual void prepareForReuse() {}

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    virtual void drawBackground(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {}
    virtual void drawSelection(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect);

    bool isFlipped() const override { return true; }

    // The table's row views place cells through these.
    class TableKey {
        friend class TableRowViews;
        TableKey() = default;
    };
    void setColumnViews(TableKey, std::vector<Ref<View>> views);
    void setColumnView(TableKey, std::size_t column, const Ref<View>& view);
    std::vector<Ref<View>> takeColumnViews(TableKey);

protected:
    TableRowView() = default;
    explicit TableRowView(const graphics::Rect& frame) : View(frame) {}

private:
    void updateCellStyles();

    bool m_selected{false};
    bool m_emphasized{false};
    bool m_groupRowStyle{false};
    bool m_dropTarget{false};
    std::vector<Ref<View>> m_columnViews;
};

} // namespace appkit
