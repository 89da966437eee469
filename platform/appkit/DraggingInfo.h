#pragma once

#include <appkit/Forward.h>
#include <appkit/PasteboardItem.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace appkit {

class Pasteboard;

// Drag operations with the platform's raw values; a source offers a mask of them, a destination
// answers one.
enum class DragOperation : unsigned {
    none = 0,
    copy = 1,
    link = 2,
    generic = 4,
    private_ = 8,
    move = 16,
    delete_ = 32,
};

using DragOperationMask = unsigned;
inline constexpr DragOperationMask dragOperationEvery = ~0u;
inline constexpr DragOperationMask maskOf(DragOperation operation) {
    return static_cast<unsigned>(operation);
}
inline constexpr DragOperationMask operator|(DragOperation a, DragOperation b) {
    return maskOf(a) | maskOf(b);
}
inline constexpr bool allows(DragOperationMask mask, DragOperation operation) {
    return operation != DragOperation::none && (mask & maskOf(operation)) == maskOf(operation);
}

// What a destination learns about a drag in progress: the pasteboard it carries, where it is, what the
// source allows, and whether the source's rows still mean what they meant when the drag began.
class DraggingInfo : public foundation::Object {
    VL_OBJECT(DraggingInfo, foundation::Object)
public:
    const Ref<Pasteboard>& draggingPasteboard() const { return m_pasteboard; }
    // The object the drag came from (a table, a view); null once it is gone or for a drag from outside.
    Ref<foundation::Object> draggingSource() const { return m_source.lock(); }
    DragOperationMask draggingSourceOperationMask() const { return m_sourceMask; }
    // In the destination window's coordinates.
    graphics::Point draggingLocation() const { return m_location; }
    void setDraggingLocation(graphics::Point location) { m_location = location; }
    Ref<Window> draggingDestinationWindow() const { return m_destinationWindow.lock(); }
    void setDraggingDestinationWindow(const Ref<Window>& window) { m_destinationWindow = window; }
    int draggingSequenceNumber() const { return m_sequenceNumber; }

    // True when the source said how to tell that its content changed and it has changed since the drag
    // began (or the source is gone): row indexes in the payload then name other rows, or none.
    bool isSourceStale() const;

    // The source calls this when it starts the drag, with a check that answers whether its content still
    // matches; without one a drag is never stale.
    void setSourceValidity(std::function<bool()> stillValid) { m_stillValid = std::move(stillValid); }

protected:
    DraggingInfo(Ref<Pasteboard> pasteboard, const Ref<foundation::Object>& source, DragOperationMask mask,
                 int sequenceNumber);

private:
    Ref<Pasteboard> m_pasteboard;
    Weak<foundation::Object> m_source;
    bool m_hadSource{false};
    DragOperationMask m_sourceMask{0};
    graphics::Point m_location;
    Weak<Window> m_destinationWindow;
    int m_sequenceNumber{0};
    std::function<bool()> m_stillValid;
};

// A view that takes drops. The defaults refuse everything; only drags whose pasteboard holds one of the
// view's registered types reach these calls.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual DragOperation draggingEntered(DraggingInfo& info) { return DragOperation::none; }
    virtual DragOperation draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }
    virtual void draggingExited(DraggingInfo& info) {}
    virtual bool prepareForDragOperation(DraggingInfo& info) { return true; }
    virtual bool performDragOperation(DraggingInfo& info) { return false; }
    virtual void concludeDragOperation(DraggingInfo& info) {}
    virtual void draggingEnded(DraggingInfo& info) {}
};

// The source side of a drag: which operations it allows and how the drag ended.
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    virtual DragOperationMask sourceOperationMask(bool withinApplication) const {
        return withinApplication ? dragOperationEvery : maskOf(DragOperation::copy);
    }
    virtual void draggingEnded(DraggingInfo& info, DragOperation operation) {}
};

} // namespace appkit
