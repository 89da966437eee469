#pragma once

#include <VelloranForPhotos/files/FileThumbnailer.h>
#include <VelloranForPhotos/files/ImageCollectionViewItem.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <foundation/Forward.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velloran {

class MetadataFile;

// A file as an item's represented object. Items compare the files, not the wrappers.
class RepresentedMetadataFile : public foundation::Object {
    VL_OBJECT(RepresentedMetadataFile, foundation::Object)
public:
    const foundation::Ref<MetadataFile>& file() const { return m_file; }

protected:
    explicit RepresentedMetadataFile(foundation::Ref<MetadataFile> file) : m_file(std::move(file)) {}

private:
    foundation::Ref<MetadataFile> m_file;
};

// One file of the file grid: its thumbnail, its name (in the accent colour while it has edits, its
// path as tool tip), a GPS badge when it has a location and a spinner while the thumbnail is made.
// Thumbnails come from one queue shared by every item, eight at a time; a result for a file the item
// no longer shows is dropped, before it is made and again before it is applied. When edits are written
// the name colour, the picture's orientation and the badge follow, without a new thumbnail.
class FileCollectionViewItem : public ImageCollectionViewItem {
    VL_OBJECT(FileCollectionViewItem, ImageCollectionViewItem)
public:
    using ThumbnailMaker =
        std::function<std::optional<FileThumbnailer::Content>(const foundation::Ref<MetadataFile>&)>;

    static std::string defaultIdentifier() { return "FileCollectionViewItem"; }
    static void registerOutlets(appkit::OutletTable& table);
    static const foundation::Ref<foundation::OperationQueue>& thumbnailQueue();
    // What to give setRepresentedObject() for a file; none for none.
    static foundation::Ref<foundation::Object> representing(const foundation::Ref<MetadataFile>& file);

    foundation::Ref<appkit::ProgressIndicator> progressIndicator() const {
        return m_progressIndicator.lock();
    }
    void setProgressIndicator(const foundation::Ref<appkit::ProgressIndicator>& indicator) {
        m_progressIndicator = indicator;
    }
    foundation::Ref<appkit::Button> gpsIndicator() const { return m_gpsIndicator.lock(); }
    void setGpsIndicator(const foundation::Ref<appkit::Button>& button) { m_gpsIndicator = button; }
    const foundation::Ref<MetadataFile>& file() const { return m_file; }
    const std::optional<FileThumbnailer::Content>& thumbnailContent() const { return m_thumbnailContent; }
    const std::optional<FileThumbnailer::Content>& orientedContent() const { return m_orientedContent; }
    std::optional<graphics::Image> displayedImage() const;

    // How thumbnails are made, on the queue; the file thumbnailer unless a test says otherwise.
    void setThumbnailMaker(ThumbnailMaker maker) { m_thumbnailMaker = std::move(maker); }

    virtual void loadThumbnailImageInBackground();
    virtual void reloadTextColor();
    virtual void editionsManagerDidFlushHistory(const foundation::Notification& note);

    std::optional<graphics::Image> displayedContents() const override { return displayedImage(); }
    std::optional<graphics::Size> displayedContentsSize() const override;
    bool imageShouldFillContent() const override { return false; }
    double defaultCornerRadius() const override { return 0.0; }
    double borderCornerRadius() const override { return 4.0; }
    void reloadComponents() override;
    void reloadSelection() override;
    void awakeFromNib() override;

protected:
    FileCollectionViewItem();
    explicit FileCollectionViewItem(std::string nibName);
    void viewDidLoad() override;
    void deinit() override;

private:
    void startFlushObservation();
    std::optional<FileThumbnailer::Content>
    orientedFor(const std::optional<FileThumbnailer::Content>& content) const;

    appkit::Weak<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Weak<appkit::Button> m_gpsIndicator;
    foundation::Ref<MetadataFile> m_file;
    // Moves on with every new file, so that a queue thread can tell whether its file is still the one shown.
    std::atomic<std::uint64_t> m_fileGeneration{0};
    std::optional<FileThumbnailer::Content> m_thumbnailContent;
    std::optional<FileThumbnailer::Content> m_orientedContent;
    foundation::Ref<quillet::NoteSubscriber> m_editionsManagerDidFlushHistorySubscriber;
    ThumbnailMaker m_thumbnailMaker;
};

} // namespace velloran
