#include "host/TagComparisonWindow.h"

#include <VelloranForPhotos/files/MetadataProvider.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>
#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>

#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <algorithm>

namespace host {

using foundation::make;
using foundation::Ref;
using velloran::TagComparatorGroupEntry;
using velloran::TagComparatorGroupName;

namespace {
constexpr double windowHeight = 720;
}

TagComparisonWindowController::TagComparisonWindowController()
    : m_source(make<velloran::TagComparatorSource>()),
      m_tableView(make<appkit::TableView>(graphics::Rect(0, 0, labelWidth + valueWidth, 100))) {}

void TagComparisonWindowController::didInit() {
    Object::didInit();
    m_tableView->setDataSource(selfRef());
    m_tableView->setDelegate(selfRef());
}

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
        auto column = make<appkit::TableColumn>(
            velloran::TagComparisonValueTableCellView::columnIdentifier() + std::to_string(i));
        column->setWidth(columnWidth(i));
        column->setTitle(m_source->title(i));
        columns.push_back(column);
        width += columnWidth(i);
    }
    m_tableView->setTableColumns(columns);
    m_tableView->setFrame(graphics::Rect(0, 0, width, m_tableView->frame().size.height));
    m_tableView->reloadData();

    // The column titles are the table's header, above the rows.
    auto content = make<appkit::View>(graphics::Rect(0, 0, width, windowHeight));
    auto scrollView = make<appkit::ScrollView>(graphics::Rect(0, 0, width, windowHeight));
    scrollView->setHasVerticalScroller(true);
    scrollView->setDocumentView(m_tableView);
    content->addSubview(scrollView);

    m_window = make<appkit::Window>(graphics::Rect(0, 0, width, windowHeight), appkit::windowStyle::standard);
    m_window->setTitle("Tag Comparison");
    m_window->setContentView(content);
    m_window->makeKeyAndOrderFront();
}

int TagComparisonWindowController::numberOfRows(appkit::TableView&) {
    return static_cast<int>(m_source->numberOfRows());
}

bool TagComparisonWindowController::isGroupRow(appkit::TableView&, int row) {
    return std::holds_alternative<TagComparatorGroupName>(m_source->dataRow(row));
}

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
    if (const auto* name = std::get_if<TagComparatorGroupName>(&data)) {
        auto cell = make<velloran::TagComparisonGroupTableCellView>(
            graphics::Rect(0, 0, table.frame().size.width, heightOfRow(table, row)));
        cell->addComponentsToView();
        cell->setObjectValue(name->text());
        return cell;
    }
    const int index = table.column(column->identifier());
    if (index < 0) return nullptr;
    auto cell = make<velloran::TagComparisonValueTableCellView>(
        graphics::Rect(0, 0, column->width(), heightOfRow(table, row)));
    cell->addComponentsToView();
    cell->setObjectValue(
        std::get<TagComparatorGroupEntry>(data).search(static_cast<std::size_t>(index), m_source->search()));
    return cell;
}

} // namespace host
