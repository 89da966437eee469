#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <functional>

// The one way the system's window and view controllers show another controller as a sheet. The host
// is the receiver's window (a view controller's: its view's window); the sheet is the given window
// controller's window, loaded first when need be, or a new window around the given view controller.
// When either window is missing nothing is shown and the completion never runs.
//
// The completion receives the response the sheet was ended with, always later, on the main queue:
// never inside the end-of-sheet call, so that the sheet's own ending work has returned first. The
// given controller is kept alive until the sheet ends; a caller that needs it afterwards keeps it.
namespace velloran {

using SheetCompletion = std::function<void(appkit::ModalResponse)>;

void beginSheet(appkit::WindowController& host,
                const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion);
void beginSheet(appkit::WindowController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion);
void beginSheet(appkit::ViewController& host,
                const foundation::Ref<appkit::WindowController>& windowController,
                SheetCompletion completion);
void beginSheet(appkit::ViewController& host, const foundation::Ref<appkit::ViewController>& viewController,
                SheetCompletion completion);

} // namespace velloran
