#pragma once

#include <VelloranForPhotos/kit/FileTableRowView.h>
#include <VelloranForPhotos/tag_panels/PickerWindowController.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/TableHelpers.h>

#include <appkit/TableColumn.h>

#include <optional>
#include <string>

namespace velloran {

// A sheet that picks exactly one element of the catalogue (a tag, a tag stream): a search field above a
// one-column table of the elements that match, searched in the background by the sheet's engine. The
// pick is marked in its row and survives every new search result; an emptied table selection does not
// clear it. The sheet ends with response 1 only when something is picked.
//
// The template holds the behaviour; each picker derives from it, names itself and its interface file,
// and gives the pick its own accessor names. It declares no class name of its own, so that the two
// pickers never share one in the interface registry.
template <class Traits, class Cell>
class SinglePickerWindowController : public PickerWindowController<Traits> {
    using Base = PickerWindowController<Traits>;

public:
    using Base::isWindowLoaded;
    using typename Base::Element;
    static constexpr double rowHeight = 38;

    const std::optional<Element>& pick() const { return m_pick; }
    void setPick(std::optional<Element> element) {
        auto previous = std::exchange(m_pick, std::move(element));
        if (sameElement(previous, m_pick) || !isWindowLoaded()) return;
        reloadSelection();
        this->reloadComponents();
    }

    bool canApplySheet() const override { return m_pick.has_value(); }

    // Table data source and delegate.
    int numberOfRows(appkit::TableView&) override { return static_cast<int>(results().size()); }
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override {
        if (!column || column->identifier() != Cell::columnIdentifier()) return nullptr;
        return makeNameTableCellView(table, row);
    }
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int) override {
        return FileTableRowView::reusedOrMade(table);
    }
    double heightOfRow(appkit::TableView&, int) override { return rowHeight; }
    void tableViewSelectionDidChange(const foundation::Notification&) override {
        if (m_isUpdatingTable) return;
        auto& rows = m_tableView->selectedRowIndexes();
        if (rows.isEmpty()) return;
        if (auto element = quillet::safe(results(), static_cast<long long>(*rows.first()))) setPick(*element);
    }

protected:
    using Base::results;

    explicit SinglePickerWindowController(std::string nibName) : Base(std::move(nibName), std::nullopt) {}

    static void addOutlets(appkit::OutletTable& table) {
        Base::addOutlets(table);
        table.add("tableView", &SinglePickerWindowController::m_tableView);
    }
    static void addActions(foundation::ActionTable& table) {
        Base::addActions(table, Base::Validation::alwaysOff);
    }

    void setupComponents() override {
        auto table = m_tableView.get();
        table->setAllowsColumnReordering(false);
        table->sizeToFit();
        table->reloadData();
        reloadSelection();
        table->setTarget(this->selfRef());
        table->setDoubleAction("applySheet:");
        Base::setupComponents();
    }

    void reloadTableComponents() override { m_tableView->setAllowsMultipleSelection(false); }
    foundation::Ref<appkit::TableView> resultsTableView() const override { return m_tableView.get(); }

    // The marks follow the pick, and the pick's row is the table's only selected one (none when the
    // current result does not list it).
    virtual void reloadSelection() {
        auto table = m_tableView.get();
        quillet::reloadFirstColumnData(*table);
        foundation::IndexSet rows;
        if (m_pick)
            rows = quillet::indexes(results(), [&](const Element& e) { return Traits::equal(e, *m_pick); });
        quillet::selectOnlyRows(*table, rows);
    }

    foundation::Ref<appkit::TableView> tableView() const { return m_tableView.get(); }

private:
    static bool sameElement(const std::optional<Element>& a, const std::optional<Element>& b) {
        if (!a || !b) return !a && !b;
        return Traits::equal(*a, *b);
    }

    void didPublishResult() override {
        auto table = m_tableView.get();
        m_isUpdatingTable = true;
        table->reloadData();
        m_isUpdatingTable = false;
        reloadSelection();
        auto& rows = table->selectedRowIndexes();
        if (!rows.isEmpty()) quillet::centreRow(*table, static_cast<int>(*rows.first()), false);
        this->reloadComponents();
    }

    foundation::Ref<appkit::View> makeNameTableCellView(appkit::TableView& table, int row) {
        auto element = quillet::safe(results(), row);
        auto view = table.makeView(Cell::defaultIdentifier(), this->selfRef());
        if (auto cell = foundation::dynamicCast<Cell>(view); cell && element) {
            cell->setObjectValue(*element);
            cell->setSelected(m_pick && Traits::equal(*element, *m_pick));
        }
        return view;
    }

    appkit::Outlet<appkit::TableView> m_tableView;
    bool m_isUpdatingTable{false};
    std::optional<Element> m_pick;
};

} // namespace velloran
