/*
 * Holds the shared life cycle of a step page: setup remembers the sheet, loading the view prepares
 * the controls, starts observing and then fills them in, and destruction stops observing. Pages
 * supply the details by overriding the empty hooks.
 */
#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>

#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

namespace velloran {

std::string EditionEditStepViewController::defaultNibName() const {
    foundation::fatal("defaultNibName has not been implemented");
}

void EditionEditStepViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    setValuesInterfaceController(valuesInterfaceController);
}

void EditionEditStepViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    // Controls are prepared before anything is observed, and reloaded last, once the observations
    // are in place.
    setupComponents();
    startObservations();
    reloadComponents();
}

void EditionEditStepViewController::deinit() {
    // Observations end while the object is still whole, before the base class takes itself down.
    stopObservations();
    appkit::ViewController::deinit();
}

void EditionEditStepViewController::focus(const foundation::Ref<appkit::Responder>& responder) {
    // The request is dropped silently when there is no loaded view, no responder or no window.
    if (!isViewLoaded() || !responder) return;
    if (auto window = view()->window()) window->makeFirstResponder(responder);
}

} // namespace velloran
