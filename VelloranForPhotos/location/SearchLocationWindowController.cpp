/*
 * Runs the sheet in which the user finds a place by text or by a double click on the map, beside a
 * list of favourites. Searches go to m_searchEngine, whose placemark callback turns the result
 * into m_location; from that value reloadAnnotations draws the map and reloadComponents sets the
 * controls. didInit makes the map view and the engine, windowDidLoad connects them to the loaded
 * outlets, and several methods check isWindowLoaded() before they touch an outlet. The selected
 * favourite is shared through LocationManager; a search result and the direction slider both clear
 * it.
 */
#include <VelloranForPhotos/location/SearchLocationWindowController.h>

#include <VelloranForPhotos/kit/ControlHelpers.h>
#include <VelloranForPhotos/kit/MKMapTypeUDC.h>
#include <VelloranForPhotos/kit/SheetSupport.h>
#include <VelloranForPhotos/kit/StoreNoticeAlert.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/location/LocationSearchEngine.h>
#include <VelloranForPhotos/maps/DirectionMapAnnotation.h>
#include <VelloranForPhotos/maps/PointMapAnnotation.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>

#include <ledgerine/location/LocationManager.h>
#include <ledgerine/values/CoordinateWriter.h>

#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/ViewHelpers.h>

#include <appkit/Button.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/Slider.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TouchBar.h>

#include <foundation/ActionTable.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velloran {

// The strings are the outlet names an interface file connects to, so a rename has to be made on
// both sides.
void SearchLocationWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = SearchLocationWindowController;
    table.add("searchField", &Self::m_searchField);
    table.add("progressIndicator", &Self::m_progressIndicator);
    table.add("coordinatesTextField", &Self::m_coordinatesTextField);
    table.add("mapContainerView", &Self::m_mapContainerView);
    table.add("directionSlider", &Self::m_directionSlider);
    table.add("zoomSegmentControl", &Self::m_zoomSegmentControl);
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("applyButton", &Self::m_applyButton);
    table.add("favoritesTableView", &Self::m_favoritesTableView);
    table.add("favoritesTitleLabel", &Self::m_favoritesTitleLabel);
    table.add("favoritesPlaceholderView", &Self::m_favoritesPlaceholderView);
    table.add("addToFavoriteButton", &Self::m_addToFavoriteButton);
}

// Ties each selector name to its method and to the check that enables it. Some names are used
// again as selectors: clickLocation: in setupComponents, cancelSheet: and applySheet: in
// setupTouchBar. They must stay the same in both places.
void SearchLocationWindowController::registerActions(foundation::ActionTable& table) {
    using Self = SearchLocationWindowController;
    table.add("cancelSheet:", &Self::cancelSheet, &Self::canCancelSheet);
    table.add("applySheet:", &Self::applySheet, &Self::canApplySheet);
    table.add("searchString:", &Self::searchString, &Self::canSearchString);
    table.add("clickLocation:", &Self::clickLocation, &Self::canClickLocation);
    table.add("mapCenterSelection:", &Self::mapCenterSelection, &Self::canMapCenterSelection);
    table.add("mapZoomIn:", &Self::mapZoomIn, &Self::canMapZoomIn);
    table.add("mapZoomToFit:", &Self::mapZoomToFit, &Self::canMapZoomToFit);
    table.add("mapZoomOut:", &Self::mapZoomOut, &Self::canMapZoomOut);
    // The direction, favourite-adding and zoom-segment actions are the controls' own and are never
    // enabled as menu items.
    table.add("mapZoomActions:", &Self::mapZoomActions, Validation::alwaysOff);
    table.add("changeMapStyle:", &Self::changeMapStyle, &Self::canChangeMapStyle);
    table.add("changeDirection:", &Self::changeDirection, Validation::alwaysOff);
    table.add("addToFavorites:", &Self::addToFavorites, Validation::alwaysOff);
    table.add("renameFavorite:", &Self::renameFavorite, &Self::canRenameFavorite);
    table.add("deleteFavorite:", &Self::deleteFavorite, &Self::canDeleteFavorite);
}

void SearchLocationWindowController::didInit() {
    TouchBarWindowController::didInit();
    // Made here and not in windowDidLoad, because the menu checks and reloadAnnotations use the
    // map view and the engine without asking whether the window is loaded.
    m_mapView = SyncRegionMapView::popView(std::string(mapAutosaveName));
    m_searchEngine = foundation::make<LocationSearchEngine>();
}

