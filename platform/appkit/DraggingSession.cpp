/*
 * Carries one drag from begin() to a drop or a cancel, telling the destination under it and
 * finally the source what happens. Each move leaves the old destination if the view changed, then
 * asks the new one for an operation, which m_proposed keeps for drop(). The destination is held
 * weakly, so a view that dies during the drag simply hears no more. Once end() has set m_ended,
 * further moves, drops and cancels do nothing.
 */
#include <appkit/DraggingSession.h>

#include <appkit/Pasteboard.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

#include <algorithm>

namespace appkit {

namespace {

// Counts up from 1 without a lock; begin() asserts the main thread before it makes an info.
int nextSequenceNumber() {
    static int counter = 0;
    return ++counter;
}

// DraggingInfo's constructor is protected; sessions are what make infos.
class SessionDraggingInfo : public DraggingInfo {
    VL_OBJECT(SessionDraggingInfo, DraggingInfo)
protected:
    SessionDraggingInfo(Ref<Pasteboard> pasteboard, const Ref<foundation::Object>& source,
                        DragOperationMask mask)
        : DraggingInfo(std::move(pasteboard), source, mask, nextSequenceNumber()) {}
};

} // namespace

Ref<DraggingSession> DraggingSession::begin(const Ref<foundation::Object>& source,
                                            const Ref<Pasteboard>& pasteboard, DragOperationMask sourceMask) {
    foundation::assertMainThread("DraggingSession::begin");
    if (!pasteboard) foundation::fatal("DraggingSession::begin needs a pasteboard");
    return foundation::make<DraggingSession>(
        foundation::make<SessionDraggingInfo>(pasteboard, source, sourceMask));
}

DraggingDestination* DraggingSession::destinationOf(const Ref<View>& view) {
    return dynamic_cast<DraggingDestination*>(view.get());
}

bool DraggingSession::accepts(const View& view) const {
    const auto& registered = view.registeredDraggedTypes();
    auto present = m_info->draggingPasteboard()->types();
    // One shared type is enough, and a view that registered none takes no drag.
    return std::any_of(registered.begin(), registered.end(), [&](const std::string& type) {
        return std::find(present.begin(), present.end(), type) != present.end();
    });
}

DragOperation DraggingSession::moveOver(const Ref<View>& destination, graphics::Point locationInWindow) {
    if (m_ended) return DragOperation::none;
    m_info->setDraggingLocation(locationInWindow);
    auto current = m_destination.lock();
    // The old view hears its exit before the new one hears an entry: going from A to B calls
    // draggingExited and draggingEnded on A, then draggingEntered on B.
    if (current != destination) leaveDestination();
    auto* target = destinationOf(destination);
    if (!destination || !target || !accepts(*destination)) {
        m_proposed = DragOperation::none;
        return m_proposed;
    }
    m_info->setDraggingDestinationWindow(destination->window());
    if (current == destination) {
        m_proposed = target->draggingUpdated(*m_info);
    } else {
        m_destination = destination;
        m_proposed = target->draggingEntered(*m_info);
    }
    return m_proposed;
}

Ref<View> DraggingSession::destinationAt(Window& window, graphics::Point locationInWindow,
                                         const std::vector<PasteboardType>& types) {
    if (window.attachedSheet()) return nullptr;
    // Climbs from the view that was hit through its superviews, passing over those that take no
    // drops or registered other types, so the nearest match wins.
    for (auto view = window.viewAt(locationInWindow); view; view = view->superview()) {
        if (!destinationOf(view)) continue;
        const auto& registered = view->registeredDraggedTypes();
        for (const auto& type : types)
            if (std::find(registered.begin(), registered.end(), type) != registered.end()) return view;
    }
    return nullptr;
}

DragOperation DraggingSession::moveOver(Window& window, graphics::Point locationInWindow) {
    return moveOver(destinationAt(window, locationInWindow, m_info->draggingPasteboard()->types()),
                    locationInWindow);
}

bool DraggingSession::drop() {
    if (m_ended) return false;
    auto destination = m_destination.lock();
    auto* target = destinationOf(destination);
    // A view that answered none is treated as left: it gets an exit and no
    // prepareForDragOperation.
    if (!destination || !target || m_proposed == DragOperation::none) {
        leaveDestination();
        end(DragOperation::none);
        return false;
    }
    // A refused prepare skips the perform; draggingEnded follows in either case.
    bool accepted = target->prepareForDragOperation(*m_info) && target->performDragOperation(*m_info);
    if (accepted) target->concludeDragOperation(*m_info);
    target->draggingEnded(*m_info);
    m_destination.reset();
    end(accepted ? m_proposed : DragOperation::none);
    return accepted;
}

void DraggingSession::cancel() {
    if (m_ended) return;
    leaveDestination();
    end(DragOperation::none);
}

void DraggingSession::leaveDestination() {
    auto destination = m_destination.lock();
    // Cleared before the callbacks, so a cancel() made from one of them finds no destination to
    // leave a second time.
    m_destination.reset();
    if (auto* target = destinationOf(destination)) {
        target->draggingExited(*m_info);
        target->draggingEnded(*m_info);
    }
}

void DraggingSession::end(DragOperation operation) {
    // Set before the source is told, so a drop() or cancel() made from its draggingEnded returns
    // at once.
    m_ended = true;
    m_endOperation = operation;
    if (auto* source = dynamic_cast<DraggingSource*>(m_info->draggingSource().get()))
        source->draggingEnded(*m_info, operation);
}

} // namespace appkit
