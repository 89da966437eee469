/*
 * Takes the space key out of the base class's key handling.
 */
#include <VelloranForPhotos/files/FileCollectionView.h>

#include <appkit/Event.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

namespace velloran {

void FileCollectionView::keyDown(const appkit::Event& event) {
    if (event.keyCode != appkit::keycode::space) {
        ImageCollectionView::keyDown(event);
        return;
    }
    // Without a window or a window controller the press has no effect.
    if (auto owner = window())
        if (auto controller = owner->windowController()) controller->perform("quickLook:", selfRef());
}

} // namespace velloran
