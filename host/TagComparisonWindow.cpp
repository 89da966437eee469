/*
 * Shows the tags of several files side by side in a window and exports the comparison to a file.
 * The controller is data source and delegate of its table view: the editors become a comparison
 * table held by the source, and row counts, heights and cells are then answered from that source.
 * A row is either a group name or an entry with one value for each column. Export runs from the
 * pull-down through a save panel to the exporter, and a failure comes back as an alert on the same
 * window.
 */
#include "host/TagComparisonWindow.h"

#include "host/SheetParentWindow.h"

#include <VelloranForPhotos/files/MetadataProvider.h>
#include <VelloranForPhotos/files/comparison/TagComparisonExporter.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>
#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>

#include <quillet/ui/ControlHelpers.h>

#include <appkit/Alert.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <foundation/Error.h>
#include <foundation/RunLoop.h>

#include <algorithm>
#include <utility>

namespace host {

using foundation::make;
using foundation::Ref;
using velloran::TagComparatorGroupEntry;
using velloran::TagComparatorGroupName;

namespace {

// The window's content height, which includes the export bar at the bottom; the rows get what the
// bar leaves.
constexpr double windowHeight = 720;
constexpr double exportMargin = 12;
constexpr double exportWidth = 150;

using Format = velloran::TagComparisonExporter::Format;

// The export items, in the exporter's order of formats.
constexpr std::pair<Format, const char*> exportItems[] = {
    {Format::txt, "Text…"},
    {Format::rtf, "Rich Text…"},
    {Format::csv, "CSV…"},
};

} // namespace

// The table's size here is provisional: showComparison() sets the width from the real columns.
TagComparisonWindowController::TagComparisonWindowController()
    : m_source(make<velloran::TagComparatorSource>()),
      m_tableView(make<appkit::TableView>(graphics::Rect(0, 0, labelWidth + valueWidth, 100))) {}

void TagComparisonWindowController::registerActions(foundation::ActionTable& table) {
    table.add("exportComparison:", &TagComparisonWindowController::exportComparison);
}

void TagComparisonWindowController::didInit() {
    Object::didInit();
    m_tableView->setDataSource(selfRef());
    m_tableView->setDelegate(selfRef());
}

// The source must have its table before the columns are built, since their number, titles and
// widths are read through it. Each editor gives one provider, in the order of the editors.
void TagComparisonWindowController::showComparison(const std::vector<Ref<ledgerine::TagEditor>>& editors) {
    velloran::TagComparisonTable::Providers providers;
    for (const auto& editor : editors) {
        auto file = velloran::MetadataFile::make(editor);
        providers.push_back(make<velloran::MetadataProvider>(file->filename(), editor->storage()));
    }
    m_source->setSourceTable(make<velloran::TagComparisonTable>(providers));

    std::vector<Ref<appkit::TableColumn>> columns;
    double width = 0;
    for (std::size_t i = 0; i < m_source->numberOfColumns(); ++i) {
        // The index makes each identifier unique, and viewFor() finds a column's position through
        // it. Columns must therefore stay in the source's order, or values would appear under the
        // wrong title.
        auto column = make<appkit::TableColumn>(
            velloran::TagComparisonValueTableCellView::columnIdentifier() + std::to_string(i));
        column->setWidth(columnWidth(i));
        column->setTitle(m_source->title(i));
        columns.push_back(column);
        width += columnWidth(i);
    }
    // Columns and frame come before the reload, so that the rows are built against the final
    // columns and group cells, which take the table's width, span all of them.
    m_tableView->setTableColumns(columns);
    m_tableView->setFrame(graphics::Rect(0, 0, width, m_tableView->frame().size.height));
    m_tableView->reloadData();

    // The column titles are the table's header, above the rows; the export pull-down is under them.
    auto content = make<appkit::View>(graphics::Rect(0, 0, width, windowHeight));
    // The scroll view starts above the bar and takes up all change in the window's height, so the
    // bar keeps its own.
    auto scrollView = make<appkit::ScrollView>(graphics::Rect(0, barHeight, width, windowHeight - barHeight));
    scrollView->setHasVerticalScroller(true);
    scrollView->setDocumentView(m_tableView);
    scrollView->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
    content->addSubview(scrollView);

    // Centred in the bar's height, with the left margin flexible so that the button stays at the
    // right edge as the window widens.
    m_exportButton = make<appkit::PopUpButton>(
        graphics::Rect(width - exportMargin - exportWidth, (barHeight - 26) / 2, exportWidth, 26), true);
    m_exportButton->setIdentifier("export");
    m_exportButton->setAutoresizingMask(appkit::autoresizing::minXMargin);
    auto menu = make<appkit::Menu>();
    // A pull-down shows its first item as the button's title. Its tag of -1 is one that
    // exportComparison() turns away.
    menu->addItem(quillet::menuItem("Export", -1));
    for (std::size_t index = 0; index < std::size(exportItems); ++index) {
        // The tag is the item's index in exportItems, which exportComparison() uses to find the
        // format again.
        auto item = quillet::menuItem(exportItems[index].second, static_cast<long>(index));
        item->setTarget(selfRef());
        item->setAction("exportComparison:");
        menu->addItem(item);
    }
    m_exportButton->setMenu(menu);
    content->addSubview(m_exportButton);

    m_window = make<appkit::Window>(graphics::Rect(0, 0, width, windowHeight), appkit::windowStyle::standard);
    m_window->setTitle("Tag Comparison");
    m_window->setContentView(content);
    m_window->setDelegate(selfRef());
    m_window->makeKeyAndOrderFront();
}

int TagComparisonWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_source->numberOfRows());
}

