/*
 * Runs the keyword window: it builds the toolbar and content once the window loads, then refreshes
 * them whenever the shared keyword manager announces a change. Toolbar and menu actions take the
 * manager's selected keyword and pass it to the perform methods, which can also be called directly
 * with another keyword. Changes set m_itemsShouldBeSaved, and the window delegate calls at the end
 * turn that mark into a save. Import and export go from a file panel to a background queue and
 * come back to the main queue, where the overlay is hidden.
 */
#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>

#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>
#include <VelloranForPhotos/kit/SheetHelpers.h>
#include <VelloranForPhotos/kit/StoreNoticeAlert.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/keywords/KeywordManager.h>
#include <ledgerine/keywords/ThesaurusReader.h>
#include <ledgerine/keywords/ThesaurusWriter.h>

#include <quillet/MainThread.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/ui/DynamicToolbar.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <veilcraft/ProgressOverlay.h>

#include <appkit/Alert.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/SavePanel.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>

#include <foundation/ActionTable.h>
#include <foundation/Dispatch.h>
#include <foundation/Error.h>
#include <foundation/URL.h>

namespace velloran {

namespace {

using foundation::Ref;
using ledgerine::KeywordItem;
using ledgerine::KeywordManager;

constexpr const char* kKeywordFileType = "txt";

KeywordManager& manager() {
    return *KeywordManager::shared();
}

} // namespace

void KeywordManagerWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = KeywordManagerWindowController;
    table.add("toolbarItemFileMenu", &Self::m_toolbarItemFileMenu);
    table.add("placeholderView", &Self::m_placeholderView);
    table.add("mainContainerView", &Self::m_mainContainerView);
}

// Pairs each action with the predicate that says whether it is available. These predicates look at
// no more than the selection; whether a keyword sheet is already open is checked later, in the
// perform methods.
void KeywordManagerWindowController::registerActions(foundation::ActionTable& table) {
    using Self = KeywordManagerWindowController;
    table.add("createKeyword:", &Self::createKeyword, &Self::canCreateKeyword);
    table.add("editKeyword:", &Self::editKeyword, &Self::canEditKeyword);
    table.add("deleteKeywords:", &Self::deleteKeywords, &Self::canDeleteKeywords);
    table.add("importKeywords:", &Self::importKeywords, &Self::canImportKeywords);
    table.add("exportKeywords:", &Self::exportKeywords, &Self::canExportKeywords);
}

const Ref<KeywordManagerWindowController>& KeywordManagerWindowController::shared() {
    // Made at the first call and held by this static reference until the process ends, so closing
    // the window does not release the controller.
    static const Ref<KeywordManagerWindowController> controller =
        foundation::make<KeywordManagerWindowController>();
    return controller;
}

void KeywordManagerWindowController::didInit() {
    TouchBarWindowController::didInit();
    // Made here rather than on demand, because the setup and reload methods use it without a null
    // check.
    m_dynamicToolbar = foundation::make<quillet::DynamicToolbar>();
}

void KeywordManagerWindowController::deinit() {
    // The members are tested directly instead of through their accessors, which would create a
    // subscriber or an overlay only to stop or hide it.
    if (m_managerDidChangeItemsSubscriber) m_managerDidChangeItemsSubscriber->stop();
    if (m_progressOverlay) m_progressOverlay->hide();
    TouchBarWindowController::deinit();
}

const Ref<KeywordOutlineViewController>& KeywordManagerWindowController::outlineViewController() {
    // The outline controller is made on first use and receives this controller; later calls return
    // the same one, so the window keeps a single outline.
    if (!m_outlineViewController)
        m_outlineViewController =
            foundation::make<KeywordOutlineViewController>(selfRef<KeywordManagerWindowController>());
    return m_outlineViewController;
}

