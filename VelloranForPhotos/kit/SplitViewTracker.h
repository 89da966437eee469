#pragma once

#include <quillet/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <cstdint>
#include <string>

namespace velloran {

// Turns the many resizes of a divider drag into two notices: will-start at the drag's first resize and
// did-end 0.3 s after its last one, once the left button is no longer dragging (while it still is, the
// check comes back every 0.3 s). Views that must redo work when the panes change size observe did-end
// instead of every resize. Both are posted on the default centre with the split view as object.
//
// A pending end check holds the tracker, so a tracker dropped mid-drag still announces the end.
class SplitViewTracker : public foundation::Object {
    VL_OBJECT(SplitViewTracker, foundation::Object)
public:
    static const std::string& willStartResizingNotification();
    static const std::string& didEndResizingNotification();
    // How long after the last resize a drag counts as ended.
    static constexpr double endDelay = 0.3;

    const foundation::Ref<appkit::SplitView>& splitView() const { return m_splitView; }
    bool isResizingSplitView() const { return m_isResizingSplitView; }
    // On the main run loop's clock.
    double lastResizeTime() const { return m_lastResizeTime; }

protected:
    explicit SplitViewTracker(foundation::Ref<appkit::SplitView> splitView);
    void didInit() override;
    void deinit() override;

    virtual void viewWillResizeSubviews();
    virtual void viewDidResizeSubviews(const foundation::Notification& notification);

    const foundation::Ref<quillet::NoteSubscriber>& viewWillResizeSubviewsSubscriber();
    const foundation::Ref<quillet::NoteSubscriber>& viewDidResizeSubviewsSubscriber();

private:
    static bool isDragging();
    void endCheck(std::uint64_t resize, const foundation::Notification& notification);
    void post(const std::string& name);

    foundation::Ref<appkit::SplitView> m_splitView;
    bool m_isResizingSplitView{false};
    // From the will-start notice until its did-end: the will-resize handler may clear the flag before
    // the end check runs, and the drag must still be announced as ended, once.
    bool m_isEndPending{false};
    double m_lastResizeTime{0};
    // Tells resizes apart even when the clock reads the same for two of them, so that only the check
    // armed by the last resize ends the drag.
    std::uint64_t m_resizeCount{0};
    foundation::Ref<quillet::NoteSubscriber> m_viewWillResizeSubviewsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_viewDidResizeSubviewsSubscriber;
};

} // namespace velloran
