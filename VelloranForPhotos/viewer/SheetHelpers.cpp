/*
 * Shows a window controller or view controller as a sheet on a host's window. The overloads load
 * the controller, find both windows and meet in present, which returns the response through the
 * completion. If the controller or a window is missing they return without calling the completion,
 * so callers must not count on it.
 */
#include <VelloranForPhotos/viewer/SheetHelpers.h>

#include <quillet/ui/WindowHelpers.h>

#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/Dispatch.h>

namespace velloran {

namespace {

// The sheet's controller rides in the handler so that it lives as long as the sheet shows.
void present(appkit::Window& host, const foundation::Ref<appkit::Window>& sheet,
             foundation::Ref<foundation::Object> controller, SheetCompletion completion) {
    host.beginSheet(sheet, [controller = std::move(controller),
                            completion = std::move(completion)](appkit::ModalResponse response) mutable {
        // Moved out first, then the handler drops its hold on the controller. A completion that
        // needs the controller must capture it itself.
        auto queued = std::move(completion);
        controller.reset();
        if (!queued)
            return;
        // Queued, not called directly, so the completion runs after this handler has returned and
        // can open another sheet or alert.
        foundation::DispatchQueue::main()->async([queued = std::move(queued), response] { queued(response); });
    });
}

foundation::Ref<appkit::Window> hostWindow(appkit::ViewController& host) {
    // Asking for the view of an unloaded controller would load it; a view that is not loaded is in no window.
    if (!host.isViewLoaded())
        return nullptr;
    return host.view()->window();
}

} // namespace

void beginSheet(appkit::WindowController& host, const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion) {
    if (!windowController)
        return;
    // Loaded before its window is asked for below.
    quillet::forceLoadIfNeeded(*windowController);
    auto hostWin = host.window();
    if (!hostWin)
        return;
    auto sheet = windowController->window();
    if (!sheet)
        return;
    present(*hostWin, sheet, windowController, std::move(completion));
}

void beginSheet(appkit::WindowController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion) {
    if (!viewController)
        return;
    quillet::forceLoadIfNeeded(*viewController);
    // A view controller has no window of its own, so a new one is made around it.
    auto sheet = appkit::Window::withContentViewController(viewController);
    auto hostWin = host.window();
    if (!hostWin)
        return;
    present(*hostWin, sheet, viewController, std::move(completion));
}

void beginSheet(appkit::ViewController& host, const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion) {
    if (!windowController)
        return;
    quillet::forceLoadIfNeeded(*windowController);
    // Goes through the helper, so a host whose view is not loaded shows no sheet and is not made
    // to load.
    auto hostWin = hostWindow(host);
    if (!hostWin)
        return;
    auto sheet = windowController->window();
    if (!sheet)
        return;
    present(*hostWin, sheet, windowController, std::move(completion));
}

void beginSheet(appkit::ViewController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion) {
    if (!viewController)
        return;
    quillet::forceLoadIfNeeded(*viewController);
    auto hostWin = hostWindow(host);
    if (!hostWin)
        return;
    auto sheet = appkit::Window::withContentViewController(viewController);
    present(*hostWin, sheet, viewController, std::move(completion));
}

} // namespace velloran
