#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/values/TypedValue.h>

#include <appkit/Outlet.h>
#include <appkit/TextField.h>

namespace velloran {

class IncrementStepper;

// The editor of number tags: a field that shows and takes the number through the tag's number
// formatter (whole numbers or decimals, within the type's bounds), and an increment stepper beside it
// that the interface file connects to the field.
class NumberEditionViewController : public GenericEditionViewController, public appkit::TextFieldDelegate {
    VL_OBJECT(NumberEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::TextField>& valueTextField() const {
        return m_valueTextField.ifConnected();
    }
    const foundation::Ref<IncrementStepper>& valueStepper() const { return m_valueStepper.ifConnected(); }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }

    void resetComponents() override;
    void focusComponents() override;

    // The converter's value of a stored string; none without a tag or for a string that is no number.
    std::optional<ledgerine::TypedValue> objectValueFromString(const std::string& value) const;
    // The string to store for the field's value; none without a tag.
    std::optional<std::string> stringFromObjectValue(const std::optional<ledgerine::TypedValue>& value) const;

    // The field's action, which the stepper fires too: the user changed the number.
    void changeNumber(const foundation::Ref<foundation::Object>& sender);
    void controlTextDidChange(appkit::TextField& field) override;

protected:
    explicit NumberEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    void showValue(const std::string& value);

    appkit::Outlet<appkit::TextField> m_valueTextField;
    appkit::Outlet<IncrementStepper> m_valueStepper;
    const tagwright::TagItem* m_tagItem{nullptr};
};

} // namespace velloran
