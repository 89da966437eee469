/*
 * Narrows hit testing and rubber-band selection from cells to the pictures in them, and announces
 * focus changes. A press and its release record two corners in view coordinates; the release then
 * cuts the selection down to the items whose picture meets the rectangle between them. Items test
 * in window coordinates, so points and rectangles are converted before they are handed over.
 */
#include <VelloranForPhotos/files/ImageCollectionView.h>

#include <VelloranForPhotos/files/ImageCollectionViewItem.h>

#include <appkit/Event.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>

namespace velloran {

void ImageCollectionView::mouseDown(const appkit::Event& event) {
    m_dragSelectionStartPoint = convertPointFrom(event.locationInWindow, nullptr);
    appkit::CollectionView::mouseDown(event);
}

void ImageCollectionView::mouseUp(const appkit::Event& event) {
    m_dragSelectionEndPoint = convertPointFrom(event.locationInWindow, nullptr);
    appkit::CollectionView::mouseUp(event);
    // Runs after the base class has handled the release, because it filters the selection found at
    // that moment.
    updateDragSelection();
}

bool ImageCollectionView::indexPathForItemAt(graphics::Point point, appkit::IndexPath& result) const {
    const auto inWindow = convertPointTo(point, nullptr);
    appkit::IndexPath path;
    // The base class finds the cell first. The caller's result is written only on a full hit and
    // stays untouched on a miss.
    if (!appkit::CollectionView::indexPathForItemAt(point, path)) return false;
    // Only made items are asked; itemAt() tiles first, which changes nothing the caller can see.
    auto item = foundation::dynamicCast<ImageCollectionViewItem>(
        const_cast<ImageCollectionView*>(this)->itemAt(path));
    if (!item || !item->containsWindowPoint(inWindow)) return false;
    result = path;
    return true;
}

void ImageCollectionView::updateDragSelection() {
    // A press at (10, 10) released at (10.2, 10.2) moved about 0.28 and leaves the selection
    // alone.
    if (m_dragSelectionEndPoint.distance(m_dragSelectionStartPoint) <= 0.5) return;
    const auto band =
        convertRectTo(graphics::Rect::spanning(m_dragSelectionStartPoint, m_dragSelectionEndPoint), nullptr);
    std::set<appkit::IndexPath> kept;
    for (const auto& path : selectionIndexPaths()) {
        auto item = foundation::dynamicCast<ImageCollectionViewItem>(itemAt(path));
        if (item && item->intersectsWindowRect(band)) kept.insert(path);
    }
    setSelectionIndexPaths(kept);
}

bool ImageCollectionView::becomeFirstResponder() {
    if (!appkit::CollectionView::becomeFirstResponder()) return false;
    // The window records its new first responder only after this answers, so the view keeps its own.
    m_isFirstResponder = true;
    // Posted after the flag has changed, since items read isFirstResponder() while they handle it.
    postFirstResponderChange();
    return true;
}

bool ImageCollectionView::resignFirstResponder() {
    if (!appkit::CollectionView::resignFirstResponder()) return false;
    m_isFirstResponder = false;
    postFirstResponderChange();
    return true;
}

void ImageCollectionView::postFirstResponderChange() {
    foundation::NotificationCenter::defaultCenter().post(isFirstResponderDidChangeNotification, selfRef());
}

} // namespace velloran
