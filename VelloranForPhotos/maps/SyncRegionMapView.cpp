/*
 * Provides a map view that is reused through a pool, follows the map type in the user defaults and
 * can remember its region under an autosave name. popView hands out a view with a new autosave
 * name, and pushView strips it of its owner's delegate and annotations before keeping it. Each
 * view subscribes to defaults changes during initialisation and replaces the map's own double
 * click with one that sends m_doubleAction to m_target. The fitting and centring methods take
 * their geometry from regionFitting and move the map without saving the region.
 */
#include <VelloranForPhotos/maps/SyncRegionMapView.h>

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/maps/MapHelpers.h>

#include <mapkit/ui/Annotation.h>

#include <appkit/Application.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/TypedUserDefaults.h>

#include <foundation/UserDefaults.h>

#include <algorithm>

namespace velloran {

namespace {
const foundation::Selector performClickAction("performClick:");

// Never destroyed: pooled views may outlive everything that static destruction takes down.
std::vector<foundation::Ref<SyncRegionMapView>>& viewPool() {
    static auto* pool = new std::vector<foundation::Ref<SyncRegionMapView>>();
    return *pool;
}

std::vector<mapkit::LocationCoordinate2D>
coordinatesOf(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations) {
    std::vector<mapkit::LocationCoordinate2D> coordinates;
    coordinates.reserve(annotations.size());
    for (const auto& annotation : annotations) {
        // Null annotations are skipped, so the result can be shorter than the list passed in.
        if (annotation) coordinates.push_back(annotation->coordinate());
    }
    return coordinates;
}
} // namespace

void SyncRegionMapView::registerActions(foundation::ActionTable& table) {
    table.add(performClickAction, &SyncRegionMapView::performClick);
}

// Takes the view pushed last, or makes one when the pool is empty. The region is not restored
// here; that takes a separate call to restoreLastRegion.
foundation::Ref<SyncRegionMapView> SyncRegionMapView::popView(std::optional<std::string> autosave) {
    auto& pool = viewPool();
    foundation::Ref<SyncRegionMapView> view;
    if (pool.empty()) {
        view = foundation::make<SyncRegionMapView>(graphics::Rect::zero());
    } else {
        view = pool.back();
        pool.pop_back();
    }
    // Set on each pop, even to none, so that a reused view cannot save its region under its former
    // owner's name.
    view->setAutosaveName(std::move(autosave));
    return view;
}

void SyncRegionMapView::pushView(const foundation::Ref<SyncRegionMapView>& view) {
    auto& pool = viewPool();
    // A view pushed twice would be handed to two windows at once.
    if (!view || std::find(pool.begin(), pool.end(), view) != pool.end()) return;
    // The delegate goes first, so that the clean-up steps below do not call back into the former
    // owner.
    view->setDelegate(nullptr);
    view->removeFromSuperview();
    view->removeAllAnnotations();
    view->setFrame({0, 0, 50, 50});
    pool.push_back(view);
}

// Drops only the pool's own references; a view still held elsewhere lives on.
void SyncRegionMapView::resetPoolForTesting() {
    viewPool().clear();
}

void SyncRegionMapView::didInit() {
    Super::didInit();
    setupMapView();
}

void SyncRegionMapView::deinit() {
    // The member is tested directly, because the accessor would create a subscriber just to stop
    // it.
    if (m_userDefaultsDidSetKeySubscriber) m_userDefaultsDidSetKeySubscriber->stop();
    Super::deinit();
}

void SyncRegionMapView::setupMapView() {
    // Reads the type once at the start; later changes arrive through the subscription below.
    setMapType(quillet::standardUserDefaults()[quillet::UserDefaultsKeys::mapViewTypeValue()]);
    userDefaultsDidSetKeySubscriber()->start(
        selfRef<SyncRegionMapView>(), [](SyncRegionMapView& view, const foundation::Notification& note) {
            view.userDefaultsDidSetKey(note);
        });

    // Works on a copy of the list, since removing a recognizer changes the view's own list during
    // the loop.
    auto recognizers = gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        auto click = foundation::dynamicCast<mapkit::ClickGestureRecognizer>(recognizer);
        // Takes away the existing double-click recognizers, which would otherwise react to the
        // same click. This has to happen before ours is added, because ours also needs two clicks
        // and would be removed with them.
        if (click && click->numberOfClicksRequired() == 2) removeGestureRecognizer(click);
    }
    auto click = foundation::make<mapkit::ClickGestureRecognizer>(selfRef(), performClickAction);
    click->setNumberOfClicksRequired(2);
    click->setDelegate(selfRef());
    addGestureRecognizer(click);
    m_clickRecognizer = click;
}

const foundation::Ref<quillet::NoteSubscriber>& SyncRegionMapView::userDefaultsDidSetKeySubscriber() {
    if (!m_userDefaultsDidSetKeySubscriber) {
        m_userDefaultsDidSetKeySubscriber = foundation::make<quillet::NoteSubscriber>();
        // No object is set, so changes to other keys arrive as well, and userDefaultsDidSetKey
        // sorts them out.
        m_userDefaultsDidSetKeySubscriber->setName(quillet::didSetKeyNotification);
    }
    return m_userDefaultsDidSetKeySubscriber;
}

