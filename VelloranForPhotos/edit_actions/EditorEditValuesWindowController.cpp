/*
 * Swaps step pages in and out of a sheet and turns button, segment and Touch Bar actions into page
 * moves or queued edits. A page change goes through reloadEditContent(): it makes the page for a
 * step, puts it in the container, hands it the controller and refreshes the buttons, whose state
 * comes from the page and from m_cache. Continue saves the page into m_cache before the next one
 * is made, because the cache can decide which page that is. The outlets need a loaded window, so
 * setCache() waits for windowDidLoad() while the two show methods load the window themselves.
 */
#include <VelloranForPhotos/edit_actions/EditorEditValuesWindowController.h>

#include <VelloranForPhotos/edit_actions/EditorEditStepActionSettingsViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepDateDistributionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditRawViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepEditValueViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/EditorEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/Window.h>

namespace velloran {

using Step = EditorEditionCache::Step;

namespace {

// The cache matters for actionEdition alone, where flatEdition picks between two pages. The chosen
// action must therefore be in the cache before this is called.
foundation::Ref<EditionEditStepViewController> makePage(Step step, const EditorEditionCache& cache) {
    switch (step) {
    case Step::tagSelection:
        return foundation::make<EditorEditStepSelectTagsViewController>();
    case Step::tagEdition:
        return foundation::make<EditorEditStepEditValueViewController>();
    case Step::rawEdition:
        return foundation::make<EditorEditStepEditRawViewController>();
    case Step::actionSelection:
        return foundation::make<EditorEditStepSelectActionViewController>();
    case Step::actionEdition:
        if (cache.flatEdition.isDateDistribution())
            return foundation::make<EditorEditStepDateDistributionViewController>();
        return foundation::make<EditorEditStepActionSettingsViewController>();
    }
    return nullptr;
}

} // namespace

void EditorEditValuesWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = EditorEditValuesWindowController;
    table.add("containerView", &Self::m_containerView);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("actionsSegmentControl", &Self::m_actionsSegmentControl);
    table.add("goBackButton", &Self::m_goBackButton);
    table.add("continueButton", &Self::m_continueButton);
}

void EditorEditValuesWindowController::registerActions(foundation::ActionTable& table) {
    using Self = EditorEditValuesWindowController;
    table.add("cancelEdition:", &Self::cancelEdition, &Self::canCancelEdition);
    table.add("closeEdition:", &Self::closeEdition, &Self::canCloseEdition);
    table.add("goBackEdition:", &Self::goBackEdition, &Self::canGoBackEdition);
    table.add("continueEdition:", &Self::continueEdition, &Self::canContinueEdition);
    // ValueAction lists the predicate before the handler, while the action table takes the handler
    // first.
    for (const auto& action : valueActions())
        table.add(action.action, action.perform, action.predicate);
    table.add("segmentActions:", &Self::segmentActions, Validation::alwaysOff);
}

// An entry's index is its segment number: reloadEditionComponents() enables segment i by entry i,
// and segmentActions() runs entry i. Segment 2, for example, is enabled by canPasteValues() and
// runs pasteValues(). Moving or inserting an entry calls for the same change to the control's
// segments.
const std::vector<EditorEditValuesWindowController::ValueAction>&
EditorEditValuesWindowController::valueActions() {
    using Self = EditorEditValuesWindowController;
    static const std::vector<ValueAction> actions{
        {"copyValues:", &Self::canCopyValues, &Self::copyValues},
        {"cutValues:", &Self::canCutValues, &Self::cutValues},
        {"pasteValues:", &Self::canPasteValues, &Self::pasteValues},
        {"clearValues:", &Self::canClearValues, &Self::clearValues},
        {"restoreValues:", &Self::canRestoreValues, &Self::restoreValues},
        {"useQuickActions:", &Self::canUseQuickEditions, &Self::useQuickActions},
        {"rawEditValues:", &Self::canRawEditValues, &Self::rawEditValues},
        {"forceValues:", &Self::canForceValues, &Self::forceValues},
    };
    return actions;
}

void EditorEditValuesWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    // The Touch Bar items have to be added before the first page is shown, because
    // reloadEditContent() ends by reloading the displayed items.
    setupTouchBar();
    reloadEditContent(m_cache.initialEditionStep(), false);
    setTouchBar(nullptr);
}

