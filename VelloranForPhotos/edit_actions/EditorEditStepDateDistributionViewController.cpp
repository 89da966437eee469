/*
 * Works out a start date and a step in seconds from the controls, then queues a task that gives
 * each file the start plus its index times the step. setup copies the sheet's current value set,
 * saving picks the method from the pop-up button, and splitPlan or incrementPlan turns the
 * controls into a Plan or none. Both methods meet in queue, which makes the task. The part fields
 * and buttons are reached through Part, which also indexes the table of seconds and the remembered
 * amounts.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepDateDistributionViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/DateValues.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <quillet/DateHelpers.h>

#include <tagwright/TagItem.h>

#include <appkit/OutletTable.h>

#include <cmath>

namespace velloran {

namespace {

// Seconds per unit of each part, in Part order.
constexpr double secondsPerUnit[] = {8760.0 * 60 * 60, 730.0 * 60 * 60, 24.0 * 60 * 60, 60.0 * 60, 60.0, 1.0};

// Tags of the pop-up button's items. They must match the interface file: any other tag hides both
// containers and saves nothing.
constexpr long splitMethod = 0;
constexpr long incrementMethod = 1;

} // namespace

void EditorEditStepDateDistributionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = EditorEditStepDateDistributionViewController;
    table.add("methodPopUpButton", &Self::m_methodPopUpButton);
    table.add("splitMethodContainer", &Self::m_splitMethodContainer);
    table.add("distributeStartPicker", &Self::m_distributeStartPicker);
    table.add("distributeEndPicker", &Self::m_distributeEndPicker);
    table.add("incrementMethodContainer", &Self::m_incrementMethodContainer);
    table.add("incrementStartPicker", &Self::m_incrementStartPicker);
    table.add("modifyDateDayButton", &Self::m_modifyDateDayButton);
    table.add("modifyDateMonthButton", &Self::m_modifyDateMonthButton);
    table.add("modifyDateYearButton", &Self::m_modifyDateYearButton);
    table.add("modifyDateHourButton", &Self::m_modifyDateHourButton);
    table.add("modifyDateMinButton", &Self::m_modifyDateMinButton);
    table.add("modifyDateSecButton", &Self::m_modifyDateSecButton);
    table.add("modifyDateDayField", &Self::m_modifyDateDayField);
    table.add("modifyDateMonthField", &Self::m_modifyDateMonthField);
    table.add("modifyDateYearField", &Self::m_modifyDateYearField);
    table.add("modifyDateHourField", &Self::m_modifyDateHourField);
    table.add("modifyDateMinField", &Self::m_modifyDateMinField);
    table.add("modifyDateSecField", &Self::m_modifyDateSecField);
}

void EditorEditStepDateDistributionViewController::registerActions(foundation::ActionTable& table) {
    using Self = EditorEditStepDateDistributionViewController;
    table.add("changeMethod:", &Self::changeMethod);
    table.add("editModifyDayDate:", &Self::editModifyDayDate);
    table.add("editModifyMonthDate:", &Self::editModifyMonthDate);
    table.add("editModifyYearDate:", &Self::editModifyYearDate);
    table.add("editModifyHourDate:", &Self::editModifyHourDate);
    table.add("editModifyMinuteDate:", &Self::editModifyMinuteDate);
    table.add("editModifySecondDate:", &Self::editModifySecondDate);
}

foundation::Ref<appkit::Button>
EditorEditStepDateDistributionViewController::modifyDateButton(int part) const {
    switch (part) {
    case year:
        return m_modifyDateYearButton.get();
    case month:
        return m_modifyDateMonthButton.get();
    case day:
        return m_modifyDateDayButton.get();
    case hour:
        return m_modifyDateHourButton.get();
    case minute:
        return m_modifyDateMinButton.get();
    // Stands for second, and for any number outside Part too.
    default:
        return m_modifyDateSecButton.get();
    }
}

foundation::Ref<appkit::TextField>
EditorEditStepDateDistributionViewController::modifyDateField(int part) const {
    switch (part) {
    case year:
        return m_modifyDateYearField.get();
    case month:
        return m_modifyDateMonthField.get();
    case day:
        return m_modifyDateDayField.get();
    case hour:
        return m_modifyDateHourField.get();
    case minute:
        return m_modifyDateMinField.get();
    default:
        return m_modifyDateSecField.get();
    }
}

void EditorEditStepDateDistributionViewController::setupComponents() {
    const auto now = foundation::Date::now();
    // yesterday() may give nothing; the start then falls back to now, the same as the end, and
    // until a date is changed every file would get that one date.
    m_distributeStartPicker->setDateValue(quillet::yesterday().value_or(now));
    m_distributeEndPicker->setDateValue(now);
    m_incrementStartPicker->setDateValue(now);
    // Runs year to second in Part order. Field and remembered amount must both start at 0, or the
    // first action from an untouched field would look like a change.
    for (int part = year; part <= second; ++part) {
        modifyDateField(part)->setIntegerValue(0);
        m_shownAmounts[static_cast<std::size_t>(part)] = 0;
        modifyDateButton(part)->setState(appkit::ControlStateValue::off);
    }
}

void EditorEditStepDateDistributionViewController::reloadComponents() {
    if (!isViewLoaded()) return;
    const long method = m_methodPopUpButton->selectedTag();
    m_splitMethodContainer->setHidden(method != splitMethod);
    m_incrementMethodContainer->setHidden(method != incrementMethod);
}

void EditorEditStepDateDistributionViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    EditionEditStepViewController::setup(valuesInterfaceController);
    // Cleared first, so that without a sheet or a current value set nothing is saved, not an
    // earlier set.
    m_valueSet.reset();
    // The parameter hides the method of the same name, so this-> is needed to call it. The set is
    // copied, so replacing the one in the cache does not change this page's.
    if (auto sheet = this->valuesInterfaceController())
        if (const auto* set = sheet->cache().currentValueSet()) m_valueSet = *set;
    reloadComponents();
}

void EditorEditStepDateDistributionViewController::saveEditorChangesToCache(bool) {
    if (m_valueSet) applyChanges(*m_valueSet);
}

void EditorEditStepDateDistributionViewController::applyChanges(const ledgerine::ValueSet& valueSet) {
    if (!isViewLoaded()) return;
    switch (m_methodPopUpButton->selectedTag()) {
    case splitMethod:
        splitDates(valueSet);
        break;
    case incrementMethod:
        incrementDates(valueSet);
        break;
    default:
        break;
    }
}

std::optional<EditorEditStepDateDistributionViewController::Plan>
EditorEditStepDateDistributionViewController::splitPlan(std::size_t fileCount) const {
    if (!isViewLoaded() || fileCount < 1) return std::nullopt;
    // Five files from 0 to 100 seconds get a step of 100 / 4 = 25 and the dates 0, 25, 50, 75 and
    // 100, so both ends are used. An end before the start gives a negative step, and the dates run
    // backwards.
    const double start = m_distributeStartPicker->dateValue().timeIntervalSinceReferenceDate;
    const double end = m_distributeEndPicker->dateValue().timeIntervalSinceReferenceDate;
    // One file takes the start: there is no interval to divide.
    const double step = fileCount >= 2 ? (end - start) / static_cast<double>(fileCount - 1) : 0;
    // With two or more files this catches a bad end as well, since the end goes into the step; a
    // single file does not use it.
    if (!std::isfinite(start) || !std::isfinite(step)) return std::nullopt;
    return Plan{start, step};
}

std::optional<EditorEditStepDateDistributionViewController::Plan>
EditorEditStepDateDistributionViewController::incrementPlan() const {
    if (!isViewLoaded()) return std::nullopt;
    const double start = m_incrementStartPicker->dateValue().timeIntervalSinceReferenceDate;
    double step = 0;
    // Only parts whose button is on count; with none on, the step is 0 and every file gets the
    // start. One month and two days give 2628000 + 172800 = 2800800 seconds. A month here is 30
    // days and 10 hours, so one month after 1 January 00:00 is 31 January 10:00.
    for (int part = year; part <= second; ++part)
        if (modifyDateButton(part)->isOn())
            step += modifyDateField(part)->doubleValue() * secondsPerUnit[part];
    if (!std::isfinite(start) || !std::isfinite(step)) return std::nullopt;
    return Plan{start, step};
}

void EditorEditStepDateDistributionViewController::splitDates(const ledgerine::ValueSet& valueSet) {
    // The count must come from the same list that queue walks, or the last file would not land on
    // the end date.
    queue(valueSet, splitPlan(ledgerine::tagEditors(valueSet).size()));
}

void EditorEditStepDateDistributionViewController::incrementDates(const ledgerine::ValueSet& valueSet) {
    queue(valueSet, incrementPlan());
}

void EditorEditStepDateDistributionViewController::queue(const ledgerine::ValueSet& valueSet,
                                                         const std::optional<Plan>& plan) {
    auto editors = ledgerine::tagEditors(valueSet);
    // Both methods pass a missing plan on to here, so this is where an unusable start or step ends
    // without a task.
    if (editors.empty() || !plan) return;
    std::vector<tagwright::TagName> names;
    for (const auto* item : valueSet.tagItems)
        names.push_back(item->name());
    // The task gets its own copies of the editors, names and plan, and touches neither this page
    // nor the value set, which may be gone by the time it runs.
    const Plan captured = *plan;
    ledgerine::TaskManager::shared().add(
        foundation::make<ledgerine::EditionTask>(std::nullopt, [editors, names, captured] {
            ledgerine::editConcurrently(
                editors, [&](const foundation::Ref<ledgerine::TagEditor>& editor, std::size_t index) {
                    // Each date comes from the file's index alone, not from the date before it, so
                    // the order in which files are handled does not matter. With start 1000 and
                    // step 60, index 3 gets 1180.
                    const foundation::Date date{static_cast<double>(index) * captured.step + captured.start};
                    editor->editDate(ledgerine::DateEdition::select(ledgerine::DateValues(date)), names);
                });
        }));
}

void EditorEditStepDateDistributionViewController::changeMethod(const foundation::Ref<foundation::Object>&) {
    // Switches the visible container only; the amounts and dates of the hidden method stay as
    // typed.
    reloadComponents();
}

void EditorEditStepDateDistributionViewController::turnOn(Part part) {
    // Clicking into an amount and leaving it, or Return in it, sends its action too: only an amount
    // other than the one it showed selects its part.
    double amount = modifyDateField(part)->doubleValue();
    auto& shown = m_shownAmounts[static_cast<std::size_t>(part)];
    // Typing 3 over 0 turns the part on; Return on the same 3 then stops here, so a button
    // switched off by hand stays off. Going back to 0 counts as a change and leaves the part on,
    // adding nothing to the step.
    if (amount == shown) return;
    shown = amount;
    modifyDateButton(part)->setState(appkit::ControlStateValue::on);
    reloadComponents();
}

void EditorEditStepDateDistributionViewController::editModifyDayDate(
    const foundation::Ref<foundation::Object>&) {
    // The sender is ignored: each of these actions stands for one fixed part.
    turnOn(day);
}
void EditorEditStepDateDistributionViewController::editModifyMonthDate(
    const foundation::Ref<foundation::Object>&) {
    turnOn(month);
}
void EditorEditStepDateDistributionViewController::editModifyYearDate(
    const foundation::Ref<foundation::Object>&) {
    turnOn(year);
}
void EditorEditStepDateDistributionViewController::editModifyHourDate(
    const foundation::Ref<foundation::Object>&) {
    turnOn(hour);
}
void EditorEditStepDateDistributionViewController::editModifyMinuteDate(
    const foundation::Ref<foundation::Object>&) {
    turnOn(minute);
}
void EditorEditStepDateDistributionViewController::editModifySecondDate(
    const foundation::Ref<foundation::Object>&) {
    turnOn(second);
}

} // namespace velloran
