#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetEditPropertyWindowController.h>

#include <appkit/Forward.h>

namespace velloran {

// The sheet that renames a preset group or preset. A blank name is stored empty, so that the lists show
// the untitled name for it.
class PresetEditNameWindowController : public PresetEditPropertyWindowController {
    VL_OBJECT(PresetEditNameWindowController, PresetEditPropertyWindowController)
public:
    static constexpr const char* defaultNibName = "PresetEditNameWindow";
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::TextField>& valueTextField() const {
        return m_valueTextField.ifConnected();
    }

    void reloadPropertyValue() override;
    void savePropertyValue() override;

protected:
    PresetEditNameWindowController() : PresetEditPropertyWindowController(defaultNibName) {}

private:
    appkit::Outlet<appkit::TextField> m_valueTextField;
};

} // namespace velloran
