/*
 * Turns a file drag into questions to the owner's two callbacks: entering the view picks the copy
 * or the refusing operation, and the drop runs the import and passes its answer on.
 */
#include <VelloranForPhotos/editors/DropFilesView.h>

#include <appkit/Pasteboard.h>

namespace velloran {

void DropFilesView::didInit() {
    appkit::View::didInit();
    registerForDraggedTypes({appkit::PasteboardTypes::fileURL});
}

appkit::DragOperation DropFilesView::draggingEntered(appkit::DraggingInfo& info) {
    auto urls = info.draggingPasteboard()->fileURLs();
    // An empty handler, which would throw if called, counts as a refusal.
    return m_canImportHandler && m_canImportHandler(urls) ? appkit::DragOperation::copy
                                                          : appkit::DragOperation::none;
}

bool DropFilesView::performDragOperation(appkit::DraggingInfo& info) {
    auto urls = info.draggingPasteboard()->fileURLs();
    return m_importHandler && m_importHandler(urls);
}

} // namespace velloran
