#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <foundation/Date.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

class VlDatePicker;

// The editor of date, time and date-and-time tags: a graphical and a text date picker bound to each
// other, a preview of the date in the form the edited tags store, and a button for the current date.
// The edited value is always the full date and time with the zone offset ("yyyy:MM:dd
// HH:mm:ssZZZZZ"), whatever the tags.
//
// A stored date without a zone is a wall clock; it loads as that wall clock in the user's zone, as the
// tag table shows it, so the pickers show what the table shows.
class DateTimeEditionViewController : public GenericEditionViewController {
    VL_OBJECT(DateTimeEditionViewController, GenericEditionViewController)
public:
    static constexpr const char* tagDateFormat = "yyyy:MM:dd HH:mm:ssZZZZZ";

    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<VlDatePicker>& graphicalDatePicker() const {
        return m_graphicalDatePicker.ifConnected();
    }
    const foundation::Ref<VlDatePicker>& textDatePicker() const { return m_textDatePicker.ifConnected(); }
    const foundation::Ref<appkit::TextField>& resultTextField() const {
        return m_resultTextField.ifConnected();
    }
    const foundation::Ref<appkit::Button>& setTodayButton() const { return m_setTodayButton.ifConnected(); }
    const std::vector<const tagwright::TagItem*>& tagItems() const { return m_tagItems; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;
    void setShouldShrinkContent(bool shrink) override;

    void updateResultPreview(foundation::Date date);
    std::optional<foundation::Date> dateValueFromString(const std::string& value) const;
    std::optional<std::string> stringFromDateValue(std::optional<foundation::Date> date) const;
    void updateDatePickerElements(const std::vector<const tagwright::TagItem*>& tagItems);
    // The preview's form for the tags.
    static std::string previewFormat(const std::vector<const tagwright::TagItem*>& tagItems);

    bool canSetTodayDate() const { return !m_tagItems.empty(); }
    void setTodayDate(const foundation::Ref<foundation::Object>& sender);
    bool canChangeDatePickerValue() const { return true; }
    void changeDatePickerValue(const foundation::Ref<foundation::Object>& sender);

protected:
    explicit DateTimeEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    appkit::Outlet<VlDatePicker> m_graphicalDatePicker;
    appkit::Outlet<VlDatePicker> m_textDatePicker;
    appkit::Outlet<appkit::TextField> m_resultTextField;
    appkit::Outlet<appkit::Button> m_setTodayButton;
    std::vector<const tagwright::TagItem*> m_tagItems;
    // The offset of the value being edited, which the edited value keeps; none for a zoneless value.
    std::optional<int> m_valueOffset;
};

} // namespace velloran
