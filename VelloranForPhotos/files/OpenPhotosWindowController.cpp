/*
 * Shows the user library's photos in a selectable grid and turns the chosen ones into tag storage
 * sources. Loading the window sets up the views, starts observing the library, then fetches and
 * shows the grid. Grid positions are indexes into m_fetchedPhotos, so a new result has to go
 * together with a reload or a matching batch update. Choosing looks up the photos' URLs on a
 * background queue, then stores the sources and closes the window back on the main queue. Zooming
 * and resizing share one pattern: remember the top-left item, change the item size, scroll back to
 * that item.
 */
#include <VelloranForPhotos/files/OpenPhotosWindowController.h>

#include <VelloranForPhotos/files/PhotoCollectionViewItem.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <photos/Change.h>
#include <photos/FetchResult.h>
#include <photos/FetchResultChangeDetails.h>

#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/TrackingSlider.h>
#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/Event.h>
#include <appkit/Layer.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/ScrollView.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>
#include <appkit/TouchBar.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>

#include <foundation/ActionTable.h>
#include <foundation/Dispatch.h>

#include <algorithm>
#include <cmath>

namespace velloran {

using appkit::IndexPath;
using foundation::Ref;

namespace {

// The grid has a single section, so each index becomes the item of a path in section 0.
std::set<IndexPath> pathsOf(const foundation::IndexSet& indexes) {
    std::set<IndexPath> paths;
    for (auto index : indexes)
        paths.insert({0, static_cast<int>(index)});
    return paths;
}

// Every index from one to the other, both included, whichever is larger.
foundation::IndexSet between(std::size_t one, std::size_t other) {
    // The range takes a start and a length, hence the added one: 7 and 3 give start 3 and length
    // 5, which is 3 to 7.
    const auto low = std::min(one, other), high = std::max(one, other);
    return foundation::IndexSet(foundation::Range{low, high - low + 1});
}

} // namespace

// The methods below use the outlets not marked optional without a null check, so those must be
// connected before windowDidLoad() runs.
void OpenPhotosWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = OpenPhotosWindowController;
    table.add("containerView", &Self::m_containerView);
    table.add("collectionView", &Self::m_collectionView);
    table.add("labelStackView", &Self::m_labelStackView, appkit::OutletTable::Need::optional);
    table.add("emptyLibraryLabel", &Self::m_emptyLibraryLabel);
    table.add("progressIndicator", &Self::m_progressIndicator);
    table.add("chooseButton", &Self::m_chooseButton);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("zoomSlider", &Self::m_zoomSlider);
    table.add("zoomInButton", &Self::m_zoomInButton, appkit::OutletTable::Need::optional);
    table.add("zoomOutButton", &Self::m_zoomOutButton, appkit::OutletTable::Need::optional);
    table.add("visualEffectView", &Self::m_visualEffectView);
}

void OpenPhotosWindowController::registerActions(foundation::ActionTable& table) {
    using Self = OpenPhotosWindowController;
    table.add("cancel:", &Self::cancel, &Self::canCancel);
    table.add("choose:", &Self::choose, &Self::canChoose);
    table.add("zoomIn:", &Self::zoomIn, Validation::alwaysOff);
    table.add("zoomOut:", &Self::zoomOut, Validation::alwaysOff);
    table.add("zoomClick:", &Self::zoomClick, Validation::alwaysOff);
    table.add("zoomSlideStart:", &Self::zoomSlideStart, Validation::alwaysOff);
    table.add("zoomSlideContinue:", &Self::zoomSlideContinue, Validation::alwaysOff);
    table.add("zoomSlideStop:", &Self::zoomSlideStop, Validation::alwaysOff);
}

// Observation ends before the base class tears down, so the library no longer holds this object as
// an observer by then.
void OpenPhotosWindowController::deinit() {
    stopObservations();
    TouchBarWindowController::deinit();
}

