#pragma once

#include <VelloranForPhotos/files/FileThumbnailer.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <avkit/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/Forward.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace velloran {

class MetadataFile;
class MetadataFileList;

// A floating panel previewing the first selected file of a file list: its name, its picture or a player,
// a spinner while the preview is made. It steps through the list, pins itself open, flips and rotates
// the selected files through a task and reveals the shown file. Previews are made one at a time on the
// panel's own queue; a newer wish cancels the ones not started, and closing cancels them too, so that
// a closed panel makes and plays nothing.
class QuickLookWindowController : public appkit::WindowController, public appkit::WindowDelegate {
    VL_OBJECT(QuickLookWindowController, appkit::WindowController)
public:
    using PreviewMaker =
        std::function<std::optional<FileThumbnailer::Content>(const foundation::Ref<MetadataFile>&)>;
    static constexpr const char* defaultNibName = "QuickLookWindow";
    static constexpr double animationDuration = 0.25;

    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<MetadataFileList>& fileList() const { return m_fileList; }
    const foundation::Ref<MetadataFile>& loadedFile() const { return m_loadedFile; }
    long processingCount() const { return m_processingCount; }
    const std::optional<FileThumbnailer::Content>& thumbnailContent() const { return m_thumbnailContent; }
    const std::optional<FileThumbnailer::Content>& orientedContent() const { return m_orientedContent; }
    const foundation::Ref<appkit::Layer>& imageLayer() const { return m_imageLayer; }
    const foundation::Ref<foundation::OperationQueue>& loadingQueue() const { return m_loadingQueue; }
    foundation::Ref<avkit::PlayerView> playerView() const;
    // How previews are made, on the loading queue; the file thumbnailer unless a test says otherwise.
    void setPreviewMaker(PreviewMaker maker) { m_previewMaker = std::move(maker); }

    virtual void setupComponents();
    virtual void reloadComponents();
    virtual void reloadPreview();
    virtual void playerItemDidPlayToEndTime(const foundation::Notification& note);
    virtual void editionsManagerDidFlushHistory(const foundation::Notification& note);

    bool isQuickLookEnabled() const;
    void toggleQuicklook();
    void enableQuickLook();
    void disableQuickLook();

    bool canSelectPreviousFile() const;
    bool canSelectNextFile() const;
    bool canPinWindow() const;
    bool canUnpinWindow() const;
    bool canExifHorizontalFlip() const;
    bool canExifVerticalFlip() const;
    bool canExifRotateLeft() const;
    bool canExifRotateRight() const;
    bool canRevealFileInFinder() const;
    void selectNextFile();
    void selectPreviousFile();
    void pinWindow();
    void unpinWindow();
    void exifHorizontalFlip();
    void exifVerticalFlip();
    void exifRotateLeft();
    void exifRotateRight();
    void revealFileInFinder();
    // The answer of the item's predicate for the panel's nine actions; none for any other item.
    std::optional<bool> validateMetadataAction(const foundation::Ref<appkit::UserInterfaceItem>& item) const;

    void keyDown(const appkit::Event& event) override;
    void windowWillClose(appkit::Window& window) override;
    void windowDidResignKey(appkit::Window& window) override;

protected:
    // An empty list of its own, as the interface file alone would give.
    QuickLookWindowController() : appkit::WindowController(defaultNibName) {}
    explicit QuickLookWindowController(foundation::Ref<MetadataFileList> fileList);
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

private:
    void editSelectedOrientations(void (ledgerine::TagEditor::*edit)());
    void queuePreview(const foundation::Ref<MetadataFile>& file);
    foundation::Ref<MetadataFile> currentFile() const;
    bool isPinned() const;

    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_filenameTextField;
    appkit::Outlet<appkit::TextField> m_noPreviewTextField;
    appkit::Outlet<appkit::Button> m_closeButton;
    appkit::Outlet<appkit::Button> m_previousButton;
    appkit::Outlet<appkit::Button> m_nextButton;
    appkit::Outlet<appkit::Button> m_pinButton;
    appkit::Outlet<appkit::Button> m_unpinButton;
    appkit::Outlet<appkit::View> m_imageView;
    appkit::Outlet<avkit::PlayerView> m_playerView;

    foundation::Ref<MetadataFileList> m_fileList;
    foundation::Ref<foundation::OperationQueue> m_loadingQueue;
    foundation::Ref<MetadataFile> m_loadedFile;
    foundation::Ref<appkit::Layer> m_imageLayer;
    long m_processingCount{0};
    // Counts what the selection asked for; a preview that starts after a newer wish shows nothing.
    std::uint64_t m_previewWish{0};
    std::optional<FileThumbnailer::Content> m_thumbnailContent;
    std::optional<FileThumbnailer::Content> m_orientedContent;
    foundation::Ref<quillet::NoteSubscriber> m_userDefaultsDidSetKeySubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_playerItemDidPlayToEndTimeSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_filesManagerDidUpdateSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_editionsManagerDidFlushHistorySubscriber;
    PreviewMaker m_previewMaker;
};

} // namespace velloran
