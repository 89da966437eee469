/*
 * Base behaviour shared by the preset wizard's pages. Loading the view runs the page's hooks in a
 * fixed order, and destruction undoes the observing part. The step lookups turn a page's own step
 * into its neighbours by way of the step table, so a page only has to say where it stands.
 */
#include <VelloranForPhotos/edit_actions/PresetEditStepViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>

#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

namespace velloran {

std::string PresetEditStepViewController::defaultNibName() const {
    foundation::fatal("defaultNibName has not been implemented");
}

void PresetEditStepViewController::setup(
    const foundation::Ref<PresetEditEditionInterfaceController>& presetEditEditionindowController) {
    setPresetWindowController(presetEditEditionindowController);
}

void PresetEditStepViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    setValuesInterfaceController(valuesInterfaceController);
}

void PresetEditStepViewController::viewDidLoad() {
    // The controls are set up before observing starts, so a notice that arrives early finds them
    // ready; the reload comes last and shows the current values.
    appkit::ViewController::viewDidLoad();
    setupComponents();
    startObservations();
    reloadComponents();
}

void PresetEditStepViewController::deinit() {
    stopObservations();
    appkit::ViewController::deinit();
}

namespace {

// An empty step equals no row, so a page without a step gets null, and both lookups below then
// answer none.
const PresetEditionStepLinks* linksOf(std::optional<PresetEditionStep> step) {
    for (const auto& links : presetEditionSteps)
        if (links.step == step) return &links;
    return nullptr;
}

} // namespace

std::optional<PresetEditionStep> PresetEditStepViewController::previousStepInGraph() const {
    const auto* links = linksOf(currentPresetEditionStep());
    return links ? links->previous : std::nullopt;
}

std::optional<PresetEditionStep> PresetEditStepViewController::nextStepInGraph() const {
    const auto* links = linksOf(currentPresetEditionStep());
    return links ? links->next : std::nullopt;
}

void PresetEditStepViewController::focus(const foundation::Ref<appkit::View>& view) const {
    // Asking for the focus before the view is loaded, or with no view, does nothing.
    if (!isViewLoaded() || !view) return;
    if (auto window = const_cast<PresetEditStepViewController*>(this)->view()->window())
        window->makeFirstResponder(view);
}

} // namespace velloran
