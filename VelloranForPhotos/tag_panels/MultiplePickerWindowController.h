#pragma once

#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/tag_panels/PickerWindowController.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/TableHelpers.h>

#include <appkit/TableCell.h>

#include <graphics/Font.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran {

// A sheet that composes an ordered list of catalogue elements (tags, tag streams): the left table lists
// what matches the search field, found in the background by the sheet's engine; the right table holds
// the chosen elements in the user's order. Elements go right with the add button, a double click or a
// drag, leave with the remove button, and are reordered by dragging within the right table. The sheet
// ends with response 1 only when the list is not empty.
//
// After a change of the chosen list the chosen table's selection follows the elements: a reorder
// selects the moved elements where they now stand, an insertion by drag the inserted ones, a removal
// clears it; so the selection never points at elements the user did not select.
//
// Drags carry row indexes, which mean something only in the table they came from and only while its
// rows are the ones dragged: a drop is read against the source table of this sheet and the list it
// showed, and refused when it came from elsewhere, from another run, or from rows since replaced.
//
// The template declares no class name of its own; the two pickers that derive from it do.
template <class Traits> class MultiplePickerWindowController : public PickerWindowController<Traits> {
    using Base = PickerWindowController<Traits>;

public:
    using Base::isWindowLoaded;
    using typename Base::Element;

    static const appkit::PasteboardType& availableRowType() {
        static const auto type = privateRowDragType(Traits::availableDragBase);
        return type;
    }
    static const appkit::PasteboardType& chosenRowType() {
        static const auto type = privateRowDragType(Traits::chosenDragBase);
        return type;
    }

    const std::vector<Element>& chosen() const { return m_chosen; }
    // An equal list changes nothing.
    void setChosen(std::vector<Element> elements) { storeChosen(std::move(elements)); }

    foundation::Ref<appkit::TableView> availableTableView() const { return m_availableTable.get(); }
    foundation::Ref<appkit::TableView> chosenTableView() const { return m_chosenTable.get(); }

    bool canApplySheet() const override { return !m_chosen.empty(); }
    bool canAddSelected() const { return isWindowLoaded() && m_availableTable->numberOfSelectedRows() > 0; }
    bool canRemoveSelected() const { return isWindowLoaded() && m_chosenTable->numberOfSelectedRows() > 0; }

    void addSelected(const foundation::Ref<foundation::Object>&) {
        if (!canAddSelected()) return;
        auto list = m_chosen;
        for (auto& element : quillet::at(results(), m_availableTable->selectedRowIndexes()))
            if (!isChosen(element, m_chosen)) list.push_back(element);
        storeChosen(std::move(list));
    }
    void removeSelected(const foundation::Ref<foundation::Object>&) {
        if (!canRemoveSelected()) return;
        auto list = m_chosen;
        quillet::remove(list, m_chosenTable->selectedRowIndexes());
        if (storeChosen(std::move(list))) m_chosenTable->deselectAll();
    }
    // Table data source and delegate: both tables are cell-based.
    int numberOfRows(appkit::TableView& table) override {
        if (isAvailable(table)) return static_cast<int>(results().size());
        if (isChosenTable(table)) return static_cast<int>(m_chosen.size());
        return 0;
    }
    std::any objectValueFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>&,
                            int row) override {
        std::optional<Element> element;
        if (isAvailable(table))
            element = quillet::safe(results(), row);
        else if (isChosenTable(table))
            element = quillet::safe(m_chosen, row);
        if (!element) return {};
        return std::string("- ") + Traits::title(*element);
    }
    void willDisplayCell(appkit::TableView&, const foundation::Ref<appkit::TableCell>& cell,
                         const foundation::Ref<appkit::TableColumn>&, int) override {
        if (auto text = foundation::dynamicCast<appkit::TableTextFieldCell>(cell))
            text->setFont(graphics::Font::systemFont(13));
    }
    void tableViewSelectionDidChange(const foundation::Notification& notification) override {
        auto* table = dynamic_cast<appkit::TableView*>(notification.object.get());
        if (table && (isAvailable(*table) || isChosenTable(*table))) this->reloadComponents();
    }

    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override {
        if (isAvailable(table)) return writePrivateRowDrag(pasteboard, rows, availableRowType());
        if (isChosenTable(table)) return writePrivateRowDrag(pasteboard, rows, chosenRowType());
        return false;
    }
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo&, int,
                                       appkit::TableViewDropOperation operation) override {
        if (isChosenTable(table) && operation == appkit::TableViewDropOperation::above)
            return appkit::DragOperation::move;
        return appkit::DragOperation::none;
    }
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override {
        if (!isChosenTable(table) || operation != appkit::TableViewDropOperation::above || row < 0)
            return false;
        auto destination = std::min(static_cast<std::size_t>(row), m_chosen.size());
        if (auto rows = readPrivateRowDrag(info, availableRowType(), *m_availableTable, results().size())) {
            std::vector<Element> inserted;
            for (auto& element : quillet::at(results(), *rows))
                if (!isChosen(element, m_chosen) && !isChosen(element, inserted)) inserted.push_back(element);
            auto list = m_chosen;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(destination), inserted.begin(),
                        inserted.end());
            if (storeChosen(std::move(list))) selectChosenRange(destination, inserted.size());
            return true;
        }
        if (auto rows = readPrivateRowDrag(info, chosenRowType(), *m_chosenTable, m_chosen.size())) {
            std::size_t before = 0;
            for (auto index : *rows)
                if (index < destination) ++before;
            auto list = m_chosen;
            quillet::move(list, *rows, destination);
            storeChosen(std::move(list));
            selectChosenRange(destination - before, rows->count());
            return true;
        }
        return false;
    }

