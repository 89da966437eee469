/*
 * Previews one photo or video in an editing extension, with its tags in a table and its place on a
 * map. Loading the view first settles the tag set, then fills the outlets and starts listening for
 * reloads of the value table. Starting an edit sets the preview, runs an import of the file's tags
 * and hands the resulting editor to the table and the map. The metadata file kept from that import
 * also decides whether cancelling needs a confirmation. Finishing returns no output, as the photo
 * itself is not changed.
 */
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/ContentItemTableCellView.h>
#include <VelloranForPhotos/kit/ContentTableRowView.h>
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>
#include <VelloranForPhotos/kit/MetadataFile.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/maps/PointMapAnnotation.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>
#include <VelloranForPhotos/viewer/PhotosImageView.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <avkit/Player.h>
#include <avkit/PlayerView.h>

#include <ledgerine/DebugLogger.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tagsets/TagSet.h>
#include <ledgerine/tagsets/TagSetManager.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <photos/ContentEditingInput.h>

#include <quillet/MainThread.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/ui/DrawingHelpers.h>
#include <quillet/ui/StringsAlert.h>
#include <quillet/ui/TableHelpers.h>
#include <quillet/ui/ViewHelpers.h>

#include <foundation/Error.h>

#include <mapkit/Location.h>

namespace velloran {

using foundation::make;
using ledgerine::TagSetManager;
using ledgerine::TagValueTable;

namespace {

// The list is copied into a local first, so the map does not walk its own annotations while
// removing them.
void removeAllAnnotations(mapkit::MapView& map) {
    auto annotations = map.annotations();
    map.removeAnnotations(annotations);
}

} // namespace

PhotoEditingViewController::PhotoEditingViewController() : appkit::ViewController(interfaceName) {
    // The engine takes longer to get ready than the interface and the preview: it starts now, so that
    // the read that follows finds it loaded.
    ledgerine::sharedEngine()->prepare(1);
    // The extension never writes a photo: its edits (copies to the tag pasteboard) stay in memory.
    ledgerine::EditionManager::shared().setWritesDisabled(true);
    // The viewer's region is never stored or restored: it shows where this one file was taken.
    m_mapView = SyncRegionMapView::popView(std::nullopt);
    m_mapView->setAutosaveName(std::nullopt);
}

void PhotoEditingViewController::registerOutlets(appkit::OutletTable& table) {
    using C = PhotoEditingViewController;
    using Need = appkit::OutletTable::Need;
    // Outlets added without Need::optional, such as valueTableView, are dereferenced below without
    // a check. The help button and the actions button are optional, so code that uses them must
    // test them first.
    table.add("imageView", &C::imageView);
    table.add("playerView", &C::playerView);
    table.add("mapContainerView", &C::mapContainerView);
    table.add("noLocationView", &C::noLocationView);
    table.add("scrollTableView", &C::scrollTableView);
    table.add("valueTableView", &C::valueTableView);
    table.add("placeholderTextField", &C::placeholderTextField);
    table.add("helpButton", &C::helpButton, Need::optional);
    table.add("copyCoordinateButton", &C::copyCoordinateButton);
    table.add("copyLocationButton", &C::copyLocationButton);
    table.add("actionsPopUpButton", &C::actionsPopUpButton, Need::optional);
    table.add("selectButton", &C::selectButton);
    table.add("filterButton", &C::filterButton);
    table.add("manageButton", &C::manageButton);
    table.add("jumpPopUpButton", &C::jumpPopUpButton);
}

void PhotoEditingViewController::deinit() {
    // Tests the member, because the accessor would create the subscriber, and through it the value
    // table, during teardown.
    if (m_tableDidReloadEntriesSubscriber) m_tableDidReloadEntriesSubscriber->stop();
    appkit::ViewController::deinit();
}

Ref<TagValueTable> PhotoEditingViewController::valueTable() {
    if (!m_valueTable) {
        TagValueTable::Request request(TagSetManager::Domain::images);
        // The controller holds the table and the table holds this rule, so a strong reference here
        // would form a cycle and neither would be freed. Once the controller is gone, the rule
        // answers with an empty value.
        auto weak = weakSelf<PhotoEditingViewController>();
        request.rowContentRule = ledgerine::Identified<TagValueTable::Request::RowContentRule>(
            [weak](const ledgerine::TagValueTableRowValue& rowValue) -> std::any {
                auto self = weak.lock();
                return self ? self->contentForRowValue(rowValue) : std::any();
            });
        m_valueTable = make<TagValueTable>(request);
    }
    return m_valueTable;
}

Ref<quillet::NoteSubscriber> PhotoEditingViewController::tableDidReloadEntriesSubscriber() {
    if (!m_tableDidReloadEntriesSubscriber) {
        m_tableDidReloadEntriesSubscriber = make<quillet::NoteSubscriber>();
        m_tableDidReloadEntriesSubscriber->setName(TagValueTable::didReloadNotification);
        // Limits the subscriber to this controller's own table, and creates that table if it does
        // not exist yet. Nothing is received until viewDidLoad() starts the subscriber.
        m_tableDidReloadEntriesSubscriber->setObject(valueTable());
    }
    return m_tableDidReloadEntriesSubscriber;
}

std::any
PhotoEditingViewController::contentForRowValue(const ledgerine::TagValueTableRowValue& rowValue) const {
    // The tag item picks the editor class, and that class turns the value into what the row shows.
    // The item is dereferenced unchecked, so a row value must carry one.
    const auto& editorClass = EditorClasses::editionViewControllerType(*rowValue.tagItem);
    return editorClass.contentFromTagValue(rowValue);
}

// MARK: - View loading

void PhotoEditingViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    // Comes before the components are set up, since a failed load may end in quitting or in a
    // reset of the tag set.
    checkTagSetLoaded();
    setupComponents();
    tableDidReloadEntriesSubscriber()->start<PhotoEditingViewController>(
        selfRef<PhotoEditingViewController>(),
        [](PhotoEditingViewController& self, const foundation::Notification& note) {
            self.tableDidReloadEntries(note);
        });
    reloadComponents();
}