// Descending creation date puts the newest photo at position 0. Open hands its photos on in this
// same order.
photos::FetchOptions OpenPhotosWindowController::fetchOptions() {
    photos::FetchOptions options;
    options.includeHiddenAssets = false;
    options.includeAssetSourceTypes = photos::assetSourceType::userLibrary;
    options.predicate = photos::Predicate::withFormat("mediaType = %d", {1});
    options.sortDescriptors = {{"creationDate", false}};
    return options;
}

// Replaces the result that the grid's positions refer to. The caller must reload the grid
// afterwards, and must first read whatever it still needs from the old positions.
void OpenPhotosWindowController::fetch() {
    m_fetchedPhotos = photos::PhotoLibrary::shared()->fetchAssets(fetchOptions());
}

void OpenPhotosWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    // Observing starts before the first fetch. A change told in between is queued to the main
    // queue, so it is applied after showCollection() has its result.
    startObservations();
    updateItemSize();
    m_containerView->layoutSubtreeIfNeeded();
    showCollection();
    setTouchBar(nullptr);
}

void OpenPhotosWindowController::setupComponents() {
    const double zoom = quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()];
    if (auto owner = window()) {
        owner->setTitlebarAppearsTransparent(true);
        auto mask = owner->styleMask();
        mask &= ~(appkit::windowStyle::miniaturizable | appkit::windowStyle::resizable |
                  appkit::windowStyle::closable);
        mask |= appkit::windowStyle::fullSizeContentView | appkit::windowStyle::titled;
        owner->setStyleMask(mask);
        owner->setTitleVisibility(appkit::TitleVisibility::hidden);
        owner->setMovableByWindowBackground(true);
        owner->setDelegate(selfRef());
    }
    // While this flag is off numberOfItemsInSection() answers 0, so the grid stays empty until
    // showCollection() turns it on and reloads.
    m_enableCollection = false;
    m_emptyLibraryLabel->setHidden(false);
    m_containerView->setAlphaValue(0);
    m_containerView->setHidden(true);
    // Must be set before the layout gets its item size below, because itemSize() derives the
    // column count from it.
    m_collectionZoomFactor = zoom;
    m_progressIndicator->setHidden(true);
    m_visualEffectView->setWantsLayer(true);

    // The slider keeps this handler, so a strong reference here would keep the controller alive
    // for as long as the slider lives.
    foundation::Weak<OpenPhotosWindowController> weak = weakSelf<OpenPhotosWindowController>();
    m_zoomSlider->setTrackingHandler([weak](quillet::TrackingSlider& slider) {
        auto self = weak.lock();
        if (!self) return;
        auto sender = slider.selfRef();
        switch (slider.trackingPhase()) {
        case appkit::TrackingPhase::began:
            self->zoomSlideStart(sender);
            break;
        case appkit::TrackingPhase::dragged:
            self->zoomSlideContinue(sender);
            break;
        // Any phase other than began and dragged ends the slide, so the settled layout comes back
        // and the saved item is dropped however the tracking finishes.
        default:
            self->zoomSlideStop(sender);
            break;
        }
    });
    m_collectionView->setPrefetchDataSource(selfRef());
    m_collectionView->registerItemFactory(PhotoCollectionViewItem::defaultIdentifier(), [] {
        return Ref<appkit::CollectionViewItem>(
            foundation::make<PhotoCollectionViewItem>(PhotoCollectionViewItem::defaultIdentifier()));
    });
    if (auto layout = m_collectionView->collectionViewLayout()) {
        layout->setMinimumLineSpacing(2);
        layout->setMinimumInteritemSpacing(2);
        layout->setItemSize(itemSize(ItemSizeMode::settled));
    }
    if (auto scroll = m_collectionView->enclosingScrollView()) {
        scroll->setAutomaticallyAdjustsContentInsets(false);
        if (auto clip = scroll->contentView()) clip->setPostsBoundsChangedNotifications(true);
        graphics::EdgeInsets content{10, 10, 64, 10};
        graphics::EdgeInsets scroller{-10, -10, 0, -10};
        scroll->setContentInsets(content);
        scroll->setScrollerInsets(scroller);
        // Scrolling to minus the top inset, here -10, leaves the inset visible above the first row
        // instead of starting with the row against the edge.
        if (auto clip = scroll->contentView()) clip->scrollToPoint({clip->bounds().x(), -content.top});
    }
}

