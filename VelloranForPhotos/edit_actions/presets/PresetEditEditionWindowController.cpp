/*
 * Runs the preset wizard's sheet: shows one page at a time and moves between pages by the steps
 * they name. The cache carries the choices from page to page, and the action chosen in it decides
 * which settings page is made. After each page change the buttons and the Touch Bar are brought in
 * line with what the page allows. Cancelling, deleting or saving the last page ends the sheet, and
 * the response tells the opener which way it went.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>

#include <VelloranForPhotos/edit_actions/PresetEditStepCopyOtherValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepEditCurrentValueViewController.h>
#include <VelloranForPhotos/edit_actions/PresetEditStepSearchAndReplaceViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectActionViewController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditStepSelectTagsViewController.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>

namespace velloran {

using foundation::Ref;

void PresetEditEditionWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditEditionWindowController;
    table.add("containerView", &Self::m_containerView);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("deleteButton", &Self::m_deleteButton);
    table.add("goBackButton", &Self::m_goBackButton);
    table.add("continueButton", &Self::m_continueButton);
}

void PresetEditEditionWindowController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditEditionWindowController;
    // Each action is paired with the rule that says whether it is available; the Touch Bar buttons
    // below use the same rules, so both agree.
    table.add("cancelEdition:", &Self::cancelEdition, &Self::canCancelEdition);
    table.add("closeEdition:", &Self::closeEdition, &Self::canCloseEdition);
    table.add("goBackEdition:", &Self::goBackEdition, &Self::canGoBackEdition);
    table.add("deleteEdition:", &Self::deleteEdition, &Self::canDeleteEdition);
    table.add("continueEdition:", &Self::continueEdition, &Self::canContinueEdition);
}

void PresetEditEditionWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    // The Touch Bar items go in first, because showing a page ends by reloading the displayed
    // items.
    setupTouchBar();
    reloadEditContent(m_cache.initialEditionStepp(), false);
    reloadEditionComponents();
    setTouchBar(nullptr);
}

void PresetEditEditionWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    // The closures hold the controller weakly, so the bar's items don't keep the sheet alive; once
    // it has gone, the buttons come out disabled.
    foundation::Weak<PresetEditEditionWindowController> weak = weakSelf<PresetEditEditionWindowController>();
    // Turns one of the can... rules into a function that sets a button's enabled state, asking the
    // rule afresh each time it runs.
    auto enabledBy = [weak](bool (PresetEditEditionWindowController::*rule)() const) {
        return [weak, rule](appkit::Button& button) {
            auto self = weak.lock();
            button.setEnabled(self && ((*self).*rule)());
        };
    };
    set.addItem(
        {.title = localized("PresetManagerCancelAction"), .target = weakSelf(), .action = "cancelEdition:"},
        enabledBy(&PresetEditEditionWindowController::canCancelEdition));
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    set.addItem(
        {.title = localized("PresetManagerGoBackAction"), .target = weakSelf(), .action = "goBackEdition:"},
        enabledBy(&PresetEditEditionWindowController::canGoBackEdition));
    set.addItem({.title = localized("PresetManagerContinueAction"),
                 .target = weakSelf(),
                 .action = "continueEdition:"},
                enabledBy(&PresetEditEditionWindowController::canContinueEdition));
}

void PresetEditEditionWindowController::setPresetManagerWindowController(
    const Ref<PresetManagerInterfaceController>& controller) {
    if (controller == m_presetManagerWindowController.lock()) return;
    m_presetManagerWindowController = controller;
    if (isWindowLoaded()) reloadEditionComponents();
}

void PresetEditEditionWindowController::setCache(PresetEditionCache cache) {
    m_cache = std::move(cache);
    // Before the window loads the cache is only stored, and windowDidLoad() picks the first page
    // from it. Afterwards the sheet moves at once to the new cache's initial step.
    if (isWindowLoaded()) reloadEditContent(m_cache.initialEditionStepp(), false);
}

// Makes a new page for the step on every call, so a page keeps nothing between visits; what must
// survive going back and forth has to be in the cache.
void PresetEditEditionWindowController::reloadEditContent(PresetEditionStep step, bool animated) {
    Ref<PresetEditStepViewController> page;
    switch (step) {
    case PresetEditionStep::tagSelection:
        page = foundation::make<PresetEditStepSelectTagsViewController>();
        break;
    case PresetEditionStep::actionSelection:
        page = foundation::make<PresetEditStepSelectActionViewController>();
        break;
    case PresetEditionStep::actionEdition:
        // The settings page depends on the chosen action. With no action, or one without a
        // settings page, no page is made.
        if (!m_cache.flatEdition) break;
        switch (m_cache.flatEdition->value()) {
        case FlatPresetEdition::copyOtherTagValue:
            page = foundation::make<PresetEditStepCopyOtherValueViewController>();
            break;
        case FlatPresetEdition::editCurrentValue:
            page = foundation::make<PresetEditStepEditCurrentValueViewController>();
            break;
        case FlatPresetEdition::searchAndReplace:
            page = foundation::make<PresetEditStepSearchAndReplaceViewController>();
            break;
        default:
            break;
        }
        break;
    }
    // With nothing to show, the current page stays and only the buttons are refreshed.
    if (!page) {
        reloadEditionComponents();
        return;
    }
    // Hides the outgoing page at once, so it doesn't show through while the new one is put in
    // place. A page whose view was never loaded is left alone.
    if (m_currentViewController && m_currentViewController->isViewLoaded())
        m_currentViewController->view()->setAlphaValue(0);
    m_currentViewController = page;
    quillet::setFilledSubview(*m_containerView.get(), page->view(), animated);
    // The view is requested before the page gets its wizard, so code that runs while the view
    // loads can't count on presetWindowController(). The explicit Ref type selects the wizard's
    // overload of setup() rather than the edit-values sheet's.
    page->setup(Ref<PresetEditEditionInterfaceController>(selfRef<PresetEditEditionWindowController>()));
    reloadEditionComponents();
}

void PresetEditEditionWindowController::reloadEditionComponents() {
    if (!isWindowLoaded()) return;
    const auto& page = m_currentViewController;
    // A page with a next step shows the continue title, and the last one the save title. An action
    // without settings makes the action page the last, so the title there can change with the
    // selection.
    const bool hasNext = page && page->nextPresetEditionStep();
    const auto& continueButton = m_continueButton.get();
    continueButton->setTitle(localized(hasNext ? "PresetManagerContinueAction" : "PresetManagerSaveAction"));
    m_cancelButton.get()->setEnabled(canCancelEdition());
    continueButton->setEnabled(canContinueEdition());
    m_goBackButton.get()->setEnabled(canGoBackEdition());
    m_deleteButton.get()->setEnabled(canDeleteEdition());
    // Runs after the enabled states are set, since it derives visibility from them: a button that
    // can't be used is hidden, not greyed out. On the tag page, which has no step before it, the
    // back button disappears.
    for (const auto* button : {&m_cancelButton, &m_continueButton, &m_goBackButton, &m_deleteButton})
        button->get()->setHidden(!button->get()->isEnabled());
    dynamicTouchBar()->reloadDisplayedItems();
}

bool PresetEditEditionWindowController::canDeleteEdition() const {
    const auto& page = m_currentViewController;
    // Deleting is offered only where there is no step to go back to, and only if the cache allows
    // it. By the step graph that is the tag page.
    return (!page || !page->previousPresetEditionStep()) && m_cache.canDeleteEdition();
}

bool PresetEditEditionWindowController::canGoBackEdition() const {
    return m_currentViewController && m_currentViewController->previousPresetEditionStep();
}

bool PresetEditEditionWindowController::canContinueEdition() const {
    return m_currentViewController && m_currentViewController->canSavePresetEditionChangesAndContinue();
}

void PresetEditEditionWindowController::endSheet(appkit::ModalResponse response) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    // Does nothing when the window isn't attached as a sheet, so the response goes only to a
    // parent that is waiting for it.
    if (auto parent = sheet->sheetParent()) parent->endSheet(sheet, response);
}

void PresetEditEditionWindowController::cancelEdition(const Ref<foundation::Object>&) {
    // Ends without saving the page, so the choices gathered in the cache are not applied.
    endSheet(appkit::modalResponseCancel);
}

void PresetEditEditionWindowController::closeEdition(const Ref<foundation::Object>&) {
    endSheet(appkit::modalResponseOK);
}

void PresetEditEditionWindowController::goBackEdition(const Ref<foundation::Object>&) {
    if (!m_currentViewController) return;
    // The page is not asked to save first: input it hasn't yet written to the cache is gone when
    // the earlier page replaces it.
    if (auto previous = m_currentViewController->previousPresetEditionStep())
        reloadEditContent(*previous, true);
}

void PresetEditEditionWindowController::deleteEdition(const Ref<foundation::Object>&) {
    // The parent is checked before the cache is touched, so an entry is deleted only when the
    // sheet can also end with OK and tell the opener.
    if (!canDeleteEdition() || !isWindowLoaded() || !window()->sheetParent()) return;
    m_cache.deleteEdition();
    endSheet(appkit::modalResponseOK);
}

void PresetEditEditionWindowController::continueEdition(const Ref<foundation::Object>&) {
    // The page is kept: saving it may replace the page on screen.
    const auto page = m_currentViewController;
    // Checked again here because a double click on a choice also leads to this method without
    // passing through the button's enabled state.
    if (!page || !page->canSavePresetEditionChangesAndContinue()) return;
    // Ends editing in the window first, so that text still being typed reaches its control before
    // the page saves.
    if (isWindowLoaded()) quillet::forceEndEditing(*window());
    // False stores the page's choices on the way to another step, and true marks the final save.
    // Tag, action and settings pages thus save with false, false and true; when the chosen action
    // has no settings, the action page is already the last and saves with true.
    if (const auto next = page->nextPresetEditionStep()) {
        page->saveChangesToPresetEditionCache(false);
        reloadEditContent(*next, true);
        reloadEditionComponents();
        return;
    }
    page->saveChangesToPresetEditionCache(true);
    endSheet(appkit::modalResponseOK);
}

} // namespace velloran
