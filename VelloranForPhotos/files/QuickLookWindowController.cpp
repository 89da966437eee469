/*
 * Shows the first selected file of a file list in a floating panel, as a picture or a playing
 * movie. Changes of the list reach reloadPreview, which numbers each wish and queues an operation
 * when another file is wanted; that operation claims the panel on the main thread, makes the
 * content on its own thread and returns to the main thread to publish it. reloadComponents then
 * draws title, buttons, picture and player from the current state, so it can be called after any
 * change. Orientation edits turn the kept content without making it again, and closing the panel
 * drops it.
 */
#include <VelloranForPhotos/files/QuickLookWindowController.h>

#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/DrawingHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>

#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/OutletTable.h>
#include <appkit/Panel.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/TextField.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>
#include <appkit/Workspace.h>

#include <foundation/ActionTable.h>
#include <foundation/Dispatch.h>
#include <foundation/OperationQueue.h>

namespace velloran {

using foundation::Ref;

namespace {

// Layer resizes with its superlayer: width and height follow.
constexpr std::uint32_t layerSizable = (1u << 1) | (1u << 4);

} // namespace

void QuickLookWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = QuickLookWindowController;
    table.add("progressIndicator", &Self::m_progressIndicator);
    table.add("filenameTextField", &Self::m_filenameTextField);
    table.add("noPreviewTextField", &Self::m_noPreviewTextField);
    // The one outlet a nib may leave out: setupComponents and reloadComponents use the others
    // without a null check.
    table.add("closeButton", &Self::m_closeButton, appkit::OutletTable::Need::optional);
    table.add("previousButton", &Self::m_previousButton);
    table.add("nextButton", &Self::m_nextButton);
    table.add("pinButton", &Self::m_pinButton);
    table.add("unpinButton", &Self::m_unpinButton);
    table.add("imageView", &Self::m_imageView);
    table.add("playerView", &Self::m_playerView);
}

// Each action is paired with the method that enables it. A new action also needs its name in the
// set of validateMetadataAction, or that method gives no answer for it.
void QuickLookWindowController::registerActions(foundation::ActionTable& table) {
    using Self = QuickLookWindowController;
    table.add("selectPreviousFile:", &Self::selectPreviousFile, &Self::canSelectPreviousFile);
    table.add("selectNextFile:", &Self::selectNextFile, &Self::canSelectNextFile);
    table.add("pinWindow:", &Self::pinWindow, &Self::canPinWindow);
    table.add("unpinWindow:", &Self::unpinWindow, &Self::canUnpinWindow);
    table.add("exifHorizontalFlip:", &Self::exifHorizontalFlip, &Self::canExifHorizontalFlip);
    table.add("exifVerticalFlip:", &Self::exifVerticalFlip, &Self::canExifVerticalFlip);
    table.add("exifRotateLeft:", &Self::exifRotateLeft, &Self::canExifRotateLeft);
    table.add("exifRotateRight:", &Self::exifRotateRight, &Self::canExifRotateRight);
    table.add("revealFileInFinder:", &Self::revealFileInFinder, &Self::canRevealFileInFinder);
}

Ref<avkit::PlayerView> QuickLookWindowController::playerView() const {
    return m_playerView.get();
}

QuickLookWindowController::QuickLookWindowController(Ref<MetadataFileList> fileList)
    : appkit::WindowController(defaultNibName), m_fileList(std::move(fileList)) {}

void QuickLookWindowController::didInit() {
    appkit::WindowController::didInit();
    if (!m_fileList) m_fileList = foundation::make<MetadataFileList>();
    m_loadingQueue = foundation::make<foundation::OperationQueue>();
    m_loadingQueue->setName("QuickLookWindowController.loadingQueue");
    m_loadingQueue->setQualityOfService(foundation::QualityOfService::userInteractive);
    // One at a time is needed for the order: the last step of a preview publishes without
    // comparing wishes, so with two running the slower, older one could overwrite the newer.
    m_loadingQueue->setMaxConcurrentOperationCount(1);
    m_imageLayer = foundation::make<appkit::Layer>();
    m_editionsManagerDidFlushHistorySubscriber = foundation::make<quillet::NoteSubscriber>();
    m_editionsManagerDidFlushHistorySubscriber->setName(
        ledgerine::EditionManager::didFlushHistoryNotification);
    m_editionsManagerDidFlushHistorySubscriber->setQueue(foundation::OperationQueue::main());
    // Runs on the loading queue, not on the main thread, so a maker put in its place must not
    // touch views.
    m_previewMaker = [](const Ref<MetadataFile>& file) { return FileThumbnailer(file).generatePreview(); };
}

