#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetEditPropertyWindowController.h>

#include <appkit/TextView.h>

#include <foundation/Forward.h>

namespace velloran {

class PlaceholderTextView;

// The sheet that edits the description of a preset group or preset, as typed. Typing is undone on the
// sheet's own undo stack, apart from the window behind it.
class PresetEditDescriptionWindowController : public PresetEditPropertyWindowController,
                                              public appkit::TextViewDelegate {
    VL_OBJECT(PresetEditDescriptionWindowController, PresetEditPropertyWindowController)
public:
    static constexpr const char* defaultNibName = "PresetEditDescriptionWindow";
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<PlaceholderTextView>& valueTextView() const {
        return m_valueTextView.ifConnected();
    }
    const foundation::Ref<foundation::UndoManager>& localEditionUndoManager() const {
        return m_localEditionUndoManager;
    }

    void setupComponents() override;
    void reloadPropertyValue() override;
    void savePropertyValue() override;

    foundation::Ref<foundation::UndoManager> undoManagerForTextView(appkit::TextView& textView) override;

protected:
    PresetEditDescriptionWindowController() : PresetEditPropertyWindowController(defaultNibName) {}
    void didInit() override;

private:
    appkit::Outlet<PlaceholderTextView> m_valueTextView;
    foundation::Ref<foundation::UndoManager> m_localEditionUndoManager;
};

} // namespace velloran