// Both buttons send the actions that registerActions() binds. Their closures hold the controller
// weakly, so a button that outlives it is disabled rather than reaching into it.
void OpenPhotosWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    foundation::Weak<OpenPhotosWindowController> weak = weakSelf<OpenPhotosWindowController>();
    set.addItem({.title = localized("OpenPhotosWindowCancelTouchButton"),
                 .target = weakSelf(),
                 .action = "cancel:",
                 .width = 160.0},
                [weak](appkit::Button& button) { button.setEnabled(weak.lock() != nullptr); });
    set.addItem({.title = localized("OpenPhotosWindowOpenTouchButton"),
                 .target = weakSelf(),
                 .action = "choose:",
                 .width = 160.0,
                 .bezelColor = graphics::Color::controlAccentColor()},
                [weak](appkit::Button& button) {
                    auto self = weak.lock();
                    button.setEnabled(self && !self->m_collectionView->selectionIndexPaths().empty());
                });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
}

// The flag pairs one registration with one unregistration. Either method may be called repeatedly,
// and deinit() may stop an observation that never started.
void OpenPhotosWindowController::startObservations() {
    if (m_observing) return;
    m_observing = true;
    photos::PhotoLibrary::shared()->registerChangeObserver(selfRef());
}

void OpenPhotosWindowController::stopObservations() {
    if (!m_observing) return;
    m_observing = false;
    photos::PhotoLibrary::shared()->unregisterChangeObserver(this);
}

// Changes visibility and the flag together but does not reload. The caller has to reload the grid
// before it takes up the new item count.
void OpenPhotosWindowController::setContainerShown(bool shown) {
    m_containerView->setHidden(!shown);
    m_enableCollection = shown;
}

void OpenPhotosWindowController::showCollection() {
    m_containerView->setAlphaValue(1);
    // The flag and the fetch both come before reloadData(); with either missing the grid would ask
    // for its count and get 0.
    setContainerShown(true);
    fetch();
    m_collectionView->reloadData();
    reloadComponents();
    if (m_collectionView->collectionViewLayout()) setItemSize(itemSize(ItemSizeMode::settled));
    m_containerView->layoutSubtreeIfNeeded();
    reloadComponents();
}

// Derives the state of the controls from the import count, the selection, the zoom factor and the
// fetch result, so it can be called after a change to any of them. During an import the grid
// cannot be selected and both buttons give way to the progress indicator.
void OpenPhotosWindowController::reloadComponents() {
    const bool importing = m_waitingImportCount >= 1;
    dynamicTouchBar()->reloadDisplayedItems();
    quillet::setAnimating(*m_progressIndicator, importing);
    m_progressIndicator->setHidden(!importing);
    m_collectionView->setSelectable(!importing);
    m_cancelButton->setEnabled(!importing);
    m_cancelButton->setHidden(importing);
    m_chooseButton->setEnabled(!importing && !m_collectionView->selectionIndexes().isEmpty());
    m_chooseButton->setHidden(importing);
    // Puts the slider back to the stored factor, so a new slider value has to pass through
    // storeZoom() before this runs or it is lost.
    m_zoomSlider->setDoubleValue(m_collectionZoomFactor);
    // While the library reads its folder for the first time it has no photos yet, which is not to say
    // it has none: the label waits for the scan's end, which the library tells as a change.
    m_emptyLibraryLabel->setHidden(!(m_enableCollection &&
                                     (!m_fetchedPhotos || m_fetchedPhotos->count() == 0) &&
                                     !photos::PhotoLibrary::shared()->isReadingFolder()));
}