void QuickLookWindowController::deinit() {
    // Queued previews would only find the controller gone; none is waited for.
    m_loadingQueue->cancelAllOperations();
    // Three of the four are made in windowDidLoad, so they can be null when the window was never
    // loaded.
    for (const auto* subscriber :
         {&m_userDefaultsDidSetKeySubscriber, &m_playerItemDidPlayToEndTimeSubscriber,
          &m_filesManagerDidUpdateSubscriber, &m_editionsManagerDidFlushHistorySubscriber})
        if (*subscriber) (*subscriber)->stop();
    appkit::WindowController::deinit();
}

void QuickLookWindowController::windowDidLoad() {
    appkit::WindowController::windowDidLoad();
    setupComponents();
    auto self = selfRef<QuickLookWindowController>();
    m_userDefaultsDidSetKeySubscriber = foundation::make<quillet::NoteSubscriber>();
    m_userDefaultsDidSetKeySubscriber->setName(quillet::didSetKeyNotification);
    m_userDefaultsDidSetKeySubscriber->start<QuickLookWindowController>(
        self, [](QuickLookWindowController& controller, const foundation::Notification& note) {
            if (quillet::editedKeyName(note) == quillet::UserDefaultsKeys::quickLookIsPinned().name())
                controller.reloadComponents();
        });
    m_playerItemDidPlayToEndTimeSubscriber = foundation::make<quillet::NoteSubscriber>();
    m_playerItemDidPlayToEndTimeSubscriber->setName(avkit::PlayerItem::didPlayToEndTimeNotification);
    m_playerItemDidPlayToEndTimeSubscriber->start<QuickLookWindowController>(
        self, [](QuickLookWindowController& controller, const foundation::Notification& note) {
            controller.playerItemDidPlayToEndTime(note);
        });
    m_filesManagerDidUpdateSubscriber = foundation::make<quillet::NoteSubscriber>();
    m_filesManagerDidUpdateSubscriber->setName(MetadataFileList::didChangeFilesNotification);
    m_filesManagerDidUpdateSubscriber->setObject(m_fileList);
    m_filesManagerDidUpdateSubscriber->start<QuickLookWindowController>(
        self, [](QuickLookWindowController& controller, const foundation::Notification&) {
            // Title and buttons follow the new selection at once, while the preview may take its
            // time.
            controller.reloadComponents();
            controller.reloadPreview();
        });
    m_editionsManagerDidFlushHistorySubscriber->start<QuickLookWindowController>(
        self, [](QuickLookWindowController& controller, const foundation::Notification& note) {
            controller.editionsManagerDidFlushHistory(note);
        });
    reloadComponents();
    reloadPreview();
    setTouchBar(nullptr);
}

void QuickLookWindowController::setupComponents() {
    auto panel = foundation::dynamicCast<appkit::Panel>(window());
    if (!panel) return;
    panel->setDelegate(selfRef());
    // The panel keeps its titled style although the bar is made invisible: a borderless window
    // cannot become key by default in AppKit, and keyDown and windowDidResignKey depend on key
    // state.
    panel->setStyleMask(panel->styleMask() | appkit::windowStyle::titled | appkit::windowStyle::resizable |
                        appkit::windowStyle::fullSizeContentView);
    panel->setTitlebarAppearsTransparent(true);
    panel->setTitleVisibility(appkit::TitleVisibility::hidden);
    for (auto button :
         {appkit::WindowButton::miniaturize, appkit::WindowButton::close, appkit::WindowButton::zoom})
        panel->setStandardButtonHidden(button, true);
    if (auto content = panel->contentView()) {
        content->setWantsLayer(true);
        content->layer()->setCornerRadius(8);
        content->layer()->setMasksToBounds(true);
    }
    panel->setMovableByWindowBackground(true);
    panel->setFloatingPanel(true);
    panel->setHidesOnDeactivate(true);

    m_imageView->setWantsLayer(true);
    // Width and height both follow, so the margin set once below stays: a view 100 wider gets a
    // layer 100 wider.
    m_imageLayer->setAutoresizingMask(layerSizable);
    m_imageLayer->setFrame(quillet::shrunkBy(m_imageView->bounds(), 20));
    m_imageLayer->setContentsGravity(appkit::kCAGravityResizeAspect);
    m_imageView->layer()->addSublayer(m_imageLayer);

    m_progressIndicator->setHidden(true);
    m_playerView->setHidden(true);
    m_playerView->setShowsSharingServiceButton(false);
    m_playerView->setShowsFullScreenToggleButton(false);
    m_playerView->setAllowsPictureInPicturePlayback(false);
    m_playerView->setControlsStyle(avkit::PlayerViewControlsStyle::floating);
}

