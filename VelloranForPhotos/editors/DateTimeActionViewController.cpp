/*
 * Turns the controls of the date action editor into a date edition and back. A load takes the tags
 * first, then parses the value into an edition, stores it as its mode's working copy and fills the
 * controls from it. A user's change to a control runs the other way: it is read into the selected
 * mode's copy, enabling and visibility are refreshed, and the edit is reported. The edited value
 * comes from the working copies and not from the controls, so a changed control counts only once
 * it has been saved.
 */
#include <VelloranForPhotos/editors/DateTimeActionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/TagDates.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/ui/ControlHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <algorithm>
#include <initializer_list>
#include <variant>

namespace velloran {

using ledgerine::DateEdition;
using ledgerine::DateValues;

namespace {

using Component = DateTimeActionViewController::Component;
// The loops that read, fill and enable the check box and field pairs run over this list, so a
// component missing here would be neither saved nor shown.
constexpr Component allComponents[] = {Component::day,  Component::month,  Component::year,
                                       Component::hour, Component::minute, Component::second};

bool isTimeComponent(Component component) {
    return component == Component::hour || component == Component::minute || component == Component::second;
}

// Gives a reference to the optional itself, so a caller can set a component as well as read it.
std::optional<int>& componentOf(DateValues& values, Component component) {
    switch (component) {
    case Component::day:
        return values.day;
    case Component::month:
        return values.month;
    case Component::year:
        return values.year;
    case Component::hour:
        return values.hour;
    case Component::minute:
        return values.minute;
    case Component::second:
        return values.second;
    }
    return values.day;
}

std::optional<int> componentOf(const DateValues& values, Component component) {
    return componentOf(const_cast<DateValues&>(values), component);
}

// The bounds of a field: any amount for a shift, the calendar's range otherwise.
std::pair<long, long> bounds(Component component, bool shift) {
    constexpr long wide = 1000000;
    if (shift) return {-wide, wide};
    switch (component) {
    case Component::day:
        return {1, 31};
    case Component::month:
        return {1, 12};
    case Component::year:
        return {-wide, wide};
    case Component::hour:
        return {0, 23};
    case Component::minute:
    case Component::second:
        return {0, 59};
    }
    return {-wide, wide};
}

DateValues valuesOf(const DateEdition& edition) {
    return edition.values().value_or(DateValues());
}

constexpr appkit::DatePickerElements dateElements = appkit::datePickerElement::yearMonthDay;
constexpr appkit::DatePickerElements timeElements = appkit::datePickerElement::hourMinuteSecond;

} // namespace

DateTimeActionViewController::DateTimeActionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass),
      m_defaultSelectEdition(DateEdition::select(DateValues(foundation::Date::now()))),
      m_defaultUpdateEdition(DateEdition::update(DateValues(std::nullopt))),
      m_defaultShiftEdition(DateEdition::shift(DateValues(std::nullopt))) {}

void DateTimeActionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = DateTimeActionViewController;
    table.add("editionPopUpButton", &Self::m_editionPopUpButton);
    table.add("componentsStackView", &Self::m_componentsStackView);
    table.add("selectDateContainerView", &Self::m_selectDateContainerView);
    table.add("modifyDateContainerView", &Self::m_modifyDateContainerView);
    table.add("selectDatePicker", &Self::m_selectDatePicker);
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

void DateTimeActionViewController::registerActions(foundation::ActionTable& table) {
    using Self = DateTimeActionViewController;
    table.add("changeToEditionType:", &Self::changeToEditionType);
    table.add("editModifyDate:", &Self::editModifyDate);
    table.add("setSelectedDateNow:", &Self::setSelectedDateNow);
    table.add("changeDatePickerValue:", &Self::changeDatePickerValue);
    table.add("editModifyDayDate:", &Self::editModifyDayDate);
    table.add("editModifyMonthDate:", &Self::editModifyMonthDate);
    table.add("editModifyYearDate:", &Self::editModifyYearDate);
    table.add("editModifyHourDate:", &Self::editModifyHourDate);
    table.add("editModifyMinuteDate:", &Self::editModifyMinuteDate);
    table.add("editModifySecondDate:", &Self::editModifySecondDate);
}