void OpenPhotosWindowController::reloadCollectionData() {
    // The grid keeps its selection by position over a reload; after a refetch that moved photos those
    // positions hold others, and Open would import what the user never picked. The same photos are
    // selected again where they now stand, and those that left are let go.
    const auto& selected = m_collectionView->selectionIndexPaths();
    // Has to run before fetch(), since assetsAt() reads the result the positions belong to. If the
    // photo at 3 was selected and two newer ones arrive, it is found again at 5.
    auto chosen = assetsAt({selected.begin(), selected.end()});
    fetch();
    m_collectionView->reloadData();
    std::set<IndexPath> again;
    for (const auto& asset : chosen)
        if (auto index = m_fetchedPhotos ? m_fetchedPhotos->indexOf(*asset) : std::nullopt)
            again.insert({0, static_cast<int>(*index)});
    m_collectionView->setSelectionIndexPaths(again);
    // Comes after the selection is restored, because the choose button is enabled by what is
    // selected at this moment.
    reloadComponents();
}

// Counts the fetched photos even while the grid is switched off, when numberOfItemsInSection()
// answers 0.
int OpenPhotosWindowController::collectionCount() const {
    return m_fetchedPhotos ? static_cast<int>(m_fetchedPhotos->count()) : 0;
}

void OpenPhotosWindowController::collectionSelectionDidChange() {
    reloadComponents();
}

// Looks at the selection alone; choose() itself turns down a call made during an import.
bool OpenPhotosWindowController::canChoose() const {
    return !m_collectionView->selectionIndexPaths().empty();
}

// MARK: Item size and the top-left item

graphics::Size OpenPhotosWindowController::itemSize(ItemSizeMode mode) {
    auto layout = m_collectionView->collectionViewLayout();
    if (!layout) return {0, 0};
    const double z = m_collectionZoomFactor;
    // Zoom 1 and above gives 4 columns and zoom 0 and below gives 10. At 0.75 the result is 5.5,
    // which stays fractional while sliding so that the size follows the slider smoothly, and
    // becomes 5 in the other modes.
    double columns = z < 1 ? 4 + 6 * (1 - std::max(z, 0.0)) : 4;
    if (mode != ItemSizeMode::sliding) columns = std::floor(columns);
    // Four columns have three gaps between them: a width of 806 with a spacing of 2 leaves 800 for
    // the items.
    const double available =
        m_collectionView->frame().width() - layout->minimumInteritemSpacing() * (columns - 1);
    // With 800 available and 4 columns the settled side is 199.9; the 0.1 keeps rounding from
    // making the row too wide and wrapping its last item. A live resize divides by 4.5 instead,
    // about 177.8, which leaves half a column free.
    const double side =
        mode == ItemSizeMode::liveResizing ? available / (columns + 0.5) : available / columns - 0.1;
    return graphics::Size::square(side);
}

void OpenPhotosWindowController::setItemSize(graphics::Size size) {
    auto layout = m_collectionView->collectionViewLayout();
    // An unchanged size returns early, so repeated calls during a slide or resize do not lay the
    // grid out again.
    if (!layout || layout->itemSize() == size) return;
    layout->setItemSize(size);
    m_collectionView->tile();
}

// During a live resize the grid is scrolled back to the item saved when the resize began. Outside
// one there is no scrolling, and the settled size is used.
void OpenPhotosWindowController::updateItemSize() {
    if (m_isLiveResizingWindow) {
        setItemSize(itemSize(ItemSizeMode::liveResizing));
        restoreTopLeftItem();
    } else {
        setItemSize(itemSize(ItemSizeMode::settled));
    }
}

// Moves the grid to the settled size by swapping in a new layout object, which lets the change be
// animated. Used at the end of a slide or a live resize, whose interim sizes may differ from the
// settled one.
void OpenPhotosWindowController::replaceLayout() {
    auto current = m_collectionView->collectionViewLayout();
    if (!current) return;
    const auto size = itemSize(ItemSizeMode::settled);
    if (size == current->itemSize()) return;
    auto scroll = m_collectionView->enclosingScrollView();
    auto clip = scroll ? scroll->contentView() : nullptr;
    // Read before the swap and set again after it, so the scroll offset survives the new layout.
    // Callers then scroll to their saved item.
    const double top = clip ? clip->bounds().y() : 0;
    auto layout = foundation::make<appkit::CollectionViewFlowLayout>();
    layout->setItemSize(size);
    // A new layout starts from its own defaults, so the insets and spacings set up earlier are
    // carried over by hand.
    layout->setSectionInset(current->sectionInset());
    layout->setMinimumLineSpacing(current->minimumLineSpacing());
    layout->setMinimumInteritemSpacing(current->minimumInteritemSpacing());
    auto grid = m_collectionView.get();
    if (!grid->isHidden())
        appkit::AnimationContext::runAnimationGroup(0.25, [&] { grid->setCollectionViewLayout(layout); });
    else
        grid->setCollectionViewLayout(layout);
    if (clip) clip->setBoundsOrigin({clip->bounds().x(), top});
    grid->layoutSubtreeIfNeeded();
}