protected:
    using Base::results;

    explicit MultiplePickerWindowController(std::string nibName) : Base(std::move(nibName), 160) {}

    static void addOutlets(appkit::OutletTable& table) {
        using Self = MultiplePickerWindowController;
        using Need = appkit::OutletTable::Need;
        Base::addOutlets(table);
        table.add(Traits::addButtonOutlet, &Self::m_addButton, Need::optional);
        table.add(Traits::removeButtonOutlet, &Self::m_removeButton, Need::optional);
        table.add(Traits::availableTableOutlet, &Self::m_availableTable);
        table.add(Traits::chosenTableOutlet, &Self::m_chosenTable);
    }
    static void addActions(foundation::ActionTable& table) {
        using Self = MultiplePickerWindowController;
        Base::addActions(table, Base::Validation::alwaysOn);
        table.add(Traits::addAction, &Self::addSelected, &Self::canAddSelected);
        table.add(Traits::removeAction, &Self::removeSelected, &Self::canRemoveSelected);
    }

    void setupComponents() override {
        auto available = m_availableTable.get();
        auto chosen = m_chosenTable.get();
        available->registerForDraggedTypes({availableRowType()});
        chosen->registerForDraggedTypes({availableRowType(), chosenRowType()});
        available->setTarget(this->selfRef());
        available->setDoubleAction(foundation::Selector(Traits::addAction));
        for (auto& table : {available, chosen}) {
            table->setAllowsColumnReordering(false);
            table->sizeToFit();
            table->reloadData();
        }
        Base::setupComponents();
    }

    void reloadTableComponents() override {
        if (auto& button = m_addButton.ifConnected()) button->setEnabled(canAddSelected());
        if (auto& button = m_removeButton.ifConnected()) button->setEnabled(canRemoveSelected());
        m_availableTable->setAllowsMultipleSelection(true);
        m_chosenTable->setAllowsMultipleSelection(true);
    }
    void didPublishResult() override {
        m_availableTable->reloadData();
        this->reloadComponents();
    }
    foundation::Ref<appkit::TableView> resultsTableView() const override { return m_availableTable.get(); }

private:
    static bool isChosen(const Element& element, const std::vector<Element>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Element& e) { return Traits::equal(e, element); });
    }
    bool isAvailable(const appkit::TableView& table) const {
        return &table == m_availableTable.ifConnected().get();
    }
    bool isChosenTable(const appkit::TableView& table) const {
        return &table == m_chosenTable.ifConnected().get();
    }

    // True when the list changed.
    bool storeChosen(std::vector<Element> list) {
        bool equal = list.size() == m_chosen.size() &&
                     std::equal(list.begin(), list.end(), m_chosen.begin(),
                                [](const Element& a, const Element& b) { return Traits::equal(a, b); });
        if (equal) return false;
        m_chosen = std::move(list);
        if (isWindowLoaded()) {
            m_chosenTable->reloadData();
            this->reloadComponents();
        }
        return true;
    }
    void selectChosenRange(std::size_t first, std::size_t count) {
        foundation::IndexSet rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.insert(first + i);
        quillet::selectOnlyRows(*m_chosenTable, rows);
    }

    appkit::Outlet<appkit::Button> m_addButton;
    appkit::Outlet<appkit::Button> m_removeButton;
    appkit::Outlet<appkit::TableView> m_availableTable;
    appkit::Outlet<appkit::TableView> m_chosenTable;
    std::vector<Element> m_chosen;
};

} // namespace velloran