bool TagComparisonWindowController::isGroupRow(appkit::TableView&, int row) {
    return std::holds_alternative<TagComparatorGroupName>(m_source->dataRow(row));
}

// A group name is measured at the label column's width, although viewFor() gives its cell the
// whole table's. An entry is as high as its tallest value: columns needing 17, 34 and 17 make a
// row of 34. The texts must be the ones viewFor() shows, under the same search, or they would not
// fit their row.
double TagComparisonWindowController::heightOfRow(appkit::TableView&, int row) {
    const auto& data = m_source->dataRow(row);
    if (const auto* name = std::get_if<TagComparatorGroupName>(&data))
        return velloran::TagComparisonGroupTableCellView::height(labelWidth, name->text());
    const auto& entry = std::get<TagComparatorGroupEntry>(data);
    double height = 0;
    for (std::size_t column = 0; column < m_source->numberOfColumns(); ++column)
        height = std::max(height, velloran::TagComparisonValueTableCellView::height(
                                      columnWidth(column), entry.search(column, m_source->search())));
    return height;
}

Ref<appkit::TableRowView> TagComparisonWindowController::rowViewForRow(appkit::TableView& table, int row) {
    if (isGroupRow(table, row)) return make<velloran::TagComparisonGroupTableRowView>();
    return make<velloran::TagComparisonValueTableRowView>();
}

Ref<appkit::View> TagComparisonWindowController::viewFor(appkit::TableView& table,
                                                         const Ref<appkit::TableColumn>& column, int row) {
    const auto& data = m_source->dataRow(row);
    // Group rows are answered before the column is touched, so they may come without one.
    if (const auto* name = std::get_if<TagComparatorGroupName>(&data)) {
        auto cell = make<velloran::TagComparisonGroupTableCellView>(
            graphics::Rect(0, 0, table.frame().size.width, heightOfRow(table, row)));
        cell->addComponentsToView();
        cell->setObjectValue(name->text());
        return cell;
    }
    // A column the table does not know gives a negative index, which must not reach the cast to an
    // unsigned type below.
    const int index = table.column(column->identifier());
    if (index < 0) return nullptr;
    auto cell = make<velloran::TagComparisonValueTableCellView>(
        graphics::Rect(0, 0, column->width(), heightOfRow(table, row)));
    cell->addComponentsToView();
    cell->setObjectValue(
        std::get<TagComparatorGroupEntry>(data).search(static_cast<std::size_t>(index), m_source->search()));
    return cell;
}

// Does nothing for a sender that is not a menu item, a tag outside exportItems, no displayed
// table, or a window already showing a sheet. With three formats, tags 0 to 2 pass.
void TagComparisonWindowController::exportComparison(const Ref<foundation::Object>& sender) {
    auto item = foundation::dynamicCast<appkit::MenuItem>(sender);
    if (!item || item->tag() < 0 || static_cast<std::size_t>(item->tag()) >= std::size(exportItems)) return;
    // Taken before the panel opens and held by its handler, so the export uses the table displayed
    // when the item was chosen.
    auto table = m_source->displayedTable();
    if (!table || !m_window || m_window->attachedSheet()) return;
    const Format format = exportItems[static_cast<std::size_t>(item->tag())].first;
    const auto extension = velloran::TagComparisonExporter::pathExtension(format);
    auto panel = appkit::SavePanel::savePanel();
    panel->setNameFieldStringValue("Tag Comparison." + extension);
    panel->setAllowedFileTypes({extension});
    // The handler holds the controller weakly, so an open panel does not prolong its life; if the
    // controller has gone by the time of the answer, nothing is written.
    foundation::Weak<TagComparisonWindowController> weak = weakSelf<TagComparisonWindowController>();
    panel->beginSheetModal(m_window, [weak, panel, table, format](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (!self || response != appkit::modalResponseOK || !url) return;
        try {
            velloran::TagComparisonExporter(table).exportAs(format, *url);
        } catch (const foundation::Error& error) {
            // After the panel has gone, so that the alert takes its place on the window.
            foundation::RunLoop::main().async([weak, description = std::string(error.what())] {
                // The message was copied, as the caught error no longer exists when this runs. The
                // controller is looked up again because it may have gone since the task was
                // queued.
                if (auto shown = weak.lock()) shown->showExportError(description);
            });
        }
    });
}

// The window can close between the failure and this call, and a sheet needs a visible one to hang
// from; the error is then dropped.
void TagComparisonWindowController::showExportError(const std::string& description) {
    if (!m_window || !m_window->isVisible()) return;
    auto alert = make<appkit::Alert>();
    alert->setAlertStyle(appkit::AlertStyle::critical);
    alert->setMessageText("The comparison could not be exported.");
    alert->setInformativeText(description);
    alert->beginSheetModal(m_window);
}

// An open save panel ends here as Cancel, so its handler returns without exporting, and the close
// then goes ahead.
bool TagComparisonWindowController::windowShouldClose(appkit::Window& window) {
    endAttachedSheets(window);
    return true;
}

} // namespace host