Ref<appkit::CollectionViewItem> OpenPhotosWindowController::topLeftVisibleItem() {
    const auto visible = m_collectionView->visibleRect();
    Ref<appkit::CollectionViewItem> best;
    graphics::Point bestOrigin;
    for (const auto& item : m_collectionView->visibleItems()) {
        const auto frame = item->view()->frame();
        const double area = frame.width() * frame.height();
        const auto shown = frame.intersection(visible);
        // An item counts when it is fully visible or shows more than 40 percent of its area: half
        // of one cut off by the edge qualifies, 30 percent does not. The area test also prevents a
        // division by zero.
        const bool candidate = visible.contains(frame) ||
                               (area > 0 && !shown.isNull() && shown.width() * shown.height() / area > 0.4);
        if (!candidate) continue;
        // In a grid of equal items the first one of the top row is not greater than any other
        // candidate in either coordinate, so it wins whatever order visibleItems() has.
        if (!best || (frame.x() <= bestOrigin.x && frame.y() <= bestOrigin.y)) {
            best = item;
            bestOrigin = frame.origin;
        }
    }
    return best;
}

// Saves a position, not a photo. With no item visible the earlier position stays; an item the grid
// has no path for clears it.
void OpenPhotosWindowController::saveTopLeftItem() {
    auto item = topLeftVisibleItem();
    if (!item) return;
    IndexPath path;
    if (m_collectionView->indexPathFor(item, path))
        m_saveTopLeftIndexPath = path;
    else
        m_saveTopLeftIndexPath.reset();
}

// Does nothing without a saved position, so callers need not check. The position is kept, because
// each step of a slide or resize returns to the same item; whoever ends the gesture resets it.
void OpenPhotosWindowController::restoreTopLeftItem() {
    if (!m_saveTopLeftIndexPath) return;
    m_collectionView->scrollToItems({*m_saveTopLeftIndexPath}, appkit::collectionViewScrollPosition::top);
}

// MARK: Zoom

void OpenPhotosWindowController::storeZoom(const Ref<foundation::Object>& sender) {
    // The slider is the source of the factor, so this must run before itemSize() is asked for the
    // new size. The stored default is what setupComponents() reads the next time.
    m_collectionZoomFactor = m_zoomSlider->doubleValue();
    quillet::standardUserDefaults()[quillet::UserDefaultsKeys::photoCollectionZoom()] =
        m_collectionZoomFactor;
}

void OpenPhotosWindowController::zoomIn(const Ref<foundation::Object>&) {
    // The step is capped: 0.9 goes to 1, and at 1 nothing happens.
    const double next = std::min(m_collectionZoomFactor + 0.2, 1.0);
    if (next == m_collectionZoomFactor) return;
    // The slider is moved first because zoomClick() reads the new factor from it, and it is passed
    // on as the sender because zoomClick() ignores any other.
    m_zoomSlider->setDoubleValue(next);
    zoomClick(m_zoomSlider.get());
}

void OpenPhotosWindowController::zoomOut(const Ref<foundation::Object>&) {
    // The mirror of zoomIn(), stopping at 0: a factor of 0.1 goes to 0, which is ten columns.
    const double next = std::max(m_collectionZoomFactor - 0.2, 0.0);
    if (next == m_collectionZoomFactor) return;
    m_zoomSlider->setDoubleValue(next);
    zoomClick(m_zoomSlider.get());
}

