/*
 * Shows the name of the edited group or preset in a text field and writes the typed text back to
 * the same object, doing nothing in either direction until the window is loaded.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>

#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>

#include <quillet/StringHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/TextField.h>

namespace velloran {

void PresetEditNameWindowController::registerOutlets(appkit::OutletTable& table) {
    table.add("valueTextField", &PresetEditNameWindowController::m_valueTextField);
}

void PresetEditNameWindowController::reloadPropertyValue() {
    if (!isWindowLoaded()) return;
    std::string name;
    if (auto group = this->group())
        name = group->name();
    else if (auto preset = this->preset())
        name = preset->name();
    // With no item, or one that is neither a group nor a preset, the name is still empty here, so
    // the field is cleared.
    m_valueTextField.get()->setStringValue(name);
}

void PresetEditNameWindowController::savePropertyValue() {
    if (!isWindowLoaded()) return;
    auto name = quillet::nonBlank(m_valueTextField.get()->stringValue()).value_or(std::string());
    if (auto group = this->group())
        group->setName(std::move(name));
    else if (auto preset = this->preset())
        preset->setName(std::move(name));
}

} // namespace velloran