const appkit::Outlet<appkit::Button>& DateTimeActionViewController::buttonOutlet(Component component) const {
    switch (component) {
    case Component::day:
        return m_modifyDateDayButton;
    case Component::month:
        return m_modifyDateMonthButton;
    case Component::year:
        return m_modifyDateYearButton;
    case Component::hour:
        return m_modifyDateHourButton;
    case Component::minute:
        return m_modifyDateMinButton;
    case Component::second:
        return m_modifyDateSecButton;
    }
    return m_modifyDateDayButton;
}

const appkit::Outlet<appkit::TextField>&
DateTimeActionViewController::fieldOutlet(Component component) const {
    switch (component) {
    case Component::day:
        return m_modifyDateDayField;
    case Component::month:
        return m_modifyDateMonthField;
    case Component::year:
        return m_modifyDateYearField;
    case Component::hour:
        return m_modifyDateHourField;
    case Component::minute:
        return m_modifyDateMinField;
    case Component::second:
        return m_modifyDateSecField;
    }
    return m_modifyDateDayField;
}

foundation::Ref<appkit::Button> DateTimeActionViewController::componentButton(Component component) const {
    return buttonOutlet(component).get();
}

foundation::Ref<appkit::TextField> DateTimeActionViewController::componentField(Component component) const {
    return fieldOutlet(component).get();
}

// A date-time tag counts here and in hasTimeKind, so a single one enables all six components, as
// does a date tag together with a time tag. With no tags both answers are false.
bool DateTimeActionViewController::hasDateKind() const {
    return std::any_of(m_tagItems.begin(), m_tagItems.end(),
                       [](const auto* item) { return item->type().isDate() || item->type().isDateTime(); });
}

bool DateTimeActionViewController::hasTimeKind() const {
    return std::any_of(m_tagItems.begin(), m_tagItems.end(),
                       [](const auto* item) { return item->type().isTime() || item->type().isDateTime(); });
}

// Depends on the order in which setupComponents adds the items, as showEdition does. Any other
// index, such as that of an empty selection, gives no mode: both containers then stay hidden,
// nothing is saved and there is no edited value.
std::optional<DateTimeActionViewController::Mode> DateTimeActionViewController::mode() const {
    switch (m_editionPopUpButton->indexOfSelectedItem()) {
    case 0:
        return Mode::select;
    case 1:
        return Mode::update;
    case 2:
        return Mode::shift;
    default:
        return std::nullopt;
    }
}

void DateTimeActionViewController::setupComponents() {
    m_editionPopUpButton->removeAllItems();
    for (const char* key :
         {"DateEditionSelectValueTitle", "DateEditionUpdateValueTitle", "DateEditionShiftValueTitle"})
        m_editionPopUpButton->addItem(localized(key));
}

// Refreshes the picker, the enabling of the pairs and the visible container from the tags, the
// pop-up and the select edition. It does not fill the number fields; callers that need new numbers
// run reloadModifyComponents first.
void DateTimeActionViewController::reloadComponents() {
    // Held until the end so that an action sent by one of the setters below returns at once and
    // does not save half-refreshed controls.
    m_isReloading = true;
    const bool date = hasDateKind();
    const bool time = hasTimeKind();
    // The picker offers just the parts the tags can hold: both kinds give date and time, one kind
    // its own part, and no kind gives 0, which is no elements.
    m_selectDatePicker->setDatePickerElements(date && time ? dateElements | timeElements
                                              : time       ? timeElements
                                              : date       ? dateElements
                                                           : 0);
    // The picker is set from the stored edition even when another mode is selected. Values that
    // make no date show the present moment.
    auto values = m_defaultSelectEdition.values();
    auto shown = values ? values->date() : std::nullopt;
    m_selectDatePicker->setDateValue(shown.value_or(foundation::Date::now()));
    for (auto component : allComponents) {
        const bool enabled = isTimeComponent(component) ? time : date;
        componentField(component)->setEnabled(enabled);
        componentButton(component)->setEnabled(enabled);
    }
    m_selectDateContainerView->setHidden(true);
    m_modifyDateContainerView->setHidden(true);
    if (auto current = mode()) {
        if (*current == Mode::select)
            m_selectDateContainerView->setHidden(false);
        else
            m_modifyDateContainerView->setHidden(false);
    }
    m_isReloading = false;
}

void DateTimeActionViewController::focusComponents() {
    if (!isViewLoaded() || !m_selectDatePicker) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_selectDatePicker.ifConnected());
}