void OpenPhotosWindowController::zoomClick(const Ref<foundation::Object>& sender) {
    if (sender != m_zoomSlider.get()) return;
    storeZoom(sender);
    // The item has to be saved before the size changes, since the new size moves other items into
    // the top-left corner. A click is a whole gesture, so the position is dropped at the end.
    saveTopLeftItem();
    setItemSize(itemSize(ItemSizeMode::settled));
    restoreTopLeftItem();
    m_saveTopLeftIndexPath.reset();
}

void OpenPhotosWindowController::zoomSlideStart(const Ref<foundation::Object>& sender) {
    if (sender != m_zoomSlider.get()) return;
    storeZoom(sender);
    // Saved once for the whole slide; the position stays set until zoomSlideStop().
    saveTopLeftItem();
    setItemSize(itemSize(ItemSizeMode::sliding));
    restoreTopLeftItem();
}

void OpenPhotosWindowController::zoomSlideContinue(const Ref<foundation::Object>& sender) {
    if (sender != m_zoomSlider.get()) return;
    storeZoom(sender);
    // No new item is saved here. Saving at each step would let the anchor drift as items move
    // under the corner.
    setItemSize(itemSize(ItemSizeMode::sliding));
    restoreTopLeftItem();
}

void OpenPhotosWindowController::zoomSlideStop(const Ref<foundation::Object>& sender) {
    if (sender != m_zoomSlider.get()) return;
    storeZoom(sender);
    // Goes from the fractional column count of the slide to a whole one, so a slide that ends at
    // 5.5 columns settles at 5.
    replaceLayout();
    restoreTopLeftItem();
    m_saveTopLeftIndexPath.reset();
}

// MARK: Window

void OpenPhotosWindowController::windowWillStartLiveResize(appkit::Window&) {
    // From here until the resize ends updateItemSize() uses the live size and returns to the item
    // saved now.
    m_isLiveResizingWindow = true;
    saveTopLeftItem();
}

void OpenPhotosWindowController::windowDidEndLiveResize(appkit::Window&) {
    m_isLiveResizingWindow = false;
    // Replaces the live size, which leaves half a column free, with the settled one, then returns
    // to the saved item for the last time.
    replaceLayout();
    restoreTopLeftItem();
    m_saveTopLeftIndexPath.reset();
}

// Empties the grid for the transition: with the flag off the reload finds no items. The fetch
// result stays, so showing the grid again needs no new fetch.
void OpenPhotosWindowController::windowWillEnterFullScreen(appkit::Window&) {
    setContainerShown(false);
    m_collectionView->reloadData();
}

void OpenPhotosWindowController::windowDidEnterFullScreen(appkit::Window&) {
    setContainerShown(true);
    m_collectionView->reloadData();
}

// Leaving full screen hides and restores the grid in the same way as entering it.
void OpenPhotosWindowController::windowWillExitFullScreen(appkit::Window&) {
    setContainerShown(false);
    m_collectionView->reloadData();
}

void OpenPhotosWindowController::windowDidExitFullScreen(appkit::Window&) {
    setContainerShown(true);
    m_collectionView->reloadData();
}

// MARK: Library changes

void OpenPhotosWindowController::photoLibraryDidChange(const Ref<photos::Change>& change) {
    // The change is applied on the main queue, where the grid lives. The weak reference lets a
    // controller that is gone by then skip it, rather than being kept alive for it.
    foundation::Weak<OpenPhotosWindowController> weak = weakSelf<OpenPhotosWindowController>();
    foundation::DispatchQueue::main()->async([weak, change] {
        if (auto self = weak.lock()) self->applyLibraryChange(change);
    });
}