void SearchLocationWindowController::deinit() {
    if (m_managerDidChangeProfilesSubscriber) m_managerDidChangeProfilesSubscriber->stop();
    // Emptying both callbacks first keeps the engine from reporting to a controller that is being
    // torn down. The map view taken by popView in didInit then goes back through pushView.
    m_searchEngine->registerOnStateChange({});
    m_searchEngine->registerOnPlacemarkChange({});
    SyncRegionMapView::pushView(m_mapView);
    TouchBarWindowController::deinit();
}

void SearchLocationWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    // Comes before reloadComponents, which reads the map's annotations and the engine's state that
    // this step connects to the window.
    setupComponents();
    setupTouchBar();
    using Self = SearchLocationWindowController;
    managerDidChangeProfilesSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.managerDidChangeItems(note); });
    setupFavoritesTableView();
    reloadComponents();
    setTouchBar(nullptr);
    showStoreNotice(*this, ledgerine::StoreNotices::Store::places);
}

void SearchLocationWindowController::setupComponents() {
    m_mapView->setDelegate(selfRef());
    m_mapView->setScrollEnabled(true);
    m_mapView->setRotateEnabled(true);
    m_mapView->setShowsScale(true);
    m_mapView->setShowsCompass(false);
    m_mapView->setShowsZoomControls(false);
    m_mapView->setTarget(selfRef());
    m_mapView->setDoubleAction(foundation::Selector("clickLocation:"));
    quillet::addFilledSubview(*m_mapContainerView, m_mapView);
    // The counterpart of saveLastRegion in windowWillClose: the map opens where it was last left.
    m_mapView->restoreLastRegion(false);
    setupSearchHistory(*m_searchField, searchHistoryAutosaveName);

    // The controller owns the engine and the engine keeps the callbacks; strong references in them
    // would keep both alive for good.
    auto weak = weakSelf<SearchLocationWindowController>();
    m_searchEngine->registerOnStateChange([weak] {
        if (auto self = weak.lock()) self->reloadComponents();
    });
    m_searchEngine->registerOnPlacemarkChange([weak] {
        if (auto self = weak.lock()) self->placemarkDidChange();
    });
}

void SearchLocationWindowController::placemarkDidChange() {
    // The place now comes from a search and no longer from a favourite, so no favourite may stay
    // selected.
    ledgerine::LocationManager::shared()->setSelectedItem(nullptr);
    const auto& placemark = m_searchEngine->placemark();
    // A search without a result empties the location, which removes the annotation and disables
    // the apply button.
    m_location = placemark ? ledgerine::Location::fromPlacemark(*placemark) : std::nullopt;
    // Goes before reloadComponents, which enables the zoom-to-fit segment by the annotations now
    // on the map.
    reloadAnnotations(true);
    reloadComponents();
}

void SearchLocationWindowController::setupTouchBar() {
    SheetTouchBarLayout layout;
    layout.target = weakSelf();
    layout.cancelAction = foundation::Selector("cancelSheet:");
    layout.applyAction = foundation::Selector("applySheet:");
    layout.cancelTitleKey = "EditorPanelCancelTouchButton";
    layout.applyTitleKey = "EditorPanelSaveTouchButton";
    layout.buttonWidth = 160;
    addSheetTouchBarItems(*dynamicTouchBar(), layout);
}

// Replaces what the map shows with at most one annotation: an arrow-capable one if the location
// has a direction, otherwise a plain point. With fitting the map also moves to it; changeDirection
// passes false so that the map stays still while the slider is dragged.
void SearchLocationWindowController::reloadAnnotations(bool fitting) {
    std::vector<foundation::Ref<mapkit::Annotation>> annotations;
    if (m_location) {
        if (m_location->direction)
            annotations.push_back(foundation::make<DirectionMapAnnotation>(*m_location));
        else
            annotations.push_back(foundation::make<PointMapAnnotation>(
                mapkit::Location(m_location->coordinate.latitude, m_location->coordinate.longitude)));
    }
    m_mapView->showOnlyAnnotations(annotations);
    if (fitting) m_mapView->fitAnnotations(annotations, true);
    // The slider holds a fraction of a full turn: a direction of 90 gives 0.25. A location without
    // a direction shows 0, the same as a direction of 0.
    if (isWindowLoaded())
        m_directionSlider->setDoubleValue(m_location && m_location->direction ? *m_location->direction / 360.0
                                                                              : 0.0);
}

