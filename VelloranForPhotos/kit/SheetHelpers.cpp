/*
 * Shows a window or view controller as a sheet by bringing four overloads down to one template.
 * The template loads the controller, finds the host's window, finds or makes the sheet's window
 * and passes both to present. The handler given there holds the controller and the completion
 * until the sheet ends, then queues the completion on the main queue.
 */
#include <VelloranForPhotos/kit/SheetHelpers.h>

#include <quillet/ui/WindowHelpers.h>

#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/Dispatch.h>

#include <type_traits>

namespace velloran {

namespace {

// The sheet's controller rides in the handler so that it lives as long as the sheet shows.
void present(appkit::Window& host, const foundation::Ref<appkit::Window>& sheet,
             foundation::Ref<foundation::Object> controller, SheetCompletion completion) {
    // The handler is mutable because it empties its own captures when the sheet ends, so its hold
    // on the controller goes then, however long the handler itself is kept.
    host.beginSheet(sheet, [controller = std::move(controller),
                            completion = std::move(completion)](appkit::ModalResponse response) mutable {
        // Moved out before the controller is released, so the completion no longer depends on the
        // handler's captures.
        auto queued = std::move(completion);
        controller.reset();
        // An empty completion is allowed; calling an empty std::function would throw.
        if (!queued) return;
        foundation::DispatchQueue::main()->async(
            [queued = std::move(queued), response] { queued(response); });
    });
}

foundation::Ref<appkit::Window> hostWindow(appkit::WindowController& host) {
    return host.window();
}

foundation::Ref<appkit::Window> hostWindow(appkit::ViewController& host) {
    // Asking for the view of an unloaded controller would load it; a view that is not loaded is in no window.
    if (!host.isViewLoaded()) return nullptr;
    return host.view()->window();
}

// A window controller brings its own window; a view controller is given one.
template <class Controller>
foundation::Ref<appkit::Window> sheetWindow(const foundation::Ref<Controller>& controller) {
    // Chosen at compile time from the static type of the reference, not from the object it points
    // to.
    if constexpr (std::is_base_of_v<appkit::WindowController, Controller>)
        return controller->window();
    else
        return appkit::Window::withContentViewController(controller);
}

template <class Host, class Controller>
void beginSheetOn(Host& host, const foundation::Ref<Controller>& controller, SheetCompletion completion) {
    if (!controller) return;
    // Loading comes before the host is checked, so a controller can end up loaded even though no
    // sheet is shown.
    quillet::forceLoadIfNeeded(*controller);
    auto hostWin = hostWindow(host);
    if (!hostWin) return;
    auto sheet = sheetWindow(controller);
    if (!sheet) return;
    present(*hostWin, sheet, controller, std::move(completion));
}

} // namespace

void beginSheet(appkit::WindowController& host,
                const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion) {
    beginSheetOn(host, windowController, std::move(completion));
}

void beginSheet(appkit::WindowController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion) {
    beginSheetOn(host, viewController, std::move(completion));
}

void beginSheet(appkit::ViewController& host,
                const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion) {
    beginSheetOn(host, windowController, std::move(completion));
}

void beginSheet(appkit::ViewController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion) {
    beginSheetOn(host, viewController, std::move(completion));
}

} // namespace velloran