void OpenPhotosWindowController::applyLibraryChange(const Ref<photos::Change>& change) {
    auto details = m_fetchedPhotos && change ? change->changeDetailsFor(m_fetchedPhotos) : nullptr;
    if (details) {
        // The full refetch below reads the selection against the result it was made in.
        if (details->hasIncrementalChanges() && !details->hasMoves()) {
            // The new result must be in place before the batch update, because the grid checks its
            // item count against the edits: 10 photos with 1 removed and 2 inserted must be
            // reported as 11.
            m_fetchedPhotos = details->fetchResultAfterChanges();
            auto grid = m_collectionView.get();
            grid->performBatchUpdates([&] {
                if (!details->removedIndexes().isEmpty())
                    grid->deleteItems(pathsOf(details->removedIndexes()));
                if (!details->insertedIndexes().isEmpty())
                    grid->insertItems(pathsOf(details->insertedIndexes()));
                if (!details->changedIndexes().isEmpty())
                    grid->reloadItems(pathsOf(details->changedIndexes()));
            });
            return;
        }
    }
    // Also the way for a change without details and for one that arrives before there is a result.
    // Its reloadComponents() decides anew whether the empty library label shows.
    reloadCollectionData();
}

// MARK: Collection view

int OpenPhotosWindowController::numberOfItemsInSection(appkit::CollectionView&, int) {
    return m_enableCollection && m_fetchedPhotos ? static_cast<int>(m_fetchedPhotos->count()) : 0;
}

Ref<appkit::CollectionViewItem>
OpenPhotosWindowController::itemForRepresentedObjectAt(appkit::CollectionView&, const IndexPath& path) {
    return collectionViewItem(path.item);
}

Ref<appkit::CollectionViewItem> OpenPhotosWindowController::collectionViewItem(int index) {
    auto item = m_collectionView->makeItem(PhotoCollectionViewItem::defaultIdentifier(), {0, index});
    if (auto photo = foundation::dynamicCast<PhotoCollectionViewItem>(item)) {
        foundation::Weak<OpenPhotosWindowController> weak = weakSelf<OpenPhotosWindowController>();
        // The item keeps this closure, so it holds the controller weakly. choose() ignores its
        // sender, so null will do.
        photo->setDoubleAction([weak] {
            if (auto self = weak.lock()) self->choose(nullptr);
        });
        Ref<photos::Asset> asset;
        if (m_fetchedPhotos && index >= 0 && static_cast<std::size_t>(index) < m_fetchedPhotos->count())
            asset = m_fetchedPhotos->objectAt(static_cast<std::size_t>(index));
        // Set even when the index has no photo, so that a reused item does not go on showing the
        // one it held before.
        photo->setRepresentedObject(asset);
    }
    return item;
}

// Answers with the current selection plus the proposed items, so a click adds to what is selected.
// With shift held it also fills the stretch between the old selection and the new items.
std::set<IndexPath> OpenPhotosWindowController::shouldSelectItemsAt(appkit::CollectionView& view,
                                                                    const std::set<IndexPath>& proposed) {
    const auto* event = appkit::Application::shared()->currentEvent();
    // Without a current event, as when the selection does not come from user input, shift counts
    // as not held.
    const bool shift = event && event->has(appkit::modifier::shift);
    const auto current = view.selectionIndexes();
    foundation::IndexSet asked;
    for (const auto& path : proposed)
        asked.insert(static_cast<std::size_t>(path.item));
    auto answer = current;
    for (auto index : asked)
        answer.insert(index);
    if (shift) {
        const auto a = current.first(), b = asked.last();
        const auto c = current.last(), d = asked.first();
        // A new item before the whole selection fills up to its first item: {5, 8} and 2 give 2 to
        // 5 and 8. Otherwise the fill runs from the selection's last item: {2, 5} and 9 give 2 and
        // 5 to 9, while {2, 5} and 3 give 2 to 5. With nothing selected there is no end to fill
        // from.
        if (a && b && *b < *a) {
            for (auto index : between(*a, *b))
                answer.insert(index);
        } else if (c && d) {
            for (auto index : between(*c, *d))
                answer.insert(index);
        }
    }
    return pathsOf(answer);
}

void OpenPhotosWindowController::didSelectItemsAt(appkit::CollectionView&, const std::set<IndexPath>&) {
    collectionSelectionDidChange();
}