void SyncRegionMapView::userDefaultsDidSetKey(const foundation::Notification& notification) {
    const auto& key = quillet::UserDefaultsKeys::mapViewTypeValue();
    auto edited = quillet::editedKeyName(notification);
    // Ignores notifications that name no key or a different one.
    if (!edited || *edited != key.name()) return;
    setMapType(quillet::standardUserDefaults()[key]);
}

// Scales the span around an unchanged centre: factor 0.5 turns a span of 10 degrees into 5 and
// zooms in, while a factor above 1 zooms out.
void SyncRegionMapView::zoomMap(double factor) {
    auto current = region();
    current.span.latitudeDelta *= factor;
    current.span.longitudeDelta *= factor;
    setRegion(current, true);
    saveLastRegion();
}

void SyncRegionMapView::selectAllAnnotations() {
    setSelectedAnnotations(annotations());
}

void SyncRegionMapView::removeAllAnnotations() {
    removeAnnotations(annotations());
}

void SyncRegionMapView::showOnlyAnnotations(
    const std::vector<foundation::Ref<mapkit::Annotation>>& annotations) {
    removeAllAnnotations();
    if (!annotations.empty()) addAnnotations(annotations);
}

// Moves the map no more than needed. With one place or none it only recentres and keeps the zoom;
// with more it changes the region only if they do not fit yet.
void SyncRegionMapView::fitAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                       bool animated) {
    auto bounding = regionFitting(coordinatesOf(annotations), true);
    if (annotations.size() <= 1) {
        centerAnnotations(annotations, animated);
        return;
    }
    // The margin counts as part of the fit: two places 10 degrees of latitude apart need 14
    // visible degrees, or the map zooms.
    if (contains(region(), bounding)) return;
    zoomAnnotations(annotations, animated);
}

void SyncRegionMapView::zoomAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                        bool animated) {
    // For an empty list regionFitting would answer with a small region at (0, 0), and the map
    // would jump there.
    if (annotations.empty()) return;
    setRegion(regionFitting(coordinatesOf(annotations), true), animated);
}

// Centres on the average of the places, not on the middle of their bounding box: latitudes 0, 0
// and 9 give 3, where regionFitting would give 4.5. The span is not set.
void SyncRegionMapView::centerAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                          bool animated) {
    auto coordinates = coordinatesOf(annotations);
    if (coordinates.empty()) return;
    double count = static_cast<double>(coordinates.size());
    // The sums rely on a default-constructed coordinate being (0, 0).
    mapkit::LocationCoordinate2D center;
    for (const auto& coordinate : coordinates) {
        center.latitude += coordinate.latitude / count;
        center.longitude += coordinate.longitude / count;
    }
    setCenterCoordinate(center, animated);
}

// Gives no key without an autosave name. Both callers test the name first, which is why they
// dereference the result directly.
std::optional<std::string> SyncRegionMapView::regionKey(const std::string& suffix) const {
    if (!m_autosaveName) return std::nullopt;
    return *m_autosaveName + suffix;
}

void SyncRegionMapView::restoreLastRegion(bool animated) {
    if (!m_autosaveName) return;
    auto defaults = foundation::UserDefaults::standard();
    auto read = [&](const std::string& suffix) {
        // A missing value reads as 0, so a region that was never saved comes out as all zeros and
        // is caught by isEmpty below.
        return defaults->doubleValue(*regionKey(suffix)).value_or(0);
    };
    mapkit::CoordinateRegion stored{{read(centerLatitudeKeySuffix), read(centerLongitudeKeySuffix)},
                                    {read(latitudeDeltaKeySuffix), read(longitudeDeltaKeySuffix)}};
    if (isEmpty(stored)) return;
    // Settings are outside input: a damaged or hand-edited region must not reach the map.
    if (!stored.isValid()) return;
    setRegion(stored, animated);
}

void SyncRegionMapView::saveLastRegion() {
    if (!m_autosaveName) return;
    auto defaults = foundation::UserDefaults::standard();
    const auto& current = region();
    // The four numbers go under separate keys with the same suffixes that restoreLastRegion reads,
    // so both methods must change together.
    defaults->set(*regionKey(centerLatitudeKeySuffix), current.center.latitude);
    defaults->set(*regionKey(centerLongitudeKeySuffix), current.center.longitude);
    defaults->set(*regionKey(latitudeDeltaKeySuffix), current.span.latitudeDelta);
    defaults->set(*regionKey(longitudeDeltaKeySuffix), current.span.longitudeDelta);
}

void SyncRegionMapView::performClick(const foundation::Ref<foundation::Object>&) {
    // The target is held weakly, so it may be gone by now, and then nothing is sent. The locked
    // reference keeps it alive during the call.
    auto target = m_target.lock();
    if (!target || !m_doubleAction) return;
    // The sender is the map view itself, not the recognizer that passed the click on.
    appkit::Application::shared()->sendAction(m_doubleAction, target, selfRef());
}

} // namespace velloran
