#pragma once

#include <quillet/Forward.h>

#include <mapkit/ui/GestureRecognizer.h>
#include <mapkit/ui/MapView.h>

#include <foundation/Notification.h>
#include <foundation/Selector.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The system's one map view. Views are handed out from and returned to a process-wide pool, so that a
// window that comes and goes does not build a map each time. Each view shows the map type of the setting
// "MapViewTypeValue" and follows every change of it for its whole life, also while it waits in the pool.
// With an autosave name the visible region is kept in the settings under four keys made of that name
// and a suffix; without one it is neither saved nor restored. The map's own double-click zoom is
// replaced by a double-click action sent to a target.
class SyncRegionMapView : public mapkit::MapView, public mapkit::GestureRecognizerDelegate {
    VL_OBJECT(SyncRegionMapView, mapkit::MapView)
public:
    static inline const std::string centerLatitudeKeySuffix{"MapCenterLatitudeValue"};
    static inline const std::string centerLongitudeKeySuffix{"MapCenterLongitudeValue"};
    static inline const std::string latitudeDeltaKeySuffix{"MapCenterLatitudeDelta"};
    static inline const std::string longitudeDeltaKeySuffix{"MapCenterLongitudeDelta"};

    // The view pushed last, or a new one with a zero frame; its autosave name becomes `autosave`, also
    // when that is none. The region is not restored.
    static foundation::Ref<SyncRegionMapView> popView(std::optional<std::string> autosave);
    // Clears the delegate, the superview and the annotations, sets a 50 x 50 frame and keeps the view for
    // the next pop. The target, action, autosave name, map type and settings subscription stay.
    static void pushView(const foundation::Ref<SyncRegionMapView>& view);
    // Tests: an empty pool.
    static void resetPoolForTesting();

    foundation::Ref<foundation::Object> target() const { return m_target.lock(); }
    void setTarget(const foundation::Ref<foundation::Object>& target) { m_target = target; }
    // Null: no action.
    foundation::Selector doubleAction() const { return m_doubleAction; }
    void setDoubleAction(foundation::Selector action) { m_doubleAction = action; }
    const std::optional<std::string>& autosaveName() const { return m_autosaveName; }
    void setAutosaveName(std::optional<std::string> name) { m_autosaveName = std::move(name); }
    const foundation::Ref<mapkit::ClickGestureRecognizer>& clickRecognizer() const {
        return m_clickRecognizer;
    }

    virtual void setupMapView();
    virtual void userDefaultsDidSetKey(const foundation::Notification& notification);
    const foundation::Ref<quillet::NoteSubscriber>& userDefaultsDidSetKeySubscriber();

    // Both spans times the factor around the same centre (below 1 zooms in), then saved.
    virtual void zoomMap(double factor);
    virtual void selectAllAnnotations();
    virtual void removeAllAnnotations();
    virtual void showOnlyAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations);
    // Centres on one annotation; for several, zooms on them unless they already lie in view.
    virtual void fitAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                bool animated);
    // The region of the annotations with the margin (spans at least 0.2 degree).
    virtual void zoomAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                 bool animated);
    // Their mean position, keeping the span.
    virtual void centerAnnotations(const std::vector<foundation::Ref<mapkit::Annotation>>& annotations,
                                   bool animated);
    // The region stored under the autosave name. Nothing stored (all four zero) keeps the map as it is,
    // and so does a stored region that is not sound (not finite, out of range, spans not above zero).
    virtual void restoreLastRegion(bool animated);
    virtual void saveLastRegion();
    // The double-click recogniser's action: sends doubleAction to a live target, this view as sender.
    virtual void performClick(const foundation::Ref<foundation::Object>& sender);

    bool gestureRecognizerShouldBegin(mapkit::GestureRecognizer&) override { return true; }
    bool shouldRecognizeSimultaneously(mapkit::GestureRecognizer&, mapkit::GestureRecognizer&) override {
        return true;
    }

protected:
    SyncRegionMapView() = default;
    explicit SyncRegionMapView(const graphics::Rect& frame) : mapkit::MapView(frame) {}
    void didInit() override;
    void deinit() override;

    static void registerActions(foundation::ActionTable& table);

private:
    std::optional<std::string> regionKey(const std::string& suffix) const;

    foundation::Weak<foundation::Object> m_target;
    foundation::Selector m_doubleAction;
    std::optional<std::string> m_autosaveName;
    foundation::Ref<mapkit::ClickGestureRecognizer> m_clickRecognizer;
    foundation::Ref<quillet::NoteSubscriber> m_userDefaultsDidSetKeySubscriber;
};

} // namespace velloran
