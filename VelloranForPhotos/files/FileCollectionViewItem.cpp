/*
 * Shows one file in the grid: its name, thumbnail, location badge and edited colour.
 * reloadComponents takes the file from the represented object on the main thread, a shared queue
 * makes the thumbnail, and the result returns to the main queue to be shown. A generation counter
 * lets queued work for a former file give up early. Flushed edits come in through a subscriber and
 * refresh just the parts they touch.
 */
#include <VelloranForPhotos/files/FileCollectionViewItem.h>

#include <VelloranForPhotos/kit/MetadataFile.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/ViewHelpers.h>

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/values/Coordinate.h>

#include <tagwright/TagItem.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/TextField.h>

#include <foundation/Dispatch.h>
#include <foundation/OperationQueue.h>

#include <graphics/Color.h>

namespace velloran {

using foundation::Ref;

void FileCollectionViewItem::registerOutlets(appkit::OutletTable& table) {
    // Connected through setters rather than straight into fields, so setProgressIndicator and
    // setGpsIndicator run when the nib is loaded.
    table.addSetter<FileCollectionViewItem, appkit::ProgressIndicator>(
        "progressIndicator",
        [](FileCollectionViewItem& item, const Ref<appkit::ProgressIndicator>& indicator) {
            item.setProgressIndicator(indicator);
        });
    table.addSetter<FileCollectionViewItem, appkit::Button>(
        "gpsIndicator", [](FileCollectionViewItem& item, const Ref<appkit::Button>& button) {
            item.setGpsIndicator(button);
        });
}

// One queue serves the items together, so at most eight thumbnails are made at a time however many
// cells appear. It is allocated once and not destroyed, so it outlasts operations still running at
// exit.
const Ref<foundation::OperationQueue>& FileCollectionViewItem::thumbnailQueue() {
    static const auto* queue = [] {
        auto* made = new Ref<foundation::OperationQueue>(foundation::make<foundation::OperationQueue>());
        (*made)->setName("FileCollectionViewItem.thumbnailQueue");
        (*made)->setQualityOfService(foundation::QualityOfService::userInitiated);
        (*made)->setMaxConcurrentOperationCount(8);
        return made;
    }();
    return *queue;
}

Ref<foundation::Object> FileCollectionViewItem::representing(const Ref<MetadataFile>& file) {
    if (!file) return nullptr;
    return foundation::make<RepresentedMetadataFile>(file);
}

namespace {

FileCollectionViewItem::ThumbnailMaker standardMaker() {
    return [](const Ref<MetadataFile>& file) { return FileThumbnailer(file).generateThumbnail(); };
}

} // namespace

FileCollectionViewItem::FileCollectionViewItem()
    : m_editionsManagerDidFlushHistorySubscriber(foundation::make<quillet::NoteSubscriber>()),
      m_thumbnailMaker(standardMaker()) {
    m_editionsManagerDidFlushHistorySubscriber->setName(
        ledgerine::EditionManager::didFlushHistoryNotification);
    // The handler touches views, so the notices are delivered on the main queue.
    m_editionsManagerDidFlushHistorySubscriber->setQueue(foundation::OperationQueue::main());
}

FileCollectionViewItem::FileCollectionViewItem(std::string nibName)
    : ImageCollectionViewItem(std::move(nibName)),
      m_editionsManagerDidFlushHistorySubscriber(foundation::make<quillet::NoteSubscriber>()),
      m_thumbnailMaker(standardMaker()) {
    m_editionsManagerDidFlushHistorySubscriber->setName(
        ledgerine::EditionManager::didFlushHistoryNotification);
    m_editionsManagerDidFlushHistorySubscriber->setQueue(foundation::OperationQueue::main());
}

void FileCollectionViewItem::viewDidLoad() {
    ImageCollectionViewItem::viewDidLoad();
    startFlushObservation();
}

void FileCollectionViewItem::awakeFromNib() {
    ImageCollectionViewItem::awakeFromNib();
    startFlushObservation();
}

void FileCollectionViewItem::startFlushObservation() {
    m_editionsManagerDidFlushHistorySubscriber->start<FileCollectionViewItem>(
        selfRef<FileCollectionViewItem>(),
        [](FileCollectionViewItem& item, const foundation::Notification& note) {
            item.editionsManagerDidFlushHistory(note);
        });
}

void FileCollectionViewItem::deinit() {
    m_editionsManagerDidFlushHistorySubscriber->stop();
    ImageCollectionViewItem::deinit();
}

// A video's picture is not offered here, so displayedContentsSize is empty for videos too, as it
// is before the thumbnail arrives.
std::optional<graphics::Image> FileCollectionViewItem::displayedImage() const {
    if (!m_orientedContent || m_orientedContent->kind() == FileThumbnailer::Content::Kind::video)
        return std::nullopt;
    return m_orientedContent->picture();
}

std::optional<graphics::Size> FileCollectionViewItem::displayedContentsSize() const {
    auto picture = displayedImage();
    if (!picture) return std::nullopt;
    return graphics::Size{double(picture->pixelWidth()), double(picture->pixelHeight())};
}

void FileCollectionViewItem::reloadComponents() {
    auto represented = foundation::dynamicCast<RepresentedMetadataFile>(representedObject());
    auto shown = represented ? represented->file() : nullptr;
    // The same file again changes nothing, which spares a second thumbnail; later edits come in
    // through editionsManagerDidFlushHistory instead.
    if (shown == m_file) return;
    m_file = shown;
    // Raised before the new load starts, so operations still queued for the former file see
    // another number and stop.
    m_fileGeneration.fetch_add(1);
    // Both pictures go before the layer is updated, so the former file's thumbnail does not stay
    // under the new name.
    m_thumbnailContent.reset();
    m_orientedContent.reset();
    if (auto field = textField()) {
        field->setStringValue(shown ? shown->filename() : std::string());
        field->setToolTip(shown ? shown->url().path() : std::string());
    }
    if (auto badge = gpsIndicator()) badge->setHidden(!shown || !shown->editor()->gpsCoordinate());
    reloadTextColor();
    updateLayerContents(false);
    loadThumbnailImageInBackground();
}

void FileCollectionViewItem::reloadSelection() {
    borderLayer()->setOpacity(isSelected() ? 1.0f : 0.0f);
}

void FileCollectionViewItem::reloadTextColor() {
    auto field = textField();
    if (!field) return;
    const bool edited = m_file && m_file->editor()->hasEdits();
    field->setTextColor(edited ? graphics::Color::controlAccentColor() : graphics::Color::labelColor());
}

std::optional<FileThumbnailer::Content>
FileCollectionViewItem::orientedFor(const std::optional<FileThumbnailer::Content>& content) const {
    if (!content || !m_file) return content;
    return content->oriented(m_file->editor()->exifOrientation());
}

void FileCollectionViewItem::loadThumbnailImageInBackground() {
    if (!m_file) return;
    auto file = m_file;
    if (auto indicator = progressIndicator()) {
        indicator->setHidden(false);
        quillet::setAnimating(*indicator, true);
    }
    // The operation holds a strong reference to the item. Each path moves it into a block on the
    // main queue, so the worker does not drop the last reference and destroy a view item off the
    // main thread.
    auto item = selfRef<FileCollectionViewItem>();
    const auto generation = m_fileGeneration.load();
    auto maker = m_thumbnailMaker;
    thumbnailQueue()->addOperation([item, file, generation, maker]() mutable {
        // The worker compares the atomic counter rather than m_file, which belongs to the main
        // thread. If the load began at generation 4 and the item has since taken another file, it
        // reads 5 and skips the work.
        if (item->m_fileGeneration.load() != generation) {
            // Let the item go where it lives.
            foundation::DispatchQueue::main()->async([item = std::move(item)] {});
            return;
        }
        auto content = maker(file);
        std::optional<FileThumbnailer::Content> oriented;
        if (content) oriented = content->oriented(file->editor()->exifOrientation());
        foundation::DispatchQueue::main()->async([item = std::move(item), file, content, oriented] {
            // The file may have changed while the thumbnail was being made, after the generation
            // check had passed; a late result for another file is dropped.
            if (item->m_file != file) return;
            // The unturned content is kept beside the turned one, so a later orientation is
            // applied to the original and not on top of an earlier turn.
            item->m_thumbnailContent = content;
            item->m_orientedContent = oriented;
            if (auto indicator = item->progressIndicator()) {
                indicator->setHidden(true);
                quillet::setAnimating(*indicator, false);
            }
            item->updateLayerContents(false);
        });
    });
}

void FileCollectionViewItem::editionsManagerDidFlushHistory(const foundation::Notification& note) {
    if (!m_file) return;
    auto history = ledgerine::EditionManager::history(note);
    if (!history) return;
    // Asks just for the tags this flush changed in this item's file; an empty set means the edits
    // concern other files.
    const auto names = history->tagNames({m_file->editor()});
    if (names.empty()) return;
    reloadTextColor();
    if (names.contains(tagwright::TagItem::itemEXIFOrientation().name())) {
        // Turns the stored thumbnail anew, without going back to the queue to make another.
        m_orientedContent = orientedFor(m_thumbnailContent);
        updateLayerContents(true);
    }
    for (const auto& name : ledgerine::locationTagNames()) {
        if (!names.contains(name)) continue;
        if (auto badge = gpsIndicator()) badge->setHidden(!m_file->editor()->gpsCoordinate());
        // One changed location tag is enough: the badge is read from the whole coordinate, so
        // further matches would set it to the same state.
        break;
    }
}

} // namespace velloran