const Ref<veilcraft::ProgressOverlay>& KeywordManagerWindowController::progressOverlay() {
    // The look is set once, when the overlay is made. Import and export share this one overlay and
    // set only its title and subtitle before each showing.
    if (!m_progressOverlay) {
        m_progressOverlay = foundation::make<veilcraft::ProgressOverlay>();
        m_progressOverlay->setScale(1.0);
        m_progressOverlay->setLineLimits(1, 4);
        m_progressOverlay->setShowsShadow(false);
        m_progressOverlay->setCornerRadius(0.0);
        m_progressOverlay->setBackdropOpacity(1.0);
        m_progressOverlay->setDimsContent(true);
    }
    return m_progressOverlay;
}

const Ref<quillet::NoteSubscriber>& KeywordManagerWindowController::managerDidChangeItemsSubscriber() {
    // Naming the shared manager as the object limits the subscription to its own change notes.
    // Starting and stopping both go through this one subscriber, so a stop ends what the start
    // began.
    if (!m_managerDidChangeItemsSubscriber) {
        m_managerDidChangeItemsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_managerDidChangeItemsSubscriber->setName(KeywordManager::didChangeItemsNotification);
        m_managerDidChangeItemsSubscriber->setObject(KeywordManager::shared());
    }
    return m_managerDidChangeItemsSubscriber;
}

void KeywordManagerWindowController::startObservations() {
    using Self = KeywordManagerWindowController;
    // The callback captures nothing and receives the controller as an argument, so the lambda adds
    // no owning reference of its own.
    managerDidChangeItemsSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const foundation::Notification&) { self.reloadComponents(); });
}

void KeywordManagerWindowController::stopObservations() {
    managerDidChangeItemsSubscriber()->stop();
}

void KeywordManagerWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    // The order matters: the toolbar is attached and given its items first, then the observation
    // starts, and the reload comes last. The reload reads the manager's present state, so changes
    // made before the observation started are shown as well.
    setupWindowComponents();
    setupToolbarItems();
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem({.symbolName = "plus", .target = weakSelf(), .action = "createKeyword:"});
    startObservations();
    reloadComponents();
    // In AppKit a responder whose touch bar is cleared is asked to make it again, so the next one
    // can take in the item set added above.
    setTouchBar(nullptr);
    showStoreNotice(*this, ledgerine::StoreNotices::Store::keywords);
}

void KeywordManagerWindowController::setupWindowComponents() {
    // Asking an AppKit window controller for its window loads that window. Testing first, here and
    // in the other methods, keeps a call that comes too early from loading it as a side effect.
    if (!isWindowLoaded()) return;
    auto shown = window();
    shown->setToolbar(m_dynamicToolbar->toolbar());
    shown->setTitleVisibility(appkit::TitleVisibility::visible);
    shown->setTitlebarAppearsTransparent(false);
    shown->setToolbarStyle(appkit::ToolbarStyle::unified);
    shown->setTitlebarSeparatorStyle(appkit::TitlebarSeparatorStyle::line);
    shown->setTitle(localized("KeywordManagerWindowTitle"));
    // The delegate calls are what trigger saving; without this line, closing or leaving the window
    // would not reach saveItemsIfNeeded().
    shown->setDelegate(selfRef());
    quillet::setFilledSubview(*m_mainContainerView, outlineViewController()->view());
}

void KeywordManagerWindowController::setupToolbarItems() {
    auto& set = m_dynamicToolbar->addItemSet([] { return true; });
    set.addItem({.title = localized("KeywordManagerWindowToolbarCreate"),
                 .symbolName = "plus",
                 .target = weakSelf(),
                 .action = "createKeyword:"},
                [](appkit::ToolbarItem& item) { item.setEnabled(true); });
    // This controller owns the toolbar, so a strong reference captured by an item's callback would
    // form an ownership cycle.
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    set.addItem({.title = localized("KeywordManagerWindowToolbarDelete"),
                 .symbolName = "minus",
                 .target = weakSelf(),
                 .action = "deleteKeywords:"},
                [weak](appkit::ToolbarItem& item) {
                    auto self = weak.lock();
                    item.setEnabled(self && self->canDeleteKeywords());
                });
    set.addItem(appkit::toolbarFlexibleSpaceItemIdentifier);
    // This item has no target or action of its own; it is given the menu connected through the
    // toolbarItemFileMenu outlet.
    set.addItem({.title = localized("KeywordManagerWindowToolbarFiles"), .symbolName = "doc.badge.ellipsis"},
                m_toolbarItemFileMenu.get(), [](appkit::ToolbarItem& item) { item.setEnabled(true); });
}

