#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TextField.h>

#include <optional>
#include <string>

namespace velloran {

// The editor of shutter speeds: a field with the exposure time in seconds (through the number formatter
// of the interface file) and four pop-ups of common fractions, 1 / 1 to 1 / 10000, that put 1/N into
// the field. It does not read whether the tags can be edited (the edit-value step refuses such a set).
class SpeedEditionViewController : public GenericEditionViewController, public appkit::TextFieldDelegate {
    VL_OBJECT(SpeedEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::TextField>& speedValueField() const {
        return m_speedValueField.ifConnected();
    }
    const foundation::Ref<appkit::PopUpButton>& speed10PopUpButton() const {
        return m_speed10PopUpButton.ifConnected();
    }
    const foundation::Ref<appkit::PopUpButton>& speed100PopUpButton() const {
        return m_speed100PopUpButton.ifConnected();
    }
    const foundation::Ref<appkit::PopUpButton>& speed1000PopUpButton() const {
        return m_speed1000PopUpButton.ifConnected();
    }
    const foundation::Ref<appkit::PopUpButton>& speed10000PopUpButton() const {
        return m_speed10000PopUpButton.ifConnected();
    }
    const foundation::Ref<appkit::StackView>& speedLayoutStackView() const {
        return m_speedLayoutStackView.ifConnected();
    }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;

    std::optional<double> doubleValueFromString(const std::string& value) const;
    std::optional<std::string> stringFromDoubleValue(std::optional<double> value) const;

    // Every pop-up item's action: 1 over the item's tag into the field.
    void changeValue(const foundation::Ref<foundation::Object>& sender);
    void changeNumber(const foundation::Ref<foundation::Object>& sender);
    void controlTextDidChange(appkit::TextField& field) override;
    void controlTextDidEndEditing(appkit::TextField& field, appkit::TextMovement movement) override {}

protected:
    explicit SpeedEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    void showValue(const std::string& value);

    appkit::Outlet<appkit::TextField> m_speedValueField;
    appkit::Outlet<appkit::PopUpButton> m_speed10PopUpButton;
    appkit::Outlet<appkit::PopUpButton> m_speed100PopUpButton;
    appkit::Outlet<appkit::PopUpButton> m_speed1000PopUpButton;
    appkit::Outlet<appkit::PopUpButton> m_speed10000PopUpButton;
    appkit::Outlet<appkit::StackView> m_speedLayoutStackView;
    const tagwright::TagItem* m_tagItem{nullptr};
};

} // namespace velloran
