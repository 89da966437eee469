#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <appkit/Button.h>
#include <appkit/Outlet.h>
#include <appkit/PopUpButton.h>
#include <appkit/TextField.h>
#include <appkit/View.h>

#include <ledgerine/tables/ValueSet.h>

#include <array>
#include <optional>

namespace velloran {

// The sheet's step that gives each file its own date in every chosen date tag: the interval between a
// start and an end split evenly over the files in list order, or a start counted up by a fixed step per
// file (a year is 8760 hours and a month 730). Saving queues one edition task; a plan whose step or
// dates are not finite numbers (an amount such as "1e400") queues nothing rather than writing a date
// nobody asked for.
class EditorEditStepDateDistributionViewController : public EditionEditStepViewController {
    VL_OBJECT(EditorEditStepDateDistributionViewController, EditionEditStepViewController)
public:
    // The first file's date and the step to the next one, in seconds.
    struct Plan {
        double start{0};
        double step{0};
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::PopUpButton> methodPopUpButton() const { return m_methodPopUpButton.get(); }
    foundation::Ref<appkit::View> splitMethodContainer() const { return m_splitMethodContainer.get(); }
    foundation::Ref<VlDatePicker> distributeStartPicker() const { return m_distributeStartPicker.get(); }
    foundation::Ref<VlDatePicker> distributeEndPicker() const { return m_distributeEndPicker.get(); }
    foundation::Ref<appkit::View> incrementMethodContainer() const {
        return m_incrementMethodContainer.get();
    }
    foundation::Ref<VlDatePicker> incrementStartPicker() const { return m_incrementStartPicker.get(); }
    foundation::Ref<appkit::Button> modifyDateButton(int part) const;
    foundation::Ref<appkit::TextField> modifyDateField(int part) const;
    const std::optional<ledgerine::ValueSet>& valueSet() const { return m_valueSet; }

    std::string defaultNibName() const override { return "EditorEditStepDateDistributionView"; }
    void setupComponents() override;
    void reloadComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override { focus(view()); }
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::actionEdition;
    }
    std::optional<EditorEditionCache::Step> previousEditorEditionStep() const override {
        return EditorEditionCache::Step::actionSelection;
    }
    bool canSaveEditorChangesAndContinue() const override { return true; }
    void saveEditorChangesToCache(bool apply) override;

    // The plans the controls give for this many files; none when it has no finite date to give.
    std::optional<Plan> splitPlan(std::size_t fileCount) const;
    std::optional<Plan> incrementPlan() const;

    virtual void splitDates(const ledgerine::ValueSet& valueSet);
    virtual void incrementDates(const ledgerine::ValueSet& valueSet);
    virtual void applyChanges(const ledgerine::ValueSet& valueSet);
    void changeMethod(const foundation::Ref<foundation::Object>& sender);
    void editModifyDayDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyMonthDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyYearDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyHourDate(const foundation::Ref<foundation::Object>& sender);
    void editModifyMinuteDate(const foundation::Ref<foundation::Object>& sender);
    void editModifySecondDate(const foundation::Ref<foundation::Object>& sender);
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

    // The parts of the step, in the order they add up.
    enum Part { year, month, day, hour, minute, second };

protected:
    EditorEditStepDateDistributionViewController() = default;
    static void registerActions(foundation::ActionTable& table);

private:
    void queue(const ledgerine::ValueSet& valueSet, const std::optional<Plan>& plan);
    void turnOn(Part part);

    appkit::Outlet<appkit::PopUpButton> m_methodPopUpButton;
    appkit::Outlet<appkit::View> m_splitMethodContainer;
    appkit::Outlet<VlDatePicker> m_distributeStartPicker;
    appkit::Outlet<VlDatePicker> m_distributeEndPicker;
    appkit::Outlet<appkit::View> m_incrementMethodContainer;
    appkit::Outlet<VlDatePicker> m_incrementStartPicker;
    appkit::Outlet<appkit::Button> m_modifyDateDayButton, m_modifyDateMonthButton, m_modifyDateYearButton,
        m_modifyDateHourButton, m_modifyDateMinButton, m_modifyDateSecButton;
    appkit::Outlet<appkit::TextField> m_modifyDateDayField, m_modifyDateMonthField, m_modifyDateYearField,
        m_modifyDateHourField, m_modifyDateMinField, m_modifyDateSecField;
    std::optional<ledgerine::ValueSet> m_valueSet;
    // The amounts the fields showed, year to second: an action with the same amount turns nothing on.
    std::array<double, 6> m_shownAmounts{};
};

} // namespace velloran
