/*
 * Follows a split view's resize notifications and posts one start and one end notice for each
 * drag. The will-resize handler compares the current event with the stored flag and announces the
 * start; the did-resize handler arms a delayed check, and the check announces the end. The flag
 * says whether a drag is under way, the pending mark says whether an end is still owed, and the
 * counter tells which check is the latest.
 */
#include <VelloranForPhotos/kit/SplitViewTracker.h>

#include <quillet/NoteSubscriber.h>

#include <appkit/Application.h>
#include <appkit/SplitView.h>

#include <foundation/Dispatch.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

namespace velloran {

const std::string& SplitViewTracker::willStartResizingNotification() {
    static const std::string name{"SplitViewTrackerWillStartResizingNotification"};
    return name;
}

const std::string& SplitViewTracker::didEndResizingNotification() {
    static const std::string name{"SplitViewTrackerDidEndResizingNotification"};
    return name;
}

SplitViewTracker::SplitViewTracker(foundation::Ref<appkit::SplitView> splitView)
    : m_splitView(std::move(splitView)) {}

void SplitViewTracker::didInit() {
    Super::didInit();
    viewWillResizeSubviewsSubscriber()->start<SplitViewTracker>(
        selfRef<SplitViewTracker>(),
        [](SplitViewTracker& tracker, const foundation::Notification&) { tracker.viewWillResizeSubviews(); });
    viewDidResizeSubviewsSubscriber()->start<SplitViewTracker>(
        selfRef<SplitViewTracker>(),
        [](SplitViewTracker& tracker, const foundation::Notification& notification) {
            tracker.viewDidResizeSubviews(notification);
        });
}

// Reads the members directly, because the accessors would create a subscriber that was never made
// just to stop it.
void SplitViewTracker::deinit() {
    if (m_viewWillResizeSubviewsSubscriber) m_viewWillResizeSubviewsSubscriber->stop();
    if (m_viewDidResizeSubviewsSubscriber) m_viewDidResizeSubviewsSubscriber->stop();
    m_viewWillResizeSubviewsSubscriber.reset();
    m_viewDidResizeSubviewsSubscriber.reset();
    Super::deinit();
}

// Made on the first call, with its name and object set before didInit starts it; later calls
// return the same subscriber.
const foundation::Ref<quillet::NoteSubscriber>& SplitViewTracker::viewWillResizeSubviewsSubscriber() {
    if (!m_viewWillResizeSubviewsSubscriber) {
        m_viewWillResizeSubviewsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_viewWillResizeSubviewsSubscriber->setName(appkit::SplitView::willResizeSubviewsNotification);
        m_viewWillResizeSubviewsSubscriber->setObject(m_splitView);
    }
    return m_viewWillResizeSubviewsSubscriber;
}

const foundation::Ref<quillet::NoteSubscriber>& SplitViewTracker::viewDidResizeSubviewsSubscriber() {
    if (!m_viewDidResizeSubviewsSubscriber) {
        m_viewDidResizeSubviewsSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_viewDidResizeSubviewsSubscriber->setName(appkit::SplitView::didResizeSubviewsNotification);
        m_viewDidResizeSubviewsSubscriber->setObject(m_splitView);
    }
    return m_viewDidResizeSubviewsSubscriber;
}

bool SplitViewTracker::isDragging() {
    const auto* event = appkit::Application::shared()->currentEvent();
    return event && event->type == appkit::EventType::leftMouseDragged;
}

// Acts only when the drag state changes. With a current event, the state is whether that event is
// a left drag; with none, a set flag is cleared and a clear one is left alone. For example, a
// first dragged resize turns the flag on and posts the start, and a resize after the button is up
// turns it off but leaves the end pending.
void SplitViewTracker::viewWillResizeSubviews() {
    bool dragging = false;
    if (appkit::Application::shared()->currentEvent()) {
        dragging = isDragging();
        if (dragging == m_isResizingSplitView) return;
    } else if (!m_isResizingSplitView) {
        return;
    }
    // Written before the notice goes out, so an observer that asks the tracker sees the new state.
    m_isResizingSplitView = dragging;
    // Only the start is announced here; the end always comes from the end check. A drag that resumes
    // before the end of the one this resize cut short was announced already.
    if (m_isResizingSplitView && !m_isEndPending) post(willStartResizingNotification());
    if (m_isResizingSplitView) m_isEndPending = true;
}

void SplitViewTracker::viewDidResizeSubviews(const foundation::Notification& notification) {
    // A resize right after a drag (by code, or once the button is up) still counts as the drag's last:
    // its check announces the end.
    if (!m_isResizingSplitView && !m_isEndPending) return;
    m_lastResizeTime = foundation::RunLoop::main().now();
    // Each check carries the count of its own resize. Resizes at 0.0, 0.1 and 0.2 s arm checks 1,
    // 2 and 3, due at about 0.3, 0.4 and 0.5 s; the first two find the count at 3 and return, and
    // the third decides.
    auto resize = ++m_resizeCount;
    foundation::DispatchQueue::main()->asyncAfter(
        endDelay,
        [self = selfRef<SplitViewTracker>(), resize, notification] { self->endCheck(resize, notification); });
}

void SplitViewTracker::endCheck(std::uint64_t resize, const foundation::Notification& notification) {
    // A later resize armed a later check.
    if (resize != m_resizeCount || !m_isEndPending) return;
    // The mouse is resting mid-drag, so the did-resize handler is called again to arm a new check.
    // That also moves the last resize time and the count forward, though no pane changed size.
    if (m_isResizingSplitView && isDragging()) {
        viewDidResizeSubviews(notification);
        return;
    }
    // Both marks are cleared before the notice, so a drag begun from an observer counts as a new
    // one and gets its own start.
    m_isResizingSplitView = false;
    m_isEndPending = false;
    post(didEndResizingNotification());
}

void SplitViewTracker::post(const std::string& name) {
    foundation::NotificationCenter::defaultCenter().post(name, m_splitView);
}

} // namespace velloran