bool QuickLookWindowController::isPinned() const {
    return quillet::standardUserDefaults()[quillet::UserDefaultsKeys::quickLookIsPinned()];
}

Ref<MetadataFile> QuickLookWindowController::currentFile() const {
    auto first = m_fileList->selection().first();
    auto files = m_fileList->files();
    // The selection can be empty or point past the end of a shortened list; both give null. With 3
    // files, index 3 is refused.
    if (!first || *first >= files.size()) return nullptr;
    return files[*first];
}

void QuickLookWindowController::reloadComponents() {
    if (!isWindowLoaded()) return;
    const bool pinned = isPinned();
    m_previousButton->setEnabled(canSelectPreviousFile());
    m_nextButton->setEnabled(canSelectNextFile());
    m_pinButton->setHidden(pinned);
    m_unpinButton->setHidden(!pinned);
    auto current = currentFile();
    m_filenameTextField->setStringValue(current ? current->filename()
                                                : localized("QuickLookWindowNoFileTitle"));

    // Taken from the content last published, so while a new file is loading its title stands over
    // the earlier file's picture or movie.
    std::optional<graphics::Image> picture;
    Ref<avkit::Player> player;
    if (m_orientedContent) {
        if (m_orientedContent->kind() == FileThumbnailer::Content::Kind::video)
            player = m_orientedContent->player();
        else
            picture = m_orientedContent->picture();
    }
    const bool processing = m_processingCount != 0;
    quillet::setAnimating(*m_progressIndicator, processing);
    m_progressIndicator->setHidden(!processing);
    m_noPreviewTextField->setHidden(picture || player);
    {
        appkit::Transaction::begin();
        appkit::Transaction::setAnimationDuration(animationDuration);
        m_imageLayer->setContents(picture);
        appkit::Transaction::commit();
    }
    m_playerView->setHidden(!player);
    auto shown = m_playerView->player();
    // This method also runs for changes such as the pin; without the return it would pause the
    // movie that is playing.
    if (shown == player) return;
    // Taking a player out of its view does not stop it, and the sound would go on while something
    // still holds it.
    if (shown) shown->pause();
    m_playerView->setPlayer(player);
}

void QuickLookWindowController::reloadPreview() {
    // A hidden panel loads nothing; enableQuickLook therefore orders the panel front before it
    // calls this.
    if (!isWindowLoaded() || !window()->isVisible()) return;
    auto wanted = currentFile();
    // Previews not started yet are for files no longer wanted, also when the wanted one is shown
    // already: A, then B, then A again must not end on B. One that started but has not yet taken the
    // panel (its first step waits for the main thread, which is busy with the user) is no longer wanted
    // either: every wish outdates the earlier ones, and an outdated preview gives up before it shows.
    m_loadingQueue->cancelAllOperations();
    m_previewWish += 1;
    // No file wanted while one is loaded goes on with null, and the queued operation then empties
    // the panel.
    if ((!wanted && !m_loadedFile) || wanted == m_loadedFile) return;
    queuePreview(wanted);
}

void QuickLookWindowController::queuePreview(const Ref<MetadataFile>& file) {
    auto self = selfRef<QuickLookWindowController>();
    auto maker = m_previewMaker;
    const auto wish = m_previewWish;
    // The maker and the wish are copied above, before the operation is queued, so it reads no
    // field of the controller on its own thread. It is mutable because it moves its Ref out at the
    // end.
    m_loadingQueue->addOperation([self, file, maker, wish]() mutable {
        auto main = foundation::DispatchQueue::main();
        bool outdated = false;
        // Waits for the answer, since the work below depends on it. The main thread must therefore
        // never wait for this queue: each would block the other.
        main->sync([&] {
            // Traced: A takes wish 1 and is loaded; B takes wish 2, starts and waits here;
            // choosing A again makes the wish 3 and queues nothing, since A is loaded. B then
            // finds 3 against its 2 and gives up, and the panel stays on A.
            outdated = self->m_previewWish != wish;
            if (outdated) return;
            // Claimed before the preview exists, so another reloadPreview for the same file finds
            // it loaded and does not queue it twice.
            self->m_loadedFile = file;
            self->m_processingCount += 1;
            self->reloadComponents();
        });
        if (outdated) {
            // The operation may hold the last Ref; passing it on lets the controller and its views
            // be destroyed on the main thread.
            main->async([self = std::move(self)] {});
            return;
        }
        std::optional<FileThumbnailer::Content> content, oriented;
        if (file) {
            const int orientation = file->editor()->exifOrientation();
            content = maker(file);
            if (content) oriented = content->oriented(orientation);
        }
        main->sync([&] {
            self->m_processingCount -= 1;
            self->m_thumbnailContent = content;
            self->m_orientedContent = oriented;
            self->reloadComponents();
            // A panel closed meanwhile keeps what was made but plays nothing.
            if (self->isQuickLookEnabled())
                if (auto player = self->m_playerView->player()) player->play();
        });
        // Let the controller and the preview go where they live.
        main->async(
            [self = std::move(self), content = std::move(content), oriented = std::move(oriented)] {});
    });
}