void DateTimeActionViewController::setShouldShrinkContent(bool shrink) {
    m_componentsStackView->setOrientation(shrink ? appkit::LayoutOrientation::vertical
                                                 : appkit::LayoutOrientation::horizontal);
    m_componentsStackView->setSpacing(shrink ? 8.0 : 2.0);
}

// Collects the components whose box is on and skips the rest. In shift mode, with hour on at 2 and
// minute off at 30, the result takes hour 2 and ignores the 30.
DateValues DateTimeActionViewController::currentModifyDateValues() const {
    DateValues values;
    for (auto component : allComponents) {
        if (componentButton(component)->isOn())
            componentOf(values, component) = static_cast<int>(componentField(component)->integerValue());
    }
    return values;
}

// Fills the six pairs from the given values. The limits follow the mode selected in the pop-up, so
// showEdition moves the pop-up before it calls this; in the other order a loaded shift of -3 days
// could meet the limits 1 to 31.
void DateTimeActionViewController::reloadModifyComponents(const DateValues& values) {
    const bool date = hasDateKind();
    const bool time = hasTimeKind();
    const bool shift = mode() == Mode::shift;
    for (auto component : allComponents) {
        auto value = componentOf(values, component);
        auto field = componentField(component);
        auto [minimum, maximum] = bounds(component, shift);
        quillet::setIntegerMinMax(*field, minimum, maximum);
        // 0 stands for a missing component here, and editModifyComponent compares with the same 0
        // to tell whether a field was changed.
        field->setIntegerValue(value.value_or(0));
        const bool kind = isTimeComponent(component) ? time : date;
        // A value of a kind the tags lack is shown but not ticked: with a date tag and an hour of
        // 5, the hour field is set to 5 and its box stays off, so a later save drops the hour.
        quillet::setOnIf(*componentButton(component), kind && value.has_value());
    }
}

std::optional<DateEdition> DateTimeActionViewController::selectedEdition() const {
    auto current = mode();
    if (!current) return std::nullopt;
    switch (*current) {
    case Mode::select:
        return m_defaultSelectEdition;
    case Mode::update:
        return m_defaultUpdateEdition;
    case Mode::shift:
        return m_defaultShiftEdition;
    }
    return std::nullopt;
}

void DateTimeActionViewController::reloadModifyComponents() {
    auto edition = selectedEdition();
    reloadModifyComponents(edition ? valuesOf(*edition) : DateValues());
}

// Writes the controls into the selected mode's edition and leaves the other two alone. It must run
// before reloadComponents, which puts the stored select edition back into the picker and would
// undo a date just picked.
void DateTimeActionViewController::saveComponentsToSelectedEdition() {
    auto current = mode();
    if (!current) return;
    switch (*current) {
    case Mode::select:
        m_defaultSelectEdition = DateEdition::select(DateValues(m_selectDatePicker->dateValue()));
        break;
    case Mode::update:
        m_defaultUpdateEdition = DateEdition::update(currentModifyDateValues());
        break;
    case Mode::shift:
        m_defaultShiftEdition = DateEdition::shift(currentModifyDateValues());
        break;
    }
}

// Takes the edition over as its mode's working copy and selects that mode. A select edition does
// not touch the picker here; the reloadComponents call that follows in both loaders sets it.
void DateTimeActionViewController::showEdition(const DateEdition& edition) {
    switch (edition.kind()) {
    case DateEdition::Kind::select:
        m_defaultSelectEdition = edition;
        m_editionPopUpButton->selectItemAt(0);
        break;
    case DateEdition::Kind::update:
        m_defaultUpdateEdition = edition;
        m_editionPopUpButton->selectItemAt(1);
        reloadModifyComponents(valuesOf(edition));
        break;
    case DateEdition::Kind::shift:
        m_defaultShiftEdition = edition;
        m_editionPopUpButton->selectItemAt(2);
        reloadModifyComponents(valuesOf(edition));
        break;
    // These kinds have no item in the pop-up, so the mode and the working editions stay as they
    // were.
    case DateEdition::Kind::remove:
    case DateEdition::Kind::restore:
        break;
    }
}

