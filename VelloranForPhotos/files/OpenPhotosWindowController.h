/*
 * Declares a window controller that serves its own grid: it is data source, delegate and
 * prefetcher of the collection view, delegate of the window and observer of the photo library at
 * once. Those callbacks and the user's actions meet in a small shared state: the fetch result
 * behind the index paths, the zoom factor, the remembered top-left place, the count of waiting
 * imports and the sources to hand over. That state can be read from outside through const getters,
 * while the steps that work on it are virtual, so a subclass can replace them one at a time.
 */
#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <quillet/Forward.h>

#include <photos/Forward.h>
#include <photos/PhotoLibrary.h>

#include <ledgerine/model/TagStorageSource.h>

#include <appkit/CollectionView.h>
#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Window.h>

#include <optional>
#include <vector>

namespace velloran {

// Picks images of the Photos library: a grid of square thumbnails, newest first, zoomed between 4 and
// 10 columns (the setting "PhotoCollectionZoom"), following the library while it is open. Choosing
// hands the selection over as storage sources, in the grid's order, and ends the window with 1;
// cancelling ends it with 0. One import at a time: choosing again while one runs does nothing.
class OpenPhotosWindowController : public TouchBarWindowController,
                                   public appkit::CollectionViewDataSource,
                                   public appkit::CollectionViewDelegate,
                                   public appkit::CollectionViewPrefetching,
                                   public appkit::WindowDelegate,
                                   public photos::PhotoLibraryChangeObserver {
    VL_OBJECT(OpenPhotosWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "OpenPhotosWindow";
    enum class ItemSizeMode { sliding, liveResizing, settled };

    static void registerOutlets(appkit::OutletTable& table);

    long waitingImportCount() const { return m_waitingImportCount; }
    bool enableCollection() const { return m_enableCollection; }
    double collectionZoomFactor() const { return m_collectionZoomFactor; }
    const std::optional<appkit::IndexPath>& saveTopLeftIndexPath() const { return m_saveTopLeftIndexPath; }
    // A fetch result is a fixed snapshot in PhotoKit, and a library change yields a new one. Copy
    // the Ref to keep working on one snapshot; the reference returned here follows the member when
    // it is replaced.
    const foundation::Ref<photos::FetchResult>& fetchedPhotos() const { return m_fetchedPhotos; }
    bool isLiveResizingWindow() const { return m_isLiveResizingWindow; }
    const std::vector<ledgerine::TagStorageSource>& sources() const { return m_sources; }
    foundation::Ref<appkit::CollectionView> collectionView() const { return m_collectionView.get(); }

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void reloadComponents();
    virtual void showCollection();
    // The assets come by reference, so an implementation that goes on after returning must copy
    // the vector; the completion comes by value and can be moved into that work.
    virtual void importAssets(const std::vector<foundation::Ref<photos::Asset>>& assets,
                              std::function<void()> completion);
    virtual foundation::Ref<appkit::CollectionViewItem> topLeftVisibleItem();
    virtual void saveTopLeftItem();
    virtual void restoreTopLeftItem();
    virtual graphics::Size itemSize(ItemSizeMode mode);
    virtual void updateItemSize();
    virtual void replaceLayout();
    virtual void reloadCollectionData();
    virtual int collectionCount() const;
    virtual foundation::Ref<appkit::CollectionViewItem> collectionViewItem(int index);
    virtual void collectionSelectionDidChange();
    virtual void startObservations();
    virtual void stopObservations();
    bool canChoose() const;
    // Cancelling has no condition, not even a running import, while choosing has its own check in
    // canChoose.
    bool canCancel() const { return true; }

    void cancel(const foundation::Ref<foundation::Object>& sender);
    void choose(const foundation::Ref<foundation::Object>& sender);
    void zoomIn(const foundation::Ref<foundation::Object>& sender);
    void zoomOut(const foundation::Ref<foundation::Object>& sender);
    void zoomClick(const foundation::Ref<foundation::Object>& sender);
    void zoomSlideStart(const foundation::Ref<foundation::Object>& sender);
    void zoomSlideContinue(const foundation::Ref<foundation::Object>& sender);
    void zoomSlideStop(const foundation::Ref<foundation::Object>& sender);

    // Collection view
    int numberOfSections(appkit::CollectionView& view) override { return 1; }
    // The grid has one section, so section is 0 here and two index paths differ in their item
    // alone.
    int numberOfItemsInSection(appkit::CollectionView& view, int section) override;
    foundation::Ref<appkit::CollectionViewItem>
    itemForRepresentedObjectAt(appkit::CollectionView& view, const appkit::IndexPath& path) override;
    // The returned set, not the proposed one, is what the collection view goes on to select; an
    // empty set refuses the whole change.
    std::set<appkit::IndexPath> shouldSelectItemsAt(appkit::CollectionView& view,
                                                    const std::set<appkit::IndexPath>& proposed) override;
    void didSelectItemsAt(appkit::CollectionView& view, const std::set<appkit::IndexPath>& paths) override;
    void didDeselectItemsAt(appkit::CollectionView& view, const std::set<appkit::IndexPath>& paths) override;
    void prefetchItemsAt(appkit::CollectionView& view, const std::vector<appkit::IndexPath>& paths) override;
    void cancelPrefetchingForItemsAt(appkit::CollectionView& view,
                                     const std::vector<appkit::IndexPath>& paths) override;

    // Window
    void windowWillStartLiveResize(appkit::Window& window) override;
    void windowDidEndLiveResize(appkit::Window& window) override;
    void windowWillEnterFullScreen(appkit::Window& window) override;
    void windowDidEnterFullScreen(appkit::Window& window) override;
    void windowWillExitFullScreen(appkit::Window& window) override;
    void windowDidExitFullScreen(appkit::Window& window) override;

    // Library; any thread.
    void photoLibraryDidChange(const foundation::Ref<photos::Change>& change) override;

    // The options every fetch of the picker uses: images of the user's library, not hidden, newest first.
    static photos::FetchOptions fetchOptions();

protected:
    OpenPhotosWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void deinit() override;
    void windowDidLoad() override;

private:
    void fetch();
    void setItemSize(graphics::Size size);
    void storeZoom(const foundation::Ref<foundation::Object>& sender);
    // The observer callback can come on any thread, but views belong to the main thread, so work
    // on a change that touches the grid or the fields behind it has to run there.
    void applyLibraryChange(const foundation::Ref<photos::Change>& change);
    void setContainerShown(bool shown);
    std::vector<foundation::Ref<photos::Asset>> assetsAt(const std::vector<appkit::IndexPath>& paths) const;

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::CollectionView> m_collectionView;
    appkit::Outlet<appkit::StackView> m_labelStackView;
    appkit::Outlet<appkit::TextField> m_emptyLibraryLabel;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::Button> m_chooseButton;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<quillet::TrackingSlider> m_zoomSlider;
    appkit::Outlet<appkit::Button> m_zoomInButton;
    appkit::Outlet<appkit::Button> m_zoomOutButton;
    appkit::Outlet<appkit::View> m_visualEffectView;

    // Signed, so one decrement too many would show as -1 and not as a huge count.
    long m_waitingImportCount{0};
    bool m_enableCollection{false};
    double m_collectionZoomFactor{0.5};
    // Empty means that no place is remembered, which differs from a path to item 0. A path is a
    // mere position: when a picture is added at the top of the newest-first grid, the one at item
    // 12 moves to item 13.
    std::optional<appkit::IndexPath> m_saveTopLeftIndexPath;
    // Null until the first assignment, so code that counts or indexes the pictures has to expect
    // no result at all.
    foundation::Ref<photos::FetchResult> m_fetchedPhotos;
    bool m_isLiveResizingWindow{false};
    std::vector<ledgerine::TagStorageSource> m_sources;
    bool m_observing{false};
};

} // namespace velloran
