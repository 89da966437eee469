#pragma once

#include <VelloranForPhotos/files/comparison/TagComparatorSource.h>

#include <ledgerine/Forward.h>

#include <appkit/Forward.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/Window.h>

#include <foundation/Object.h>

#include <vector>

namespace host {

// The tag comparison of files in a plain window: the column titles in the table's header, a label
// column and one column per file, each group's title row across the table, row heights from the cell
// classes. Its export pull-down writes the comparison as text, rich text or CSV to a file chosen in a save
// panel on the window; a failed write is told in an alert on it. Closing the window ends its sheets as
// Cancel.
class TagComparisonWindowController : public foundation::Object,
                                      public appkit::TableViewDataSource,
                                      public appkit::TableViewDelegate,
                                      public appkit::WindowDelegate {
    VL_OBJECT(TagComparisonWindowController, foundation::Object)
public:
    static constexpr double labelWidth = 180;
    static constexpr double valueWidth = 240;
    static constexpr double barHeight = 44;

    const foundation::Ref<velloran::TagComparatorSource>& source() const { return m_source; }
    const foundation::Ref<appkit::TableView>& tableView() const { return m_tableView; }
    const foundation::Ref<appkit::Window>& window() const { return m_window; }
    const foundation::Ref<appkit::PopUpButton>& exportButton() const { return m_exportButton; }

    // Compares the files' tags as they were read, in the given order, and shows the window.
    void showComparison(const std::vector<foundation::Ref<ledgerine::TagEditor>>& editors);

    // The export items' action: the item's tag is the format's place among the exporter's formats.
    void exportComparison(const foundation::Ref<foundation::Object>& sender);

    int numberOfRows(appkit::TableView& table) override;
    bool isGroupRow(appkit::TableView& table, int row) override;
    double heightOfRow(appkit::TableView& table, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    bool windowShouldClose(appkit::Window& window) override;

protected:
    TagComparisonWindowController();
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;

private:
    double columnWidth(std::size_t column) const { return column == 0 ? labelWidth : valueWidth; }
    void showExportError(const std::string& description);

    foundation::Ref<velloran::TagComparatorSource> m_source;
    foundation::Ref<appkit::TableView> m_tableView;
    foundation::Ref<appkit::Window> m_window;
    foundation::Ref<appkit::PopUpButton> m_exportButton;
};

} // namespace host