void QuickLookWindowController::playerItemDidPlayToEndTime(const foundation::Notification& note) {
    auto item = foundation::dynamicCast<avkit::PlayerItem>(note.object);
    if (!item || !isWindowLoaded()) return;
    auto player = m_playerView->player();
    // Notes can come from other player items of the process too; only the one on show is started
    // again, which makes the movie loop.
    if (!player || player->currentItem() != item) return;
    player->seek(0);
    player->play();
}

void QuickLookWindowController::editionsManagerDidFlushHistory(const foundation::Notification& note) {
    if (!m_loadedFile) return;
    auto history = ledgerine::EditionManager::history(note);
    if (!history) return;
    const auto names = history->tagNames({m_loadedFile->editor()});
    if (!names.contains(tagwright::TagItem::itemEXIFOrientation().name())) return;
    const int orientation = m_loadedFile->editor()->exifOrientation();
    // Turned from the unturned content, since EXIF orientations are absolute. From 6 (90 degrees
    // clockwise) to 3 (180), turning the shown picture would add up to 270.
    if (m_thumbnailContent)
        m_orientedContent = m_thumbnailContent->oriented(orientation);
    else
        m_orientedContent.reset();
    reloadComponents();
}

// MARK: Showing

bool QuickLookWindowController::isQuickLookEnabled() const {
    // Asking for window() would load the nib, so a panel never opened is answered first.
    if (!isWindowLoaded()) return false;
    auto panel = const_cast<QuickLookWindowController*>(this)->window();
    return panel->isVisible() || panel->isKeyWindow() || panel->isMainWindow();
}

void QuickLookWindowController::enableQuickLook() {
    if (isQuickLookEnabled()) return;
    // Order matters: on first use this loads the window, and reloadPreview needs it visible.
    window()->makeKeyAndOrderFront();
    reloadPreview();
    // A preview finished after the last closing may have left a player here; a newly queued one is
    // started by its own operation.
    if (auto player = m_playerView->player()) player->play();
}

void QuickLookWindowController::disableQuickLook() {
    if (isQuickLookEnabled()) window()->close();
}

void QuickLookWindowController::toggleQuicklook() {
    if (!isQuickLookEnabled())
        enableQuickLook();
    else
        window()->close();
}

// MARK: Actions

bool QuickLookWindowController::canSelectPreviousFile() const {
    auto first = m_fileList->selection().first();
    return first && *first >= 1;
}

bool QuickLookWindowController::canSelectNextFile() const {
    auto last = m_fileList->selection().last();
    const auto count = m_fileList->files().size();
    // The count is unsigned: without count >= 1 an empty list would give 0 - 1, a huge number.
    // With 3 files, last 1 passes (2 <= 2) and last 2 does not (3 <= 2).
    return last && count >= 1 && *last + 1 <= count - 1;
}

bool QuickLookWindowController::canPinWindow() const {
    return !isPinned();
}

bool QuickLookWindowController::canUnpinWindow() const {
    return isPinned();
}

bool QuickLookWindowController::canExifHorizontalFlip() const {
    return !m_fileList->isFileSelectionEmpty();
}

bool QuickLookWindowController::canExifVerticalFlip() const {
    return !m_fileList->isFileSelectionEmpty();
}

bool QuickLookWindowController::canExifRotateLeft() const {
    return !m_fileList->isFileSelectionEmpty();
}

bool QuickLookWindowController::canExifRotateRight() const {
    return !m_fileList->isFileSelectionEmpty();
}

bool QuickLookWindowController::canRevealFileInFinder() const {
    return !m_fileList->isFileSelectionEmpty();
}

void QuickLookWindowController::selectNextFile() {
    m_fileList->selectNextFile(1);
}

