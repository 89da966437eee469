/*
 * Supplies the fixed rows a group or a preset starts with, and turns a row into the window
 * controller that edits it. Callers can ask for either kind of sheet on any row: a row that does
 * not fit the question answers null.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditableProperty.h>

#include <VelloranForPhotos/edit_actions/presets/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>

namespace velloran {

const std::vector<PresetEditableProperty>& PresetEditableProperty::allGroupProperties() {
    // Built once, on the first call. The bare enum values convert through the non-explicit
    // constructor, and their order is the order of the table rows.
    static const std::vector<PresetEditableProperty> properties{groupHeader, groupName, groupDescription};
    return properties;
}

const std::vector<PresetEditableProperty>& PresetEditableProperty::allPresetProperties() {
    // Three rows: the editions pane puts its entries header at row 3 and the first entry at row 4,
    // so a row added here moves both.
    static const std::vector<PresetEditableProperty> properties{presetHeader, presetName, presetDescription};
    return properties;
}

foundation::Ref<appkit::WindowController> PresetEditableProperty::makeEditPropertyWindowController() const {
    switch (m_case) {
    case groupName:
    case presetName:
        return foundation::make<PresetEditNameWindowController>();
    case groupDescription:
    case presetDescription:
        return foundation::make<PresetEditDescriptionWindowController>();
    default:
        return nullptr;
    }
}

foundation::Ref<PresetEditEditionWindowController>
PresetEditableProperty::makeEditEditionWindowController() const {
    if (m_case != editionEntry) return nullptr;
    return foundation::make<PresetEditEditionWindowController>();
}

} // namespace velloran