// The buttons target the controller through a weak reference, and their update closures hold the
// same one, so the Touch Bar does not keep the sheet alive. Once the controller is gone, lock()
// gives null and the button is disabled.
void EditorEditValuesWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    auto weak = weakSelf();
    auto button = [&](const char* titleKey, foundation::Selector action) {
        quillet::DynamicButtonSettings settings;
        settings.title = localized(titleKey);
        settings.target = weak;
        settings.action = action;
        set.addItem(settings, [weak, action](appkit::Button& item) {
            auto sheet = weak.lock();
            item.setEnabled(sheet && sheet->validateAction(action, item.selfRef()));
        });
    };
    button("PresetManagerCancelAction", "cancelEdition:");
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    button("PresetManagerGoBackAction", "goBackEdition:");
    button("PresetManagerContinueAction", "continueEdition:");
}

// What the old cache had narrowed or chosen goes with it, so a loaded sheet restarts at the new
// cache's initial step instead of staying on its current page.
void EditorEditValuesWindowController::setCache(EditorEditionCache cache) {
    m_cache = std::move(cache);
    if (isWindowLoaded()) reloadEditContent(m_cache.initialEditionStep(), false);
}

// Loading comes first because reloadEditContent() needs the container outlet. If the window was
// not loaded yet, windowDidLoad() shows the initial step, and the action list then replaces it
// without animation.
void EditorEditValuesWindowController::showQuickActionSelection() {
    quillet::forceLoadIfNeeded(*this);
    reloadEditContent(Step::actionSelection, false);
    reloadEditionComponents();
}

void EditorEditValuesWindowController::showRawEditingStep() {
    quillet::forceLoadIfNeeded(*this);
    reloadEditContent(Step::rawEdition, false);
    reloadEditionComponents();
}

// Needs a loaded window, as the container outlet is used unchecked. The order matters:
// page->view() loads the page's view before setup() runs, focus is set once the page has been set
// up, and the buttons come last because they ask the new page.
void EditorEditValuesWindowController::reloadEditContent(Step step, bool animated) {
    auto page = makePage(step, m_cache);
    // The old page turns transparent at once, so it does not show through while the new one comes
    // in. The isViewLoaded() test keeps view() from loading a view merely to hide it.
    if (m_currentViewController && m_currentViewController->isViewLoaded())
        m_currentViewController->view()->setAlphaValue(0);
    // Two pages are held at a time: after A and B, moving to C keeps B here and drops this
    // controller's reference to A.
    m_previousViewController = std::exchange(m_currentViewController, page);
    quillet::setFilledSubview(*m_containerView, page->view(), animated);
    page->setup(std::static_pointer_cast<EditorEditValuesInterfaceController>(
        selfRef<EditorEditValuesWindowController>()));
    page->focusEditorComponents();
    reloadEditionComponents();
}

// Works out the buttons, segments and Touch Bar afresh from the current page and the cache. Call
// it after a change that alters a page's answers, for instance whether it can be saved.
void EditorEditValuesWindowController::reloadEditionComponents() {
    if (!isWindowLoaded()) return;
    std::optional<Step> current, next;
    if (m_currentViewController) {
        current = m_currentViewController->currentEditorEditionStep();
        next = m_currentViewController->nextEditorEditionStep();
    }
    auto continueButton = m_continueButton.get();
    // Without a next step the page is the last one and the button applies the edit.
    // continueEdition() branches on the same answer, so title and effect agree.
    continueButton->setTitle(localized(next ? "PresetManagerContinueAction" : "EditorPanelApplyTouchButton"));
    auto segments = m_actionsSegmentControl.get();
    // An empty optional equals no step, so the segments are also hidden while there is no page.
    segments->setHidden(!(current == Step::tagSelection || current == Step::tagEdition));
    const auto& actions = valueActions();
    // Stops at the shorter of the two: with six segments, entries 0 to 5 are asked and the last
    // two are left out.
    for (std::size_t i = 0; i < actions.size() && static_cast<long>(i) < segments->segmentCount(); ++i)
        segments->setEnabled((this->*actions[i].predicate)(), static_cast<long>(i));
    auto show = [](appkit::Button& button, bool enabled) {
        button.setEnabled(enabled);
        button.setHidden(!enabled);
    };
    show(*m_cancelButton, canCancelEdition());
    show(*continueButton, canContinueEdition());
    show(*m_goBackButton, canGoBackEdition());
    dynamicTouchBar()->reloadDisplayedItems();
}