// Works everything out from the manager's present state and keeps no counts of its own, so it can
// be called repeatedly. Before the window has loaded it does nothing.
void KeywordManagerWindowController::reloadComponents() {
    if (!isWindowLoaded()) return;
    window()->setSubtitle(
        localized("KeywordManagerWindowSubtitle", {static_cast<long long>(manager().keywordCount())}));
    quillet::setWithAnimation(*m_placeholderView, placeholderAnimationDuration, !manager().items().empty());
    m_dynamicToolbar->reloadDisplayedItems();
    dynamicTouchBar()->reloadDisplayedItems();
}

// MARK: Keyword operations

bool KeywordManagerWindowController::canPerformEditKeywordItem(const Ref<KeywordItem>& item) const {
    // The sheet controller doubles as the flag for an open sheet: beginEditSheet() sets it and the
    // sheet's completion clears it, so a second sheet cannot be started meanwhile.
    return item && !m_editItemWindowController;
}

bool KeywordManagerWindowController::canPerformCreateKeywordItem(const Ref<KeywordItem>&) const {
    // The parent is not tested, because a null parent is valid here and stands for the top level.
    return !m_editItemWindowController;
}

bool KeywordManagerWindowController::canPerformDeleteKeywordItem(const Ref<KeywordItem>&) const {
    return true;
}

void KeywordManagerWindowController::beginEditSheet(const Ref<KeywordItem>& item,
                                                    std::function<void(appkit::ModalResponse)> completion) {
    auto sheet = foundation::make<KeywordEditItemWindowController>();
    // The sheet's interface is loaded before it is given the keyword, so that its views exist by
    // the time setKeywordItem() runs.
    quillet::forceLoadIfNeeded(*sheet);
    sheet->setKeywordItem(item);
    m_editItemWindowController = sheet;
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    beginSheet(*this, sheet, [weak, completion = std::move(completion)](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the completion runs, so that the completion already finds no sheet open.
        // If the controller is gone by then, the completion is not called at all.
        self->m_editItemWindowController = nullptr;
        completion(response);
    });
}

void KeywordManagerWindowController::performCreateKeywordItem(const Ref<KeywordItem>& parent) {
    if (!canPerformCreateKeywordItem(parent) || !isWindowLoaded()) return;
    // The new keyword starts with an empty name and belongs to no tree while the sheet is open.
    // Any response but OK just drops it, with nothing to undo.
    auto item = foundation::make<KeywordItem>(std::string());
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    beginEditSheet(item, [weak, item, parent](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != appkit::modalResponseOK) return;
        self->m_itemsShouldBeSaved = true;
        // The parent may have been deleted while the sheet was open; the new keyword then goes to the top
        // rather than into a keyword that is no longer there.
        if (parent && manager().contains(*parent) &&
            parent->insertChildren({item}, parent->children().size()))
            return;
        // Reached when there is no parent, when the parent has left the manager, or when
        // insertChildren() returned false. The current count as index appends: with 3 top-level
        // keywords the new one goes in at index 3.
        manager().insertItems({item}, manager().items().size());
    });
}

void KeywordManagerWindowController::performEditKeywordItem(const Ref<KeywordItem>& item) {
    if (!canPerformEditKeywordItem(item) || !isWindowLoaded()) return;
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    // The sheet gets the keyword itself, not a copy, so nothing has to be inserted or copied back
    // here; OK only marks the change for saving.
    beginEditSheet(item, [weak](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (self && response == appkit::modalResponseOK) self->m_itemsShouldBeSaved = true;
    });
}

