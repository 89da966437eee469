#pragma once

#include <VelloranForPhotos/kit/PrivateRowDrag.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/tag_panels/PickerTraits.h>

#include <quillet/CollectionHelpers.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableCell.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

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
template <class Traits>
class MultiplePickerWindowController : public appkit::WindowController,
                                       public appkit::TableViewDataSource,
                                       public appkit::TableViewDelegate {
public:
    using Element = typename Traits::Element;
    using Engine = typename Traits::Engine;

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

    const std::string& instructions() const { return m_instructions; }
    void setInstructions(std::string instructions) {
        m_instructions = std::move(instructions);
        reloadComponents();
    }

    const foundation::Ref<Engine>& searchEngine() const { return m_searchEngine; }
    const foundation::Ref<quillet::DynamicTouchBar>& dynamicTouchBar() const { return m_dynamicTouchBar; }
    foundation::Ref<appkit::TableView> availableTableView() const { return m_availableTable.get(); }
    foundation::Ref<appkit::TableView> chosenTableView() const { return m_chosenTable.get(); }

    bool canCancelSheet() const { return true; }
    bool canApplySheet() const { return !m_chosen.empty(); }
    bool canAddSelected() const { return isWindowLoaded() && m_availableTable->numberOfSelectedRows() > 0; }
    bool canRemoveSelected() const { return isWindowLoaded() && m_chosenTable->numberOfSelectedRows() > 0; }

    void cancelSheet(const foundation::Ref<foundation::Object>&) {
        if (isWindowLoaded()) endSheetCancelling(window().get());
    }
    void applySheet(const foundation::Ref<foundation::Object>&) {
        if (!canApplySheet() || !isWindowLoaded() || !window()->sheetParent()) return;
        endSheetApplying(window().get(), {});
    }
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
    void searchString(const foundation::Ref<foundation::Object>&) { requestSearch(); }
    void moveUp(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveUp:", sender, m_availableTable.get().get());
    }
    void moveDown(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveDown:", sender, m_availableTable.get().get());
    }

    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }
    foundation::Ref<appkit::TouchBar> makeTouchBar() override { return m_dynamicTouchBar->touchBar(); }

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
        if (table && (isAvailable(*table) || isChosenTable(*table))) reloadComponents();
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
    explicit MultiplePickerWindowController(std::string nibName)
        : appkit::WindowController(std::move(nibName)) {}

    static void addOutlets(appkit::OutletTable& table) {
        using Self = MultiplePickerWindowController;
        using Need = appkit::OutletTable::Need;
        table.add("containerView", &Self::m_containerView, Need::optional);
        table.add("cancelButton", &Self::m_cancelButton, Need::optional);
        table.add("applyButton", &Self::m_applyButton, Need::optional);
        table.add(Traits::addButtonOutlet, &Self::m_addButton, Need::optional);
        table.add(Traits::removeButtonOutlet, &Self::m_removeButton, Need::optional);
        table.add(Traits::availableTableOutlet, &Self::m_availableTable);
        table.add(Traits::chosenTableOutlet, &Self::m_chosenTable);
        table.add("searchField", &Self::m_searchField);
        table.add("progressIndicator", &Self::m_progressIndicator);
        table.add("instructionsTitleField", &Self::m_instructionsTitleField);
    }
    static void addActions(foundation::ActionTable& table) {
        using Self = MultiplePickerWindowController;
        table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
        table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
        table.add(Traits::addAction, &Self::addSelected, &Self::canAddSelected);
        table.add(Traits::removeAction, &Self::removeSelected, &Self::canRemoveSelected);
        table.add("searchString:", &Self::searchString);
        table.add("moveUp:", &Self::moveUp);
        table.add("moveDown:", &Self::moveDown);
    }

    void didInit() override {
        appkit::WindowController::didInit();
        m_dynamicTouchBar = foundation::make<quillet::DynamicTouchBar>();
        m_searchEngine = foundation::make<Engine>();
    }

    void windowDidLoad() override {
        appkit::WindowController::windowDidLoad();
        setupComponents();
        setupTouchBar();
        reloadComponents();
        requestSearch();
        setTouchBar(nullptr);
    }

    virtual void setupComponents() {
        auto available = m_availableTable.get();
        auto chosen = m_chosenTable.get();
        available->registerForDraggedTypes({availableRowType()});
        chosen->registerForDraggedTypes({availableRowType(), chosenRowType()});
        available->setTarget(selfRef());
        available->setDoubleAction(foundation::Selector(Traits::addAction));
        for (auto& table : {available, chosen}) {
            table->setAllowsColumnReordering(false);
            table->sizeToFit();
            table->reloadData();
        }
        m_progressIndicator->setHidden(true);

        foundation::Weak<MultiplePickerWindowController> weak = weakSelf<MultiplePickerWindowController>();
        m_searchEngine->registerOnStateChange([weak] {
            if (auto self = weak.lock()) self->reloadComponents();
        });
        m_searchEngine->registerOnTagItemChange([weak] {
            if (auto self = weak.lock()) {
                self->m_availableTable->reloadData();
                self->reloadComponents();
            }
        });
    }

    virtual void setupTouchBar() {
        SheetTouchBarLayout layout;
        layout.target = weakSelf();
        layout.applyAction = foundation::Selector("applySheet:");
        layout.buttonWidth = 160;
        addSheetTouchBarItems(*m_dynamicTouchBar, layout);
    }

    virtual void reloadComponents() {
        if (!isWindowLoaded()) return;
        bool searching = m_searchEngine->isSearching();
        m_progressIndicator->setHidden(!searching);
        quillet::setAnimating(*m_progressIndicator, searching);
        if (auto& button = m_cancelButton.ifConnected()) button->setEnabled(canCancelSheet());
        if (auto& button = m_applyButton.ifConnected()) button->setEnabled(canApplySheet());
        if (auto& button = m_addButton.ifConnected()) button->setEnabled(canAddSelected());
        if (auto& button = m_removeButton.ifConnected()) button->setEnabled(canRemoveSelected());
        m_availableTable->setAllowsMultipleSelection(true);
        m_chosenTable->setAllowsMultipleSelection(true);
        m_instructionsTitleField->setStringValue(m_instructions);
        m_dynamicTouchBar->reloadDisplayedItems();
    }

    virtual void startObservations() {}
    virtual void stopObservations() {}
    virtual void requestSearch() = 0;
    std::string searchText() const { return isWindowLoaded() ? m_searchField->stringValue() : std::string(); }
    const std::vector<Element>& results() const { return Traits::results(*m_searchEngine); }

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
            reloadComponents();
        }
        return true;
    }
    void selectChosenRange(std::size_t first, std::size_t count) {
        foundation::IndexSet rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.insert(first + i);
        quillet::selectOnlyRows(*m_chosenTable, rows);
    }

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::Button> m_addButton;
    appkit::Outlet<appkit::Button> m_removeButton;
    appkit::Outlet<appkit::TableView> m_availableTable;
    appkit::Outlet<appkit::TableView> m_chosenTable;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_instructionsTitleField;
    foundation::Ref<quillet::DynamicTouchBar> m_dynamicTouchBar;
    foundation::Ref<Engine> m_searchEngine;
    std::vector<Element> m_chosen;
    std::string m_instructions;
};

} // namespace velloran