bool EditorEditValuesWindowController::canGoBackEdition() const {
    return m_currentViewController && m_currentViewController->previousEditorEditionStep();
}

bool EditorEditValuesWindowController::canContinueEdition() const {
    return m_currentViewController && m_currentViewController->canSaveEditorChangesAndContinue();
}

void EditorEditValuesWindowController::cancelEdition(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

// Ends the sheet with the OK response without asking the page to save; continueEdition() is the
// way that saves.
void EditorEditValuesWindowController::closeEdition(const foundation::Ref<foundation::Object>&) {
    endWithOK();
}

void EditorEditValuesWindowController::endWithOK() {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // A window that is not attached as a sheet has no sheet parent, and nothing is ended then.
    if (auto parent = sheet->sheetParent()) parent->endSheet(sheet, appkit::modalResponseOK);
}

// Unlike continueEdition(), this moves without asking the page to save its changes.
void EditorEditValuesWindowController::goBackEdition(const foundation::Ref<foundation::Object>&) {
    if (!m_currentViewController) return;
    if (auto previous = m_currentViewController->previousEditorEditionStep())
        reloadEditContent(*previous, true);
}

void EditorEditValuesWindowController::continueEdition(const foundation::Ref<foundation::Object>&) {
    if (!canContinueEdition()) return;
    // This reference keeps the page alive to the end of the method, whatever the calls below do to
    // the members.
    auto page = m_currentViewController;
    // Ends editing in the window so that text still in a field editor reaches its control before
    // the page is saved.
    if (isWindowLoaded()) quillet::forceEndEditing(*window());
    if (auto next = page->nextEditorEditionStep()) {
        // Must come before the move, since makePage() reads flatEdition from the cache. A date
        // distribution stored too late would open the general action settings page instead.
        page->saveEditorChangesToCache(false);
        reloadEditContent(*next, true);
        reloadEditionComponents();
        return;
    }
    page->saveEditorChangesToCache(true);
    endWithOK();
}

// The predicate is asked again here because segmentActions() calls the handlers directly, without
// going through the action table's validation. The other value handlers do the same.
void EditorEditValuesWindowController::copyValues(const foundation::Ref<foundation::Object>&) {
    if (!canCopyValues()) return;
    m_cache.copyValues();
    endWithOK();
}

void EditorEditValuesWindowController::cutValues(const foundation::Ref<foundation::Object>&) {
    if (!canCutValues()) return;
    m_cache.cutValues();
    endWithOK();
}

void EditorEditValuesWindowController::pasteValues(const foundation::Ref<foundation::Object>&) {
    if (!canPasteValues()) return;
    m_cache.pasteValues();
    endWithOK();
}

void EditorEditValuesWindowController::clearValues(const foundation::Ref<foundation::Object>&) {
    if (!canClearValues()) return;
    m_cache.clearValues();
    endWithOK();
}

void EditorEditValuesWindowController::restoreValues(const foundation::Ref<foundation::Object>&) {
    if (!canRestoreValues()) return;
    m_cache.restoreValues();
    endWithOK();
}

void EditorEditValuesWindowController::forceValues(const foundation::Ref<foundation::Object>&) {
    if (!canForceValues()) return;
    m_cache.forceChanges();
    endWithOK();
}

// Moves to the action list instead of ending the sheet. Editing is ended first, while the page
// that owns the field is still in the container.
void EditorEditValuesWindowController::useQuickActions(const foundation::Ref<foundation::Object>&) {
    if (!canUseQuickEditions()) return;
    if (isWindowLoaded()) quillet::forceEndEditing(*window());
    reloadEditContent(Step::actionSelection, true);
}

void EditorEditValuesWindowController::rawEditValues(const foundation::Ref<foundation::Object>&) {
    if (!canRawEditValues()) return;
    if (isWindowLoaded()) quillet::forceEndEditing(*window());
    reloadEditContent(Step::rawEdition, true);
}

void EditorEditValuesWindowController::segmentActions(const foundation::Ref<foundation::Object>& sender) {
    if (!isWindowLoaded()) return;
    const long segment = m_actionsSegmentControl->selectedSegment();
    const auto& actions = valueActions();
    // The selected segment is -1 when there is none, and a control with more segments than actions
    // could give an index past the list. Both are ignored.
    if (segment < 0 || segment >= static_cast<long>(actions.size())) return;
    (this->*actions[static_cast<std::size_t>(segment)].perform)(sender);
}

} // namespace velloran