void KeywordManagerWindowController::performDeleteKeywordItem(const Ref<KeywordItem>& item) {
    if (!item || !canPerformDeleteKeywordItem(item)) return;
    // Read before the removal, so that the answer does not depend on what removeItem() does to the
    // selection.
    const bool wasSelected = manager().selectedItem() == item;
    manager().removeItem(item);
    // The edit, delete and export actions work on the selected keyword, so a removed one must not
    // stay selected.
    if (wasSelected) manager().setSelectedItem(nullptr);
    m_itemsShouldBeSaved = true;
}

// MARK: Actions

bool KeywordManagerWindowController::canEditKeyword() const {
    return manager().selectedItem() != nullptr;
}

bool KeywordManagerWindowController::canDeleteKeywords() const {
    return manager().selectedItem() != nullptr;
}

bool KeywordManagerWindowController::canExportKeywords() const {
    return manager().selectedItem() != nullptr;
}

void KeywordManagerWindowController::createKeyword(const Ref<foundation::Object>&) {
    // The selected keyword becomes the parent of the new one. With no selection this passes null
    // and the keyword goes to the top level.
    performCreateKeywordItem(manager().selectedItem());
}

void KeywordManagerWindowController::editKeyword(const Ref<foundation::Object>&) {
    if (auto selected = manager().selectedItem()) performEditKeywordItem(selected);
}

void KeywordManagerWindowController::deleteKeywords(const Ref<foundation::Object>&) {
    if (auto selected = manager().selectedItem()) performDeleteKeywordItem(selected);
}

void KeywordManagerWindowController::importKeywords(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto panel = appkit::OpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({kKeywordFileType});
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    // The callback holds the panel so that its URL can still be read when the sheet ends. A
    // cancelled panel, a missing URL or a vanished controller each end the import here, before the
    // overlay is shown.
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (self && response == appkit::modalResponseOK && url) self->beginKeywordImport(*url);
    });
}

void KeywordManagerWindowController::beginKeywordImport(const foundation::URL& url) {
    if (!isWindowLoaded()) return;
    const auto& overlay = progressOverlay();
    overlay->setTitle(localized("KeywordImportOverlayTitle"));
    overlay->setSubtitle(localized("KeywordImportOverlaySubtitle"));
    overlay->show(window());
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    // The job holds the manager strongly, so the manager outlives the reading, but the controller
    // only weakly, so a long read does not keep the controller alive.
    auto keywords = KeywordManager::shared();
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([url, weak, keywords] { readKeywordFile(url, weak, keywords); });
}

// Runs on the background queue and touches the controller only inside blocks sent to the main
// thread.
void KeywordManagerWindowController::readKeywordFile(
    const foundation::URL& url, const foundation::Weak<KeywordManagerWindowController>& controller,
    const Ref<KeywordManager>& keywords) {
    std::vector<Ref<KeywordItem>> items;
    try {
        // Built whole and silent: nothing observes them until the main thread inserts them.
        items = ledgerine::ThesaurusReader().read(url);
    } catch (const foundation::Error& error) {
        // The worker waits here until the block has run, which is why the block may capture the
        // error and the controller by reference.
        quillet::safeSyncInMain([&] {
            if (auto self = controller.lock())
                self->showKeywordFileError({"KeywordImportDidFailMessageText",
                                            "KeywordImportDidFailInformativeText",
                                            "KeywordImportDidFailOKButton"},
                                           error);
        });
    }
    // Also reached after a failed read, then with an empty list, so that the overlay is hidden in
    // either case.
    foundation::DispatchQueue::main()->async([controller, keywords, items = std::move(items)] {
        if (auto self = controller.lock()) self->appendImportedKeywords(keywords, items);
    });
}

void KeywordManagerWindowController::appendImportedKeywords(const Ref<KeywordManager>& keywords,
                                                            const std::vector<Ref<KeywordItem>>& items) {
    // The count as index puts the imported keywords after the existing ones: with 5 at the top
    // level and 2 read, they take indexes 5 and 6. An empty list skips the insertion but still
    // goes on to hide the overlay.
    if (!items.empty()) keywords->insertItems(items, keywords->items().size());
    m_itemsShouldBeSaved = true;
    progressOverlay()->hide();
}

