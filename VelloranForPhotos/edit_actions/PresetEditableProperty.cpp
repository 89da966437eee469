/*
 * Lists the editable properties of preset groups and presets, and makes the sheet that edits a
 * given one. Names share one sheet class and descriptions another, whether they belong to a group
 * or a preset.
 */
#include <VelloranForPhotos/edit_actions/PresetEditableProperty.h>

#include <VelloranForPhotos/edit_actions/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/PresetEditNameWindowController.h>

namespace velloran {

const std::vector<PresetEditableProperty>& PresetEditableProperty::allGroupProperties() {
    // Built on the first call and kept, so the returned reference stays valid; the header comes
    // before the properties it heads.
    static const std::vector<PresetEditableProperty> properties{groupHeader, groupName, groupDescription};
    return properties;
}

const std::vector<PresetEditableProperty>& PresetEditableProperty::allPresetProperties() {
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
    // Headers have nothing to edit and give null, which callers must check for.
    default:
        return nullptr;
    }
}

} // namespace velloran