void OpenPhotosWindowController::didDeselectItemsAt(appkit::CollectionView&, const std::set<IndexPath>&) {
    collectionSelectionDidChange();
}

// Keeps the order of the paths and drops those outside the current result, so the answer may be
// shorter than the list handed in. It is empty before the first fetch.
std::vector<Ref<photos::Asset>>
OpenPhotosWindowController::assetsAt(const std::vector<IndexPath>& paths) const {
    std::vector<Ref<photos::Asset>> assets;
    if (!m_fetchedPhotos) return assets;
    for (const auto& path : paths)
        if (path.item >= 0 && static_cast<std::size_t>(path.item) < m_fetchedPhotos->count())
            assets.push_back(m_fetchedPhotos->objectAt(static_cast<std::size_t>(path.item)));
    return assets;
}

void OpenPhotosWindowController::prefetchItemsAt(appkit::CollectionView&,
                                                 const std::vector<IndexPath>& paths) {
    PhotoCollectionViewItem::startCaching(assetsAt(paths));
}

void OpenPhotosWindowController::cancelPrefetchingForItemsAt(appkit::CollectionView&,
                                                             const std::vector<IndexPath>& paths) {
    PhotoCollectionViewItem::stopCaching(assetsAt(paths));
}

// MARK: Choosing

void OpenPhotosWindowController::choose(const Ref<foundation::Object>&) {
    auto owner = window();
    if (!owner) return;
    // One import at a time: a second one would empty the sources of the first under it.
    if (m_waitingImportCount >= 1) return;
    const auto& selection = m_collectionView->selectionIndexPaths();
    // A window that refuses to end editing stops the import before anything is changed.
    if (selection.empty() || !owner->endEditing()) return;
    // The set runs in the grid's order, newest first.
    auto assets = assetsAt({selection.begin(), selection.end()});
    // The completion runs after the background work; if the window is gone by then there is
    // nothing left to close. Closing with 1 marks a choice, where cancel() closes with 0.
    foundation::Weak<appkit::Window> weakWindow = owner;
    importAssets(assets, [weakWindow] {
        if (auto ended = weakWindow.lock()) quillet::close(*ended, 1);
    });
}

void OpenPhotosWindowController::importAssets(const std::vector<Ref<photos::Asset>>& assets,
                                              std::function<void()> completion) {
    // The same number is added here and taken off at the end, so the counter returns to its former
    // value even if the library gives back fewer URLs than there were assets.
    const long count = static_cast<long>(assets.size());
    m_waitingImportCount += count;
    // Sources of an earlier import go now, so m_sources holds nothing while this one is under way.
    m_sources.clear();
    reloadComponents();
    // A strong reference on purpose: it keeps the controller alive until the sources are
    // delivered, even if the window is let go in the meantime.
    auto self = selfRef<OpenPhotosWindowController>();
    foundation::DispatchQueue::global(foundation::QualityOfService::userInitiated)
        ->async([self = std::move(self), assets, count, completion = std::move(completion)]() mutable {
            // Filled on the background queue as a local list and handed over whole, so m_sources
            // is not touched off the main queue.
            std::vector<ledgerine::TagStorageSource> made;
            for (const auto& [asset, url] : photos::PhotoLibrary::shared()->urls(assets))
                made.emplace_back(url.path(), asset, std::nullopt);
            // The controller is let go on the main queue, where it lives.
            foundation::DispatchQueue::main()->async(
                [self = std::move(self), made = std::move(made), count, completion = std::move(completion)] {
                    // The counter and the sources are settled before the completion runs, because
                    // it closes the window and whoever waits for that must find the sources in
                    // place.
                    self->m_waitingImportCount -= count;
                    self->m_sources.insert(self->m_sources.end(), made.begin(), made.end());
                    self->reloadComponents();
                    if (completion) completion();
                });
        });
}

void OpenPhotosWindowController::cancel(const Ref<foundation::Object>&) {
    auto owner = window();
    if (!owner) return;
    // If the window refuses to end editing it stays open.
    if (owner->endEditing()) quillet::close(*owner, 0);
}

} // namespace velloran