void QuickLookWindowController::selectPreviousFile() {
    m_fileList->selectPreviousFile();
}

void QuickLookWindowController::pinWindow() {
    // Only the setting is written; its note reaches the subscriber started in windowDidLoad, and
    // reloadComponents swaps the two buttons.
    quillet::standardUserDefaults()[quillet::UserDefaultsKeys::quickLookIsPinned()] = true;
}

void QuickLookWindowController::unpinWindow() {
    quillet::standardUserDefaults()[quillet::UserDefaultsKeys::quickLookIsPinned()] = false;
}

void QuickLookWindowController::editSelectedOrientations(void (ledgerine::TagEditor::*edit)()) {
    // The task keeps this list, so a later change of the selection does not alter what it edits.
    // The edits may run at the same time, one per editor, so an edit must touch nothing but its
    // own editor.
    auto editors = m_fileList->selectedEditors();
    if (editors.empty()) return;
    auto task = foundation::make<ledgerine::EditionTask>(std::nullopt, [editors, edit] {
        ledgerine::editConcurrently(
            editors, [edit](const Ref<ledgerine::TagEditor>& editor, std::size_t) { ((*editor).*edit)(); });
    });
    ledgerine::TaskManager::shared().add(task);
}

void QuickLookWindowController::exifHorizontalFlip() {
    editSelectedOrientations(&ledgerine::TagEditor::horizontalFlipExifOrientation);
}

void QuickLookWindowController::exifVerticalFlip() {
    editSelectedOrientations(&ledgerine::TagEditor::verticalFlipExifOrientation);
}

void QuickLookWindowController::exifRotateLeft() {
    editSelectedOrientations(&ledgerine::TagEditor::rotateLeftExifOrientation);
}

void QuickLookWindowController::exifRotateRight() {
    editSelectedOrientations(&ledgerine::TagEditor::rotateRightExifOrientation);
}

void QuickLookWindowController::revealFileInFinder() {
    // Reveals the file the panel has loaded, not the whole selection that validated the action.
    if (!m_loadedFile) return;
    appkit::Workspace::shared().activateFileViewerSelectingURLs({m_loadedFile->url()});
}

// Empty means the item is not this controller's to judge and the caller decides; false means it is
// known and disabled.
std::optional<bool>
QuickLookWindowController::validateMetadataAction(const Ref<appkit::UserInterfaceItem>& item) const {
    if (!item) return std::nullopt;
    const auto action = item->action();
    if (!action) return std::nullopt;
    const auto* entry = actionTable().find(action);
    static const std::set<std::string_view> own = {
        "selectPreviousFile:", "selectNextFile:",     "pinWindow:",
        "unpinWindow:",        "exifHorizontalFlip:", "exifVerticalFlip:",
        "exifRotateLeft:",     "exifRotateRight:",    "revealFileInFinder:"};
    if (!entry || !own.contains(action.name())) return std::nullopt;
    return entry->validates(*this, item);
}

void QuickLookWindowController::keyDown(const appkit::Event& event) {
    switch (event.keyCode) {
    case appkit::keycode::space:
    case appkit::keycode::escape:
        // QuickLookWindow passes the space bar straight here. Both keys end here even when there
        // is nothing to close.
        if (isQuickLookEnabled()) window()->close();
        return;
    case appkit::keycode::upArrow:
    case appkit::keycode::leftArrow:
        m_fileList->selectPreviousFile();
        return;
    case appkit::keycode::downArrow:
    case appkit::keycode::rightArrow:
        m_fileList->selectNextFile(1);
        return;
    default:
        appkit::WindowController::keyDown(event);
    }
}

// MARK: Window

void QuickLookWindowController::windowWillClose(appkit::Window&) {
    // Previews not started yet would make, for a closed panel, what nobody sees.
    m_loadingQueue->cancelAllOperations();
    if (auto player = m_playerView->player()) player->pause();
    m_playerView->setPlayer(nullptr);
    m_imageLayer->setContents(std::nullopt);
    // Reopening on the same file must load it again; if it were still noted as loaded,
    // reloadPreview would return and leave the panel empty.
    m_loadedFile = nullptr;
    m_thumbnailContent.reset();
    m_orientedContent.reset();
    reloadComponents();
}

void QuickLookWindowController::windowDidResignKey(appkit::Window&) {
    // An unpinned panel lives as long as it is key; the pin is what lets the user work in another
    // window beside it.
    if (!isPinned() && isQuickLookEnabled()) window()->close();
}

} // namespace velloran
