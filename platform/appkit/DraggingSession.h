#pragma once

#include <appkit/DraggingInfo.h>
#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

#include <vector>

namespace appkit {

class Pasteboard;

// One drag from a source, carried on the drag pasteboard, moved over destination views and dropped or
// cancelled. Destinations are views that derive from DraggingDestination; a destination hears of a
// drag only while its pasteboard holds one of the types the view registered. The source (when it
// derives from DraggingSource) hears how the drag ended.
class DraggingSession : public foundation::Object {
    VL_OBJECT(DraggingSession, foundation::Object)
public:
    // The pasteboard must already hold what the source writes.
    static Ref<DraggingSession> begin(const Ref<foundation::Object>& source,
                                      const Ref<Pasteboard>& pasteboard, DragOperationMask sourceMask);

    const Ref<DraggingInfo>& info() const { return m_info; }
    const Ref<Pasteboard>& draggingPasteboard() const { return m_info->draggingPasteboard(); }
    int draggingSequenceNumber() const { return m_info->draggingSequenceNumber(); }

    // Moves the drag to a point of the view's window over the view; the operation the view would do
    // there (none when it takes no drop of this kind).
    DragOperation moveOver(const Ref<View>& destination, graphics::Point locationInWindow);
    // Moves the drag to a point of the window, over the view there that takes it (destinationAt), as the
    // pointer carries it; leaving the last destination when none does.
    DragOperation moveOver(Window& window, graphics::Point locationInWindow);
    // The view under a point of the window that would hear of a drag of one of the types: the innermost
    // destination there that registered one of them. None over a window that shows a sheet, which
    // takes no drop until the sheet ends.
    static Ref<View> destinationAt(Window& window, graphics::Point locationInWindow,
                                   const std::vector<PasteboardType>& types);
    // Drops where the drag is: true when the destination took it. The session ends either way.
    bool drop();
    void cancel();

    bool isEnded() const { return m_ended; }
    // What the drop did; none for a refused or cancelled drag.
    DragOperation endOperation() const { return m_endOperation; }

protected:
    explicit DraggingSession(Ref<DraggingInfo> info) : m_info(std::move(info)) {}

private:
    static DraggingDestination* destinationOf(const Ref<View>& view);
    bool accepts(const View& view) const;
    void leaveDestination();
    void end(DragOperation operation);

    Ref<DraggingInfo> m_info;
    Weak<View> m_destination;
    DragOperation m_proposed{DragOperation::none};
    bool m_ended{false};
    DragOperation m_endOperation{DragOperation::none};
};

} // namespace appkit