void KeywordManagerWindowController::exportKeywords(const Ref<foundation::Object>&) {
    if (!manager().selectedItem() || !isWindowLoaded()) return;
    auto panel = appkit::SavePanel::savePanel();
    panel->setNameFieldStringValue(localized("KeywordDefaultExportFilename"));
    panel->setAllowedFileTypes({kKeywordFileType});
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    panel->beginSheetModal(window(), [weak, panel](appkit::ModalResponse response) {
        auto self = weak.lock();
        auto url = panel->url();
        if (self && response == appkit::modalResponseOK && url) self->beginKeywordExport(*url);
    });
}

void KeywordManagerWindowController::beginKeywordExport(const foundation::URL& url) {
    // The selection is read again rather than carried over from exportKeywords(), so the keyword
    // written is the one selected when the panel closes. Returning here, before the overlay is
    // shown, matters because no job would follow to hide it.
    auto selected = manager().selectedItem();
    if (!selected || !isWindowLoaded()) return;
    const auto& overlay = progressOverlay();
    overlay->setTitle(localized("KeywordExportOverlayTitle"));
    overlay->setSubtitle(localized("KeywordExportOverlaySubtitle"));
    overlay->show(window());
    // The writer reads a copy made here: the user may change the tree while the file is written.
    auto copy = selected->deepCopy();
    foundation::Weak<KeywordManagerWindowController> weak = weakSelf<KeywordManagerWindowController>();
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)->async([url, copy, weak] {
        writeKeywordFile(url, copy, weak);
    });
}

void KeywordManagerWindowController::writeKeywordFile(
    const foundation::URL& url, const Ref<KeywordItem>& item,
    const foundation::Weak<KeywordManagerWindowController>& controller) {
    // Nothing is removed first: the writer renames its finished file over the old one, so a failed export
    // keeps the old file.
    try {
        // The list has one entry, the copied keyword, so an export covers the selected branch and
        // not the whole hierarchy.
        ledgerine::ThesaurusWriter().write({item}, url);
    } catch (const foundation::Error& error) {
        quillet::safeSyncInMain([&] {
            if (auto self = controller.lock())
                self->showKeywordFileError({"KeywordExportDidFailMessageText",
                                            "KeywordExportDidFailInformativeText",
                                            "KeywordExportDidFailOKButton"},
                                           error);
        });
    }
    // Queued after success and failure alike; after a failure the alert has been requested before
    // the overlay goes away.
    foundation::DispatchQueue::main()->async([controller] {
        if (auto self = controller.lock()) self->progressOverlay()->hide();
    });
}

// The keys name localized strings, and the informative text takes the error's description as its
// argument. Without a loaded window there is nothing to attach the alert to, so none is shown.
void KeywordManagerWindowController::showKeywordFileError(const AlertKeys& keys,
                                                          const foundation::Error& error) {
    if (!isWindowLoaded()) return;
    auto alert = foundation::make<appkit::Alert>();
    alert->setMessageText(localized(keys.messageText));
    alert->setInformativeText(localized(keys.informativeText, {error.description()}));
    alert->addButton(localized(keys.okButton));
    alert->beginSheetModal(window());
}

// MARK: Saving

void KeywordManagerWindowController::saveItemsIfNeeded() {
    // Closing a window can bring several of the delegate calls below in a row. The first save that
    // succeeds clears the mark, and the later calls return here without writing again.
    if (!m_itemsShouldBeSaved) return;
    // Marked saved only once the store holds them, so that a failed save is tried again next time.
    try {
        manager().save();
        m_itemsShouldBeSaved = false;
    } catch (const foundation::Error&) {
    }
}

void KeywordManagerWindowController::windowWillClose(appkit::Window&) {
    saveItemsIfNeeded();
}

void KeywordManagerWindowController::windowDidResignMain(appkit::Window&) {
    saveItemsIfNeeded();
}

// Key and main status can be lost separately: in AppKit a sheet or panel can take key status while
// the window stays main. Opening the keyword sheet can therefore already save earlier changes.
void KeywordManagerWindowController::windowDidResignKey(appkit::Window&) {
    saveItemsIfNeeded();
}

// MARK: Validation

} // namespace velloran