// Reads a string in two steps: first as the description of an edition, the form this editor
// produces, then as a plain tag value, which becomes a select edition. If neither step yields a
// date or an edition, the present moment is selected.
DateEdition DateTimeActionViewController::edition(const std::optional<std::string>& stringValue) const {
    if (stringValue) {
        if (auto parsed = DateEdition::fromDescription(*stringValue)) return *parsed;
    }
    const bool date = hasDateKind();
    const bool time = hasTimeKind();
    // Equal flags mean both kinds or neither, and both cases are read as date-time. Otherwise
    // exactly one flag is set and decides between date and time.
    tagwright::TagType type = date == time ? tagwright::TagType::dateTime
                              : date       ? tagwright::TagType::date
                                           : tagwright::TagType::time;
    std::optional<std::string_view> text;
    if (stringValue) text = *stringValue;
    auto typed = ledgerine::converter(type)->typedValueFromStringValue(text);
    const auto* zoned = typed ? std::get_if<ledgerine::ZonedDate>(&*typed) : nullptr;
    return DateEdition::select(DateValues(zoned ? editableDate(*zoned) : foundation::Date::now()));
}

void DateTimeActionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    if (!valueSet) return;
    // Set before edition() and showEdition run, since both ask the tags for their kinds. Only the
    // pointers are copied, so the tag items must outlive their use here.
    m_tagItems = valueSet->tagItems;
    if (auto value = valueSet->value.oneValue()) {
        showEdition(edition(*value));
    } else {
        m_defaultSelectEdition = DateEdition::select(DateValues(foundation::Date::now()));
        m_editionPopUpButton->selectItemAt(0);
    }
    reloadComponents();
}

void DateTimeActionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItems = {rowValue->tagItem};
    showEdition(edition(settings->value));
    reloadComponents();
}

// Reads the stored edition, not the controls, which is why the actions that take in a changed
// control save before they report the edit.
std::optional<std::string> DateTimeActionViewController::editedStringValue() const {
    auto selected = selectedEdition();
    if (!selected) return std::nullopt;
    return selected->description();
}

// Fills the fields from the newly selected mode's edition and does not save: at this point they
// still hold the numbers of the mode just left, which a save would store under the new one.
void DateTimeActionViewController::changeToEditionType(const foundation::Ref<foundation::Object>&) {
    if (m_isReloading) return;
    reloadModifyComponents();
    reloadComponents();
    userDidEditValue();
}

void DateTimeActionViewController::editModifyDate(const foundation::Ref<foundation::Object>&) {
    if (m_isReloading) return;
    saveComponentsToSelectedEdition();
    reloadComponents();
    userDidEditValue();
}

void DateTimeActionViewController::setSelectedDateNow(const foundation::Ref<foundation::Object>&) {
    if (m_isReloading) return;
    m_selectDatePicker->setDateValue(foundation::Date::now());
    saveComponentsToSelectedEdition();
    reloadComponents();
    userDidSetValue();
}

void DateTimeActionViewController::changeDatePickerValue(const foundation::Ref<foundation::Object>& sender) {
    editModifyDate(sender);
}

void DateTimeActionViewController::editModifyComponent(Component component) {
    if (m_isReloading) return;
    // Clicking into the field and leaving it, or Return in it, sends its action too: only a value
    // other than the one it showed is an edit, so that no untouched component joins the edition.
    auto shown = selectedEdition();
    // With no month in the edition the field shows 0: leaving it at 0 returns here, while entering
    // 5 goes on, ticks the box and stores month 5.
    if (componentField(component)->integerValue() ==
        (shown ? componentOf(valuesOf(*shown), component) : std::nullopt).value_or(0))
        return;
    // Ticked before the save because currentModifyDateValues skips components whose box is off;
    // the entered number would be lost otherwise.
    componentButton(component)->setState(appkit::ControlStateValue::on);
    saveComponentsToSelectedEdition();
    reloadComponents();
    userDidEditValue();
}

void DateTimeActionViewController::editModifyDayDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::day);
}

void DateTimeActionViewController::editModifyMonthDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::month);
}

void DateTimeActionViewController::editModifyYearDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::year);
}

void DateTimeActionViewController::editModifyHourDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::hour);
}

void DateTimeActionViewController::editModifyMinuteDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::minute);
}

void DateTimeActionViewController::editModifySecondDate(const foundation::Ref<foundation::Object>&) {
    editModifyComponent(Component::second);
}

const EditorClass& EditorClasses::DateTimeActionViewController() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // after the function ends.
    static const detail::DateClass editorClass("DateTimeActionViewController", "DateTimeActionView",
                                               detail::editorType<velloran::DateTimeActionViewController>());
    return editorClass;
}

} // namespace velloran