void PhotoEditingViewController::checkTagSetLoaded() {
    auto& manager = *TagSetManager::shared();
    // The built-in image set is put in place before loading, so there is a set to work with even
    // when both the load and the reset below fail.
    manager.setTagSet(TagSetManager::Domain::images, ledgerine::TagSet::forImages());
    try {
        manager.loadTagSet(TagSetManager::Domain::images);
        return;
    } catch (const std::exception& error) {
        // The text is copied out of the exception and captured by value, so the log closure does
        // not depend on the exception still existing.
        std::string description = error.what();
        ledgerine::DebugLogger::shared().log([description] { return description; });
    }
    if (runTagSetLoadingFailedAlert() == quillet::StoppableState::stop) {
        appkit::Application::shared()->terminate(nullptr);
        // Keeps the reset from running after the user chose to quit, should terminate() come back.
        return;
    }
    try {
        manager.resetTagSet(TagSetManager::Domain::images);
    } catch (const std::exception&) {
        // The set in memory is the built-in one; the user can still read the file's tags.
    }
}

quillet::StoppableState PhotoEditingViewController::runTagSetLoadingFailedAlert() {
    auto alert = make<appkit::Alert>();
    alert->setMessageText(localized("TagSetLoadingFailedAlertMessageText"));
    alert->setInformativeText(localized("TagSetLoadingFailedAlertInformativeText"));
    // The order of the buttons carries the meaning: the first one added answers
    // alertFirstButtonReturn and so stops. Any other answer proceeds to the reset.
    alert->addButton(localized("TagSetLoadingFailedAlertQuitButton"));
    alert->addButton(localized("TagSetLoadingFailedAlertResetButton"));
    return alert->runModal() == appkit::alertFirstButtonReturn ? quillet::StoppableState::stop
                                                               : quillet::StoppableState::proceed;
}

void PhotoEditingViewController::setupComponents() {
    valueTableView->sizeToFit();
    valueTableView->reloadData();
    quillet::resizeRowHeights(*valueTableView);

    m_mapView->setScrollEnabled(true);
    m_mapView->setRotateEnabled(true);
    m_mapView->setShowsScale(true);
    m_mapView->setShowsCompass(false);
    m_mapView->setShowsZoomControls(false);
    // The map view exists since the constructor, but its container is an outlet, so it can be put
    // in only once the view is loaded.
    quillet::setFilledSubview(*mapContainerView, m_mapView);

    reloadJumpMenu();
    updateTableInsets();
    updateTableMenu();
}

void PhotoEditingViewController::reloadComponents() {
    updateTableInsets();
    // The content is fetched once, so the entries and the editors tested below belong to the same
    // state of the table.
    const auto content = valueTable()->sharedContent();
    bool isEmpty = content->entries.empty() || content->request.editors.empty();
    // The last argument is the hidden state. With editors but 0 entries, isEmpty is true: the
    // placeholder gets false and shows, while the table and the jump menu get true and hide.
    quillet::setWithAnimation(*placeholderTextField, 0.3, !isEmpty);
    quillet::setWithAnimation(*valueTableView, 0.3, isEmpty);
    quillet::setWithAnimation(*jumpPopUpButton, 0.3, isEmpty);

    bool hasCoordinate = canCopyGPSCoordinate();
    copyCoordinateButton->setEnabled(hasCoordinate);
    // Enabled state and opacity are set from the same flag, so a button that cannot copy is both
    // inactive and dimmed to 0.2.
    copyCoordinateButton->setAlphaValue(hasCoordinate ? 1.0 : 0.2);
    bool hasLocation = canCopyIPTCLocation();
    copyLocationButton->setEnabled(hasLocation);
    copyLocationButton->setAlphaValue(hasLocation ? 1.0 : 0.2);

    selectButton->setEnabled(true);
    filterButton->setEnabled(true);
    manageButton->setEnabled(true);
}

// MARK: - Content editing

bool PhotoEditingViewController::canHandle(const photos::AdjustmentData&) const {
    // Adjustment data from earlier edits is never resumed, whatever its format.
    return false;
}

