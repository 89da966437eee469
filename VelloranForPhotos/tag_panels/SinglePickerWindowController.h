#pragma once

#include <VelloranForPhotos/kit/FileTableRowView.h>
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
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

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
class SinglePickerWindowController : public appkit::WindowController,
                                     public appkit::TableViewDataSource,
                                     public appkit::TableViewDelegate {
public:
    using Element = typename Traits::Element;
    using Engine = typename Traits::Engine;
    static constexpr double rowHeight = 38;

    const std::optional<Element>& pick() const { return m_pick; }
    void setPick(std::optional<Element> element) {
        auto previous = std::exchange(m_pick, std::move(element));
        if (sameElement(previous, m_pick) || !isWindowLoaded()) return;
        reloadSelection();
        reloadComponents();
    }

    const std::string& instructions() const { return m_instructions; }
    void setInstructions(std::string instructions) {
        m_instructions = std::move(instructions);
        reloadComponents();
    }

    const foundation::Ref<Engine>& searchEngine() const { return m_searchEngine; }
    const foundation::Ref<quillet::DynamicTouchBar>& dynamicTouchBar() const { return m_dynamicTouchBar; }

    bool canCancelSheet() const { return true; }
    bool canApplySheet() const { return m_pick.has_value(); }
    void cancelSheet(const foundation::Ref<foundation::Object>&) {
        if (isWindowLoaded()) endSheetCancelling(window().get());
    }
    void applySheet(const foundation::Ref<foundation::Object>&) {
        if (!canApplySheet() || !isWindowLoaded() || !window()->sheetParent()) return;
        endSheetApplying(window().get(), {});
    }
    void searchString(const foundation::Ref<foundation::Object>&) { requestSearch(); }
    void moveUp(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveUp:", sender, m_tableView.get().get());
    }
    void moveDown(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveDown:", sender, m_tableView.get().get());
    }

    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }
    foundation::Ref<appkit::TouchBar> makeTouchBar() override { return m_dynamicTouchBar->touchBar(); }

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
    explicit SinglePickerWindowController(std::string nibName)
        : appkit::WindowController(std::move(nibName)) {}

    static void addOutlets(appkit::OutletTable& table) {
        using Self = SinglePickerWindowController;
        using Need = appkit::OutletTable::Need;
        table.add("containerView", &Self::m_containerView, Need::optional);
        table.add("cancelButton", &Self::m_cancelButton, Need::optional);
        table.add("applyButton", &Self::m_applyButton, Need::optional);
        table.add("tableView", &Self::m_tableView);
        table.add("searchField", &Self::m_searchField);
        table.add("progressIndicator", &Self::m_progressIndicator);
        table.add("instructionsTitleField", &Self::m_instructionsTitleField);
    }
    static void addActions(foundation::ActionTable& table) {
        using Self = SinglePickerWindowController;
        table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
        table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
        table.add("searchString:", &Self::searchString, Validation::alwaysOff);
        table.add("moveUp:", &Self::moveUp, Validation::alwaysOff);
        table.add("moveDown:", &Self::moveDown, Validation::alwaysOff);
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
        auto table = m_tableView.get();
        table->setAllowsColumnReordering(false);
        table->sizeToFit();
        table->reloadData();
        reloadSelection();
        table->setTarget(selfRef());
        table->setDoubleAction("applySheet:");
        m_progressIndicator->setHidden(true);

        foundation::Weak<SinglePickerWindowController> weak = weakSelf<SinglePickerWindowController>();
        m_searchEngine->registerOnStateChange([weak] {
            if (auto self = weak.lock()) self->reloadComponents();
        });
        m_searchEngine->registerOnTagItemChange([weak] {
            if (auto self = weak.lock()) self->didPublishResult();
        });
    }

    virtual void setupTouchBar() {
        SheetTouchBarLayout layout;
        layout.target = weakSelf();
        layout.applyAction = foundation::Selector("applySheet:");
        addSheetTouchBarItems(*m_dynamicTouchBar, layout);
    }

    virtual void reloadComponents() {
        if (!isWindowLoaded()) return;
        bool searching = m_searchEngine->isSearching();
        m_progressIndicator->setHidden(!searching);
        quillet::setAnimating(*m_progressIndicator, searching);
        if (auto& button = m_cancelButton.ifConnected()) button->setEnabled(canCancelSheet());
        if (auto& button = m_applyButton.ifConnected()) button->setEnabled(canApplySheet());
        m_dynamicTouchBar->reloadDisplayedItems();
        m_tableView->setAllowsMultipleSelection(false);
        m_instructionsTitleField->setStringValue(m_instructions);
    }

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

    virtual void startObservations() {}
    virtual void stopObservations() {}

    // Searches for the field's text; a picker with an extra filter hands it to the engine here.
    virtual void requestSearch() = 0;
    std::string searchText() const { return isWindowLoaded() ? m_searchField->stringValue() : std::string(); }

    const std::vector<Element>& results() const { return Traits::results(*m_searchEngine); }
    foundation::Ref<appkit::TableView> tableView() const { return m_tableView.get(); }

private:
    static bool sameElement(const std::optional<Element>& a, const std::optional<Element>& b) {
        if (!a || !b) return !a && !b;
        return Traits::equal(*a, *b);
    }

    void didPublishResult() {
        auto table = m_tableView.get();
        m_isUpdatingTable = true;
        table->reloadData();
        m_isUpdatingTable = false;
        reloadSelection();
        auto& rows = table->selectedRowIndexes();
        if (!rows.isEmpty()) quillet::centreRow(*table, static_cast<int>(*rows.first()), false);
        reloadComponents();
    }

    foundation::Ref<appkit::View> makeNameTableCellView(appkit::TableView& table, int row) {
        auto element = quillet::safe(results(), row);
        auto view = table.makeView(Cell::defaultIdentifier(), selfRef());
        if (auto cell = foundation::dynamicCast<Cell>(view); cell && element) {
            cell->setObjectValue(*element);
            cell->setSelected(m_pick && Traits::equal(*element, *m_pick));
        }
        return view;
    }

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::TableView> m_tableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_instructionsTitleField;
    foundation::Ref<quillet::DynamicTouchBar> m_dynamicTouchBar;
    foundation::Ref<Engine> m_searchEngine;
    bool m_isUpdatingTable{false};
    std::optional<Element> m_pick;
    std::string m_instructions;
};

} // namespace velloran