// Sets every control from the current state instead of from what changed, so it can be called
// after any change and in any number. Before the window is loaded there are no outlets to set, and
// windowDidLoad calls it again.
void SearchLocationWindowController::reloadComponents() {
    if (!isWindowLoaded()) return;
    const bool hasLocation = m_location.has_value();
    m_cancelButton->setEnabled(true);
    m_applyButton->setEnabled(hasLocation);
    m_directionSlider->setEnabled(hasLocation);
    m_directionSlider->setAlphaValue(hasLocation ? 1.0 : 0.8);
    m_zoomSegmentControl->setEnabled(true, 0);
    // Segment numbers follow the cases of mapZoomActions: 0 zooms in, 1 zooms to fit, 2 zooms out.
    // Fitting needs an annotation; the other two do not.
    m_zoomSegmentControl->setEnabled(!m_mapView->annotations().empty(), 1);
    m_zoomSegmentControl->setEnabled(true, 2);
    const bool hasFavorites = ledgerine::LocationManager::shared()->count() > 0;
    m_favoritesTitleLabel->setHidden(!hasFavorites);
    m_favoritesPlaceholderView->setHidden(hasFavorites);
    m_addToFavoriteButton->setHidden(!hasLocation);
    const bool searching = m_searchEngine->isSearching();
    quillet::setAnimating(*m_progressIndicator, searching);
    m_progressIndicator->setHidden(!searching);

    // Shows the coordinate followed by the short address. Without a location the text stays empty
    // and the localized no-results title takes its place.
    std::string text;
    if (m_location)
        text = ledgerine::CoordinateWriter().DDddddd(m_location->coordinate) + " " +
               m_location->textLocation.shortFormattedAddress();
    m_coordinatesTextField->setStringValue(quillet::nonBlank(text) ? text
                                                                   : localized("TagMapNoResultsTitle"));
    dynamicTouchBar()->reloadDisplayedItems();
}

bool SearchLocationWindowController::canSearchString() const {
    // The check covers the action only; the engine itself accepts a new text during a search and
    // drops the older one.
    return !m_searchEngine->isSearching();
}

bool SearchLocationWindowController::canMapCenterSelection() const {
    return !m_mapView->annotations().empty();
}

bool SearchLocationWindowController::canMapZoomToFit() const {
    return !m_mapView->annotations().empty();
}

bool SearchLocationWindowController::canRenameFavorite() const {
    // Asks the shared manager, so the answer turns false as soon as placemarkDidChange or
    // changeDirection clears the selection. The same holds for deleting.
    return ledgerine::LocationManager::shared()->selectedItem() != nullptr;
}

bool SearchLocationWindowController::canDeleteFavorite() const {
    return ledgerine::LocationManager::shared()->selectedItem() != nullptr;
}

void SearchLocationWindowController::cancelSheet(const foundation::Ref<foundation::Object>&) {
    if (isWindowLoaded()) endSheetCancelling(window().get());
}

void SearchLocationWindowController::applySheet(const foundation::Ref<foundation::Object>&) {
    // The test handed over is the condition that enables the apply button, so a sheet without a
    // place does not count as ready when the action comes another way, such as from the touch bar.
    if (isWindowLoaded()) endSheetApplying(window().get(), [this] { return m_location.has_value(); });
}

void SearchLocationWindowController::searchString(const foundation::Ref<foundation::Object>&) {
    // The engine ignores blank or repeated text; otherwise the result comes later, through
    // placemarkDidChange.
    m_searchEngine->reloadPlacemark(m_searchField->stringValue());
}

void SearchLocationWindowController::clickLocation(const foundation::Ref<foundation::Object>&) {
    const graphics::Point point = m_mapView->clickRecognizer()->location(m_mapView.get());
    const graphics::Size size = m_mapView->bounds().size;
    // Ignores clicks in one corner of the map. Both offsets must lie in it: a point near the right
    // edge alone is still accepted.
    if (point.x >= size.width - ignoredClickWidth && point.y >= size.height - ignoredClickHeight) return;
    const auto coordinate = m_mapView->convertPointToCoordinate(point, m_mapView.get());
    ledgerine::Coordinate kitCoordinate;
    kitCoordinate.latitude = coordinate.latitude;
    kitCoordinate.longitude = coordinate.longitude;
    // The point is passed on as coordinate text, so a click takes the same path as typed input,
    // with the same progress display, cancelling and check for repeated text.
    m_searchEngine->reloadPlacemark(ledgerine::CoordinateWriter().DDddddd(kitCoordinate));
}

void SearchLocationWindowController::mapCenterSelection(const foundation::Ref<foundation::Object>&) {
    // mapZoomActions calls this without asking canMapCenterSelection, so the check for an empty
    // map is made here again. mapZoomToFit does the same.
    if (!m_mapView->annotations().empty()) m_mapView->centerAnnotations(m_mapView->annotations(), true);
}