void PhotoEditingViewController::startContentEditing(const Ref<photos::ContentEditingInput>& input,
                                                     const std::optional<graphics::Image>& placeholderImage) {
    m_input = input;
    // A null input gives no audiovisual address and so takes the image branch, which shows the
    // placeholder.
    if (auto audiovisual = input ? input->audiovisualURL() : std::nullopt) {
        playerView->setPlayer(make<avkit::Player>(*audiovisual));
        playerView->setHidden(false);
        imageView->setHidden(true);
    } else {
        imageView->setImage(placeholderImage);
        imageView->setHidden(false);
        playerView->setHidden(true);
    }

    // The tags come from the full-size image if there is one, and from the video otherwise. This
    // order is the reverse of the preview's, which tries the video first: an input with both would
    // play the video and list the image's tags.
    auto sourceURL = input ? input->fullSizeImageURL() : std::nullopt;
    if (!sourceURL && input) sourceURL = input->audiovisualURL();
    if (!sourceURL) return;

    ledgerine::ImportTagEditorsTask::Settings settings({ledgerine::TagStorageSource(sourceURL->path())});
    settings.followsSources = true;
    auto task = make<ledgerine::ImportTagEditorsTask>(settings);
    // Added, so that the task monitor lists it as every task, and then run at once, since the view shows
    // nothing of the file until its tags are read.
    auto& manager = ledgerine::TaskManager::shared();
    manager.add(task);
    // Only this import: what other windows queued runs on beside it.
    manager.runNow(task);
    // The result is read straight after runNow(), so this relies on the import having ended when
    // that call returns.
    auto editors = task->result();

    if (editors.empty()) {
        // A failed start must not leave an earlier file's tags, pin and cancel confirmation beside the
        // new preview.
        clearMetadataFile();
        // Capturing by reference works because the call is synchronous: the closure has run before
        // sourceURL goes out of scope.
        quillet::safeSyncInMain([&] { showImportFilesErrorsAlert(*sourceURL); });
        return;
    }
    // The import was given a single source, so the first editor is the one for this file.
    m_metadataFile = MetadataFile::make(editors.front());
    loadMetadataFile(m_metadataFile);
    // Reads m_metadataFile, so it has to follow the assignment above.
    reloadMap();
}

void PhotoEditingViewController::clearMetadataFile() {
    if (!m_metadataFile) return;
    // With no file, shouldShowCancelConfirmation() answers false, so edits of the dropped file no
    // longer ask for a confirmation.
    m_metadataFile = nullptr;
    // Changes a copy of the current request instead of building a new one, which keeps its other
    // settings, among them the row content rule from valueTable(). The selected rows go along with
    // the editors they belonged to.
    auto request = valueTable()->request();
    request.editors.clear();
    request.selectedRows = {};
    valueTable()->apply(request);
    removeAllAnnotations(*m_mapView);
}

void PhotoEditingViewController::finishContentEditing(
    std::function<void(const Ref<photos::ContentEditingOutput>&)> completion) {
    // Null stands for no output, since there is no changed photo to hand back. An empty completion
    // is skipped, as calling an empty std::function throws.
    if (completion) completion(nullptr);
}

// Nothing on disk has to be undone, because the constructor disabled the edition manager's writes.
void PhotoEditingViewController::cancelContentEditing() {}

bool PhotoEditingViewController::shouldShowCancelConfirmation() const {
    // Edits here are those held in memory by the editor; without a loaded file the answer is
    // false.
    return m_metadataFile && m_metadataFile->editor()->hasEdits();
}

void PhotoEditingViewController::showImportFilesErrorsAlert(const foundation::URL& url) {
    // Asks whether the view is loaded first, because calling view() on a view controller would
    // load it. The sheet needs a window to attach to, so without one the alert is dropped.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) return;
    auto alert = make<quillet::StringsAlert>();
    alert->setAlertStyle(appkit::AlertStyle::critical);
    alert->setMessageText(localized("ImportFilesErrorsAlertMessageText"));
    alert->setInformativeText(localized("ImportFilesErrorsAlertInformativeText"));
    alert->addButton(localized("ImportFilesErrorsAlertOKButton"));
    alert->setStrings({quillet::abreviatingTildeInPath(url.path())});
    alert->beginSheetModal(window);
}

// MARK: - Preview and map

void PhotoEditingViewController::reloadMap() {
    removeAllAnnotations(*m_mapView);
    if (!m_metadataFile) return;
    auto coordinate = m_metadataFile->editor()->gpsCoordinate();
    // The notice and the pin exclude each other: a file without a coordinate shows the notice and
    // returns before a pin is made, and one with a coordinate hides it.
    noLocationView->setHidden(coordinate.has_value());
    if (!coordinate) return;
    mapkit::Location location(coordinate->latitude, coordinate->longitude);
    auto annotation = make<PointMapAnnotation>(location);
    removeAllAnnotations(*m_mapView);
    m_mapView->addAnnotation(annotation);
    // Zooms after the pin is added, and to that pin alone, so the region follows this file's
    // position.
    m_mapView->zoomAnnotations({annotation}, true);
}

} // namespace velloran
