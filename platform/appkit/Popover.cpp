/*
 * Shows and closes popovers and keeps a process-wide list of those now showing. Opening passes
 * through the checks in show, which puts the controller's view into a borderless window, marks the
 * popover shown and lists it. Closing undoes the mark and the listing, either directly through
 * close or through performClose, where the delegate may refuse. Both directions tell the delegate
 * first and then post the matching notification, before and after the change.
 */
#include <appkit/Popover.h>

#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <foundation/ActionTable.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>

namespace appkit {

namespace {

// Shown popovers stay alive while they show, as the platform keeps them.
std::vector<Ref<Popover>>& shown() {
    // One list for the whole program, built on first use. Its strong references let a popover
    // outlive its caller's own reference until close erases it.
    static std::vector<Ref<Popover>> popovers;
    return popovers;
}

} // namespace

// Returns a copy, so a caller may show or close popovers while walking the result.
std::vector<Ref<Popover>> Popover::shownPopovers() {
    return shown();
}

void Popover::closeTransientPopovers() {
    // Iterate over a copy: performClose can reach close, which erases from the shared list and
    // would invalidate iterators into it. The copy also holds each popover until the loop ends.
    auto popovers = shown();
    for (auto& popover : popovers) {
        if (popover->behavior() != PopoverBehavior::applicationDefined) popover->performClose();
    }
}

PopoverDelegate* Popover::popoverDelegate() const {
    // Null when no delegate is set, when it has gone, or when it does not derive from
    // PopoverDelegate, so callers test the result before use.
    return dynamic_cast<PopoverDelegate*>(m_delegate.lock().get());
}

// The first source that gives a size wins: the size set here, then the controller's preferred
// size, then the frame of a view already loaded. Asking for the size does not itself load the
// view; with no source the result is empty.
graphics::Size Popover::contentSize() const {
    if (!m_contentSize.isEmpty()) return m_contentSize;
    if (m_contentViewController) {
        auto preferred = m_contentViewController->preferredContentSize();
        if (!preferred.isEmpty()) return preferred;
        if (m_contentViewController->isViewLoaded()) return m_contentViewController->view()->frame().size;
    }
    return {};
}

void Popover::show(const graphics::Rect& positioningRect, const Ref<View>& positioningView,
                   RectEdge preferredEdge) {
    if (!positioningView || !positioningView->window() || !m_contentViewController) return;
    m_positioningView = positioningView;
    m_positioningRect = positioningRect;
    m_preferredEdge = preferredEdge;
    // A popover already showing only takes the new position and edge: no second notification, and
    // no duplicate entry in the list.
    if (m_shown) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (auto d = popoverDelegate()) d->popoverWillShow(*this);
    center.post(willShowNotification, selfRef());
    // The view is fetched before the size is worked out, because contentSize falls back to the
    // frame of a loaded view.
    auto view = m_contentViewController->view();
    auto size = contentSize();
    if (!size.isEmpty()) view->setFrameSize(size);
    // The window is made on the first show and reused later, so its size and content are set again
    // each time.
    if (!m_window) m_window = foundation::make<Window>(view->frame(), windowStyle::borderless);
    m_window->setContentSize(view->frame().size);
    m_window->setContentView(view);
    // Escape in the content closes the popover: its commands end their way here.
    m_window->setNextResponder(selfRef<Responder>());
    m_shown = true;
    shown().push_back(selfRef<Popover>());
    m_contentViewController->noteAppear();
    if (auto* server = WindowServer::current()) server->popoverDidShow(*this);
    if (auto d = popoverDelegate()) d->popoverDidShow(*this);
    center.post(didShowNotification, selfRef());
}

void Popover::registerActions(foundation::ActionTable& table) {
    table.add("cancelOperation:", &Popover::performClose, foundation::ActionTable::Validation::alwaysOff);
}

void Popover::performClose(const Ref<foundation::Object>&) {
    if (auto d = popoverDelegate(); d && !d->popoverShouldClose(*this)) return;
    close();
}

void Popover::close() {
    if (!m_shown) return;
    // Erasing the list entry below may drop the last outside reference, so this one keeps the
    // object alive for the final delegate call and notification.
    auto self = selfRef<Popover>();
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (auto d = popoverDelegate()) d->popoverWillClose(*this);
    center.post(willCloseNotification, selfRef());
    // Cleared before the server, controller and delegate hear of it, so a call to close from any
    // of them returns at once.
    m_shown = false;
    if (auto* server = WindowServer::current()) server->popoverDidClose(*this);
    if (m_contentViewController) m_contentViewController->noteDisappear();
    std::erase(shown(), self);
    if (auto d = popoverDelegate()) d->popoverDidClose(*this);
    center.post(didCloseNotification, selfRef());
}

} // namespace appkit
