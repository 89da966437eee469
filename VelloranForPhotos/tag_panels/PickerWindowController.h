#pragma once

#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>
#include <VelloranForPhotos/tag_panels/PickerTraits.h>

#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// What the pickers of one element and of a list of elements share: the search field and its engine,
// which searches the catalogue in the background while the progress indicator turns, the instructions
// above the table, the cancel and apply buttons with their touch bar, the arrow keys moving the table
// of search results, and the order in which the window is set up. The picker says what apply needs,
// what a published result changes and which table shows the results.
//
// Like the pickers, it declares no class name of its own.
template <class Traits>
class PickerWindowController : public TouchBarWindowController,
                               public appkit::TableViewDataSource,
                               public appkit::TableViewDelegate {
public:
    using Element = typename Traits::Element;
    using Engine = typename Traits::Engine;

    const std::string& instructions() const { return m_instructions; }
    void setInstructions(std::string instructions) {
        m_instructions = std::move(instructions);
        reloadComponents();
    }

    const foundation::Ref<Engine>& searchEngine() const { return m_searchEngine; }

    bool canCancelSheet() const { return true; }
    virtual bool canApplySheet() const = 0;
    void cancelSheet(const foundation::Ref<foundation::Object>&) {
        if (isWindowLoaded()) endSheetCancelling(window().get());
    }
    void applySheet(const foundation::Ref<foundation::Object>&) {
        if (!canApplySheet() || !isWindowLoaded() || !window()->sheetParent()) return;
        endSheetApplying(window().get(), {});
    }
    void searchString(const foundation::Ref<foundation::Object>&) { requestSearch(); }
    void moveUp(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveUp:", sender, resultsTableView().get());
    }
    void moveDown(const foundation::Ref<foundation::Object>& sender) {
        forwardMoveToTable("moveDown:", sender, resultsTableView().get());
    }

    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

protected:
    PickerWindowController(std::string nibName, std::optional<double> touchBarButtonWidth)
        : TouchBarWindowController(std::move(nibName)), m_touchBarButtonWidth(touchBarButtonWidth) {}

    static void addOutlets(appkit::OutletTable& table) {
        using Self = PickerWindowController;
        using Need = appkit::OutletTable::Need;
        table.add("containerView", &Self::m_containerView, Need::optional);
        table.add("cancelButton", &Self::m_cancelButton, Need::optional);
        table.add("applyButton", &Self::m_applyButton, Need::optional);
        table.add("searchField", &Self::m_searchField);
        table.add("progressIndicator", &Self::m_progressIndicator);
        table.add("instructionsTitleField", &Self::m_instructionsTitleField);
    }
    // The search field's and the arrow keys' actions are validated as `keyActions` says.
    static void addActions(foundation::ActionTable& table, Validation keyActions) {
        using Self = PickerWindowController;
        table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
        table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
        table.add("searchString:", &Self::searchString, keyActions);
        table.add("moveUp:", &Self::moveUp, keyActions);
        table.add("moveDown:", &Self::moveDown, keyActions);
    }

    void didInit() override {
        TouchBarWindowController::didInit();
        m_searchEngine = foundation::make<Engine>();
    }

    void windowDidLoad() override {
        TouchBarWindowController::windowDidLoad();
        setupComponents();
        setupTouchBar();
        reloadComponents();
        requestSearch();
        setTouchBar(nullptr);
    }

    // The picker sets up its tables first, then calls this.
    virtual void setupComponents() {
        m_progressIndicator->setHidden(true);
        foundation::Weak<PickerWindowController> weak = weakSelf<PickerWindowController>();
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
        layout.buttonWidth = m_touchBarButtonWidth;
        addSheetTouchBarItems(*dynamicTouchBar(), layout);
    }

    virtual void reloadComponents() {
        if (!isWindowLoaded()) return;
        bool searching = m_searchEngine->isSearching();
        m_progressIndicator->setHidden(!searching);
        quillet::setAnimating(*m_progressIndicator, searching);
        if (auto& button = m_cancelButton.ifConnected()) button->setEnabled(canCancelSheet());
        if (auto& button = m_applyButton.ifConnected()) button->setEnabled(canApplySheet());
        reloadTableComponents();
        m_instructionsTitleField->setStringValue(m_instructions);
        dynamicTouchBar()->reloadDisplayedItems();
    }
    // The picker's own part of reloadComponents(), once the window is loaded.
    virtual void reloadTableComponents() = 0;

    virtual void startObservations() {}
    virtual void stopObservations() {}

    // Searches for the field's text; a picker with an extra filter hands it to the engine here.
    virtual void requestSearch() = 0;
    // The engine has published the results of a search.
    virtual void didPublishResult() = 0;
    // The table of search results, which the arrow keys move whoever has the focus.
    virtual foundation::Ref<appkit::TableView> resultsTableView() const = 0;

    std::string searchText() const { return isWindowLoaded() ? m_searchField->stringValue() : std::string(); }
    const std::vector<Element>& results() const { return Traits::results(*m_searchEngine); }

private:
    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_instructionsTitleField;
    std::optional<double> m_touchBarButtonWidth;
    foundation::Ref<Engine> m_searchEngine;
    std::string m_instructions;
};

} // namespace velloran