void SearchLocationWindowController::mapZoomIn(const foundation::Ref<foundation::Object>&) {
    // Zooming in shows less of the map: the spans shrink.
    m_mapView->zoomMap(0.5);
}

void SearchLocationWindowController::mapZoomToFit(const foundation::Ref<foundation::Object>&) {
    if (!m_mapView->annotations().empty()) m_mapView->zoomAnnotations(m_mapView->annotations(), true);
}

void SearchLocationWindowController::mapZoomOut(const foundation::Ref<foundation::Object>&) {
    // The spans double, which undoes one step of mapZoomIn: 0.5 times 2.0 is 1.
    m_mapView->zoomMap(2.0);
}

void SearchLocationWindowController::mapZoomActions(const foundation::Ref<foundation::Object>& sender) {
    // The segment number can only be read from a segmented control; another sender does nothing.
    auto control = foundation::dynamicCast<appkit::SegmentedControl>(sender);
    if (!control) return;
    switch (control->selectedSegment()) {
    case 0:
        mapZoomIn(sender);
        break;
    case 1:
        mapZoomToFit(sender);
        break;
    case 2:
        mapZoomOut(sender);
        break;
    case 3:
        mapCenterSelection(sender);
        break;
    default:
        break;
    }
}

void SearchLocationWindowController::changeMapStyle(const foundation::Ref<foundation::Object>& sender) {
    MapType type = MapType::standard;
    // A sender that is no menu item, or a tag that stands for no map type, selects the standard
    // map. The choice is written to the user defaults and not to the map view directly.
    if (auto item = foundation::dynamicCast<appkit::MenuItem>(sender))
        type = mapTypeFromInt(item->tag()).value_or(MapType::standard);
    quillet::standardUserDefaults().set(quillet::UserDefaultsKeys::mapViewTypeValue(), type);
}

void SearchLocationWindowController::changeDirection(const foundation::Ref<foundation::Object>&) {
    const double oldDirection = m_location && m_location->direction ? *m_location->direction : -10000.0;
    const double newDirection = m_directionSlider->doubleValue() * 360.0;
    // The slider's 0.25 becomes 90. Its end, 1.0, becomes 360 and is stored as 0, so the stored
    // direction stays below a full turn.
    if (m_location) m_location->direction = std::fmod(newDirection, 360.0);
    // A changed direction makes the place differ from the stored favourite, so the selection is
    // given up.
    ledgerine::LocationManager::shared()->setSelectedItem(nullptr);
    // Changes of one degree or less do not rebuild the annotation, which spares the map work
    // during a drag.
    if (std::abs(oldDirection - newDirection) > 1.0) reloadAnnotations(false);
}

void SearchLocationWindowController::windowWillClose(appkit::Window&) {
    m_mapView->saveLastRegion();
}

foundation::Ref<mapkit::AnnotationView>
SearchLocationWindowController::viewFor(mapkit::MapView&,
                                        const foundation::Ref<mapkit::Annotation>& annotation) {
    // Chooses the view by the annotation's class, matching the two kinds reloadAnnotations
    // creates. Titles and callouts are off because the address already stands in the coordinates
    // field.
    if (foundation::dynamicCast<PointMapAnnotation>(annotation)) {
        auto view = foundation::make<mapkit::MarkerAnnotationView>(
            annotation, std::string(PointMapAnnotation::defaultIdentifier()));
        view->setDisplayPriority(mapkit::featureDisplayPriority::defaultHigh);
        view->setCanShowCallout(false);
        view->setAnimatesWhenAdded(false);
        view->setTitleVisibility(mapkit::FeatureVisibility::hidden);
        view->setSubtitleVisibility(mapkit::FeatureVisibility::hidden);
        return view;
    }
    if (auto direction = foundation::dynamicCast<DirectionMapAnnotation>(annotation)) {
        auto view = foundation::make<mapkit::AnnotationView>(
            annotation, std::string(DirectionMapAnnotation::defaultIdentifier()));
        view->setDisplayPriority(mapkit::featureDisplayPriority::defaultHigh);
        view->setCanShowCallout(false);
        // The annotation draws its own image, so a new direction needs a new annotation, which
        // reloadAnnotations makes.
        view->setImage(direction->nsImage());
        return view;
    }
    // For any other annotation a null view leaves the choice to the map, which uses its default.
    return nullptr;
}

} // namespace velloran
