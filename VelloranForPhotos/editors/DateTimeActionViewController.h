#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/DateValues.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

class VlDatePicker;

// The editor that states an edit of a date or time tag as a date edition rather than a date: select a
// whole date, update some components, or shift some components by an amount. The mode is the pop-up's
// item (0 select, 1 update, 2 shift); each mode keeps its own working edition, so switching back and
// forth keeps what the user set in each. The edited value is the description of the selected mode's
// edition, which the date edit parses again when it applies.
//
// In update and shift modes six check box and field pairs (day, month, year, hour, minute, second) say
// which components take part and by how much; entering a number in a field makes its component take
// part. Controls set by a reload never feed back: every action does nothing while isReloading.
class DateTimeActionViewController : public GenericEditionViewController {
    VL_OBJECT(DateTimeActionViewController, GenericEditionViewController)
public:
    enum class Mode { select = 0, update = 1, shift = 2 };
    // The components in their order, each one check box and field pair.
    enum class Component { day, month, year, hour, minute, second };

    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::PopUpButton>& editionPopUpButton() const {
        return m_editionPopUpButton.ifConnected();
    }
    const foundation::Ref<appkit::StackView>& componentsStackView() const {
        return m_componentsStackView.ifConnected();
    }
    const foundation::Ref<appkit::View>& selectDateContainerView() const {
        return m_selectDateContainerView.ifConnected();
    }
    const foundation::Ref<appkit::View>& modifyDateContainerView() const {
        return m_modifyDateContainerView.ifConnected();
    }
    const foundation::Ref<VlDatePicker>& selectDatePicker() const { return m_selectDatePicker.ifConnected(); }
    foundation::Ref<appkit::Button> componentButton(Component component) const;
    foundation::Ref<appkit::TextField> componentField(Component component) const;
    const std::vector<const tagwright::TagItem*>& tagItems() const { return m_tagItems; }
    bool isReloading() const { return m_isReloading; }
    const ledgerine::DateEdition& defaultSelectEdition() const { return m_defaultSelectEdition; }
    const ledgerine::DateEdition& defaultUpdateEdition() const { return m_defaultUpdateEdition; }
    const ledgerine::DateEdition& defaultShiftEdition() const { return m_defaultShiftEdition; }

    void setupComponents() override;
    void reloadComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;

    ledgerine::DateValues currentModifyDateValues() const;
    void reloadModifyComponents(const ledgerine::DateValues& values);
    std::optional<ledgerine::DateEdition> selectedEdition() const;
    void reloadModifyComponents();
    void saveComponentsToSelectedEdition();
    void showEdition(const ledgerine::DateEdition& edition);
    ledgerine::DateEdition edition(const std::optional<std::string>& stringValue) const;

    void changeToEditionType(const foundation::Ref<foundation::Object>& sender);
    void editModifyDate(const foundation::Ref<foundation::Object>& sender);
    void setSelectedDateNow(const foundation::Ref<foundation::Object>& sender);
    void changeDatePickerValue(const foundation::Ref<foundation::Object>& sender);
    void editModifyDayDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyMonthDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyYearDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyHourDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyMinuteDate(const foundation::Ref<foundation::Object>& sender);
    void editModifySecondDate(const foundation::Ref<foundation::Object>& sender);

protected:
    explicit DateTimeActionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    const appkit::Outlet<appkit::Button>& buttonOutlet(Component component) const;
    const appkit::Outlet<appkit::TextField>& fieldOutlet(Component component) const;
    std::optional<Mode> mode() const;
    bool hasDateKind() const;
    bool hasTimeKind() const;
    void editModifyComponent(Component component);

    appkit::Outlet<appkit::PopUpButton> m_editionPopUpButton;
    appkit::Outlet<appkit::StackView> m_componentsStackView;
    appkit::Outlet<appkit::View> m_selectDateContainerView;
    appkit::Outlet<appkit::View> m_modifyDateContainerView;
    appkit::Outlet<VlDatePicker> m_selectDatePicker;
    appkit::Outlet<appkit::Button> m_modifyDateDayButton;
    appkit::Outlet<appkit::Button> m_modifyDateMonthButton;
    appkit::Outlet<appkit::Button> m_modifyDateYearButton;
    appkit::Outlet<appkit::Button> m_modifyDateHourButton;
    appkit::Outlet<appkit::Button> m_modifyDateMinButton;
    appkit::Outlet<appkit::Button> m_modifyDateSecButton;
    appkit::Outlet<appkit::TextField> m_modifyDateDayField;
    appkit::Outlet<appkit::TextField> m_modifyDateMonthField;
    appkit::Outlet<appkit::TextField> m_modifyDateYearField;
    appkit::Outlet<appkit::TextField> m_modifyDateHourField;
    appkit::Outlet<appkit::TextField> m_modifyDateMinField;
    appkit::Outlet<appkit::TextField> m_modifyDateSecField;
    std::vector<const tagwright::TagItem*> m_tagItems;
    bool m_isReloading{false};
    ledgerine::DateEdition m_defaultSelectEdition;
    ledgerine::DateEdition m_defaultUpdateEdition;
    ledgerine::DateEdition m_defaultShiftEdition;
};

} // namespace velloran
