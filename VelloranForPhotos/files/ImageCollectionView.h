#pragma once

#include <appkit/CollectionView.h>

#include <foundation/Notification.h>

namespace velloran {

// The base of the thumbnail grids. Hits and rubber bands count by the picture an item shows, not by
// its cell: a click on a cell's margin hits nothing, and a band keeps only the items whose picture it
// touches.
class ImageCollectionView : public appkit::CollectionView {
    VL_OBJECT(ImageCollectionView, appkit::CollectionView)
public:
    // Posted with the view as object when it becomes or stops being its window's first responder, so
    // that items can follow the focus.
    static inline const foundation::NotificationName isFirstResponderDidChangeNotification{
        "ImageCollectionViewIsFirstResponderDidChangeNotification"};

    graphics::Point dragSelectionStartPoint() const { return m_dragSelectionStartPoint; }
    graphics::Point dragSelectionEndPoint() const { return m_dragSelectionEndPoint; }

    void mouseDown(const appkit::Event& event) override;
    void mouseUp(const appkit::Event& event) override;
    bool indexPathForItemAt(graphics::Point point, appkit::IndexPath& result) const override;
    // Keeps of the selection only the items whose picture the last drag's rectangle touches; a drag
    // of at most half a point was a click and changes nothing.
    void updateDragSelection();

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const { return m_isFirstResponder; }

protected:
    ImageCollectionView() = default;
    explicit ImageCollectionView(const graphics::Rect& frame) : appkit::CollectionView(frame) {}

private:
    void postFirstResponderChange();

    graphics::Point m_dragSelectionStartPoint;
    graphics::Point m_dragSelectionEndPoint;
    bool m_isFirstResponder{false};
};

} // namespace velloran
