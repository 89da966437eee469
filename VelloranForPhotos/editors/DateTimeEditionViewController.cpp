/*
 * Edits a date or time tag by its value, in a text picker and a graphical picker tied together. A
 * load resets the controls, takes the tags, the value's own offset and the picker parts, and ends
 * in updateResultPreview, which sets the date and shows how it will be written. The edited value
 * is built from the text picker through stringFromDateValue, the same path the preview takes, so
 * the two agree. The remembered offset decides the zone of the written string, so it must be set
 * before the preview is refreshed.
 */
#include <VelloranForPhotos/editors/DateTimeEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/TagDates.h>
#include <VelloranForPhotos/kit/VlDateFormatter.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <ledgerine/editions/DateValues.h>
#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/DateTimeValueConverter.h>

#include <quillet/DateHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/TimeZone.h>

#include <algorithm>
#include <variant>

namespace velloran {

namespace {

namespace Elements = appkit::datePickerElement;
constexpr appkit::DatePickerElements editionDateElements = Elements::yearMonthDay;     // 224
constexpr appkit::DatePickerElements editionTimeElements = Elements::hourMinuteSecond; // 14
constexpr appkit::DatePickerElements bothElements =
    Elements::yearMonthDay | Elements::hourMinuteSecond; // 238

bool hasDateKind(const std::vector<const tagwright::TagItem*>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const auto* item) { return item->type().isDate() || item->type().isDateTime(); });
}

bool hasTimeKind(const std::vector<const tagwright::TagItem*>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const auto* item) { return item->type().isTime() || item->type().isDateTime(); });
}

// One converter both reads and writes, so strings are parsed in the same format they are written
// in. It is made on first use.
const ledgerine::DateTimeValueConverter& tagDateConverter() {
    static const ledgerine::DateTimeValueConverter converter(DateTimeEditionViewController::tagDateFormat);
    return converter;
}

} // namespace

DateTimeEditionViewController::DateTimeEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void DateTimeEditionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = DateTimeEditionViewController;
    table.add("graphicalDatePicker", &Self::m_graphicalDatePicker);
    table.add("textDatePicker", &Self::m_textDatePicker);
    table.add("resultTextField", &Self::m_resultTextField);
    table.add("setTodayButton", &Self::m_setTodayButton);
}

void DateTimeEditionViewController::registerActions(foundation::ActionTable& table) {
    using Self = DateTimeEditionViewController;
    table.add("setTodayDate:", &Self::setTodayDate, &Self::canSetTodayDate);
    table.add("changeDatePickerValue:", &Self::changeDatePickerValue, &Self::canChangeDatePickerValue);
}

void DateTimeEditionViewController::setupComponents() {
    auto graphical = m_graphicalDatePicker.ifConnected();
    auto text = m_textDatePicker.ifConnected();
    if (!graphical || !text) return;
    using appkit::Control;
    // Each picker is bound to the other for its value and its enabled state, so the rest of the
    // code sets these on the text picker alone and the graphical one follows. The elements are not
    // bound and are set on each picker.
    text->bind(Control::valueBinding, graphical, Control::objectValueKeyPath);
    graphical->bind(Control::valueBinding, text, Control::objectValueKeyPath);
    text->bind(Control::enabledBinding, graphical, Control::isEnabledKeyPath);
    graphical->bind(Control::enabledBinding, text, Control::isEnabledKeyPath);
}

void DateTimeEditionViewController::resetComponents() {
    m_tagItems.clear();
    // Cleared so that the offset of the last value cannot be written into the next one, whose load
    // sets it only if its string can be read.
    m_valueOffset.reset();
    m_graphicalDatePicker->setDatePickerElements(0);
    m_textDatePicker->setEnabled(true);
    m_textDatePicker->setDatePickerElements(bothElements);
    m_textDatePicker->setObjectValue(foundation::Date::now());
}

void DateTimeEditionViewController::focusComponents() {
    if (!isViewLoaded() || !m_textDatePicker) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_textDatePicker.ifConnected());
}

void DateTimeEditionViewController::setShouldShrinkContent(bool shrink) {
    m_graphicalDatePicker->setHidden(shrink);
}

void DateTimeEditionViewController::updateDatePickerElements(
    const std::vector<const tagwright::TagItem*>& items) {
    const bool date = hasDateKind(items);
    const bool time = hasTimeKind(items);
    // With both kinds the graphical picker keeps to the date (224) while the text picker takes
    // both parts (238). With time alone both get 14, with neither kind 0.
    appkit::DatePickerElements graphical = date ? editionDateElements : time ? editionTimeElements : 0;
    appkit::DatePickerElements text = date && time ? bothElements
                                      : date       ? editionDateElements
                                      : time       ? editionTimeElements
                                                   : 0;
    m_graphicalDatePicker->setDatePickerElements(graphical);
    m_textDatePicker->setDatePickerElements(text);
}

std::string
DateTimeEditionViewController::previewFormat(const std::vector<const tagwright::TagItem*>& items) {
    auto every = [&](auto test) { return std::all_of(items.begin(), items.end(), test); };
    if (items.empty()) return "yyyy:MM:dd HH:mm:ss";
    if (every([](const auto* item) { return item->type().isDateTime(); })) return "yyyy:MM:dd HH:mm:ss";
    if (every([](const auto* item) { return item->type().isDate(); })) return "yyyy:MM:dd";
    if (every([](const auto* item) { return item->type().rawValue() == "partialtime"; })) return "HH:mm:ss";
    if (every([](const auto* item) { return item->type().rawValue() == "digitstime"; }))
        return "HH:mm:ssZZZZZ";
    // Reached when the tags share none of the types above, as with a date tag beside a date-time
    // tag. It joins the forms: date, time, then the time with its offset, such as 14:30:00+02:00.
    return "yyyy:MM:dd HH:mm:ss HH:mm:ssZZZZZ";
}

// Sets the date first and reads it back from the picker, so the preview starts from the same date
// as editedStringValue. The picker is set even when there is no result field to fill.
void DateTimeEditionViewController::updateResultPreview(foundation::Date date) {
    m_textDatePicker->setObjectValue(date);
    if (!m_resultTextField) return;
    auto formatter = quillet::dateFormatter<VlDateFormatter>(previewFormat(m_tagItems));
    // What the file will hold: the wall clock shown, in the offset it is written with.
    const foundation::Date shown = m_textDatePicker->dateValue();
    const auto stored = tagDateConverter().dateFromString(stringFromDateValue(shown).value_or(std::string()));
    if (stored && stored->zoneOffsetSeconds) {
        // The formatter works in the stored offset: a value written as 14:30 at +02:00 (7200
        // seconds) previews as 14:30 even when the user's zone is another.
        formatter->setTimeZone(foundation::TimeZone::forSecondsFromGMT(*stored->zoneOffsetSeconds));
        m_resultTextField->setStringValue(formatter->string(stored->date));
    } else {
        m_resultTextField->setStringValue(formatter->string(shown));
    }
}

std::optional<foundation::Date>
DateTimeEditionViewController::dateValueFromString(const std::string& value) const {
    auto date = tagDateConverter().dateFromString(value);
    if (!date) return std::nullopt;
    return editableDate(*date);
}

std::optional<std::string>
DateTimeEditionViewController::stringFromDateValue(std::optional<foundation::Date> date) const {
    if (!date) return tagDateConverter().stringValueFromTypedValue(std::nullopt);
    if (m_valueOffset) {
        // A value with its own offset keeps it: the wall clock the user set, at that offset.
        const auto wallClock = ledgerine::DateValues(*date).date(foundation::TimeZone::gmt());
        if (wallClock) {
            // For 14:30 picked and an offset of 7200 seconds, the wall clock is 14:30 GMT; taking
            // off 7200 gives 12:30 GMT, which written at +02:00 reads 14:30 again.
            const auto instant = foundation::Date::fromTimeIntervalSince1970(
                wallClock->timeIntervalSince1970() - *m_valueOffset);
            return tagDateConverter().stringFromDate({instant, m_valueOffset});
        }
    }
    // The user's zone at that date, so that the stored offset is the one the user sees.
    ledgerine::ZonedDate zoned{*date, foundation::TimeZone::current().secondsFromGMT(*date)};
    return tagDateConverter().stringFromDate(zoned);
}

void DateTimeEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    if (!valueSet) return;
    // The preview reads the tags for its format and the offset for its string, so both must be in
    // place before updateResultPreview runs.
    m_tagItems = valueSet->tagItems;
    m_textDatePicker->setEnabled(valueSet->isEditable);
    updateDatePickerElements(m_tagItems);
    // Without one common value the offset stays unset, so the present moment is shown and would be
    // written in the user's zone.
    auto value = valueSet->value.oneValue();
    if (value)
        if (const auto zoned = tagDateConverter().dateFromString(*value))
            m_valueOffset = zoned->zoneOffsetSeconds;
    auto date = value ? dateValueFromString(*value) : std::nullopt;
    updateResultPreview(date.value_or(foundation::Date::now()));
}

void DateTimeEditionViewController::loadPresetRowValue(
    const ledgerine::PresetEditionTableRowValue* rowValue) {
    // Runs before the settings are checked, so a row without custom value settings leaves the
    // reset state and not the previous value.
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItems = {rowValue->tagItem};
    if (const auto zoned = tagDateConverter().dateFromString(settings->value))
        m_valueOffset = zoned->zoneOffsetSeconds;
    updateDatePickerElements(m_tagItems);
    updateResultPreview(dateValueFromString(settings->value).value_or(foundation::Date::now()));
}

// A failed conversion becomes an empty string, so the result holds a string in either case.
std::optional<std::string> DateTimeEditionViewController::editedStringValue() const {
    return stringFromDateValue(m_textDatePicker->dateValue()).value_or(std::string());
}

void DateTimeEditionViewController::setTodayDate(const foundation::Ref<foundation::Object>&) {
    if (!canSetTodayDate()) return;
    updateResultPreview(foundation::Date::now());
    userDidSetValue();
}

void DateTimeEditionViewController::changeDatePickerValue(const foundation::Ref<foundation::Object>&) {
    // Passes the picker its own date again, which brings the result field up to date before the
    // edit is reported.
    updateResultPreview(m_textDatePicker->dateValue());
    userDidEditValue();
}

namespace {

class DateTimeClass final : public detail::DateClass {
public:
    DateTimeClass()
        : DateClass("DateTimeEditionViewController", "DateTimeEditionView",
                    detail::editorType<DateTimeEditionViewController>()) {}

    // Keeps the base class's editions in their order and adds date distribution at the end.
    std::vector<FlatActionEdition> supportedFlatActionEditions() const override {
        auto editions = DateClass::supportedFlatActionEditions();
        editions.push_back(FlatActionEdition::dateDistribution());
        return editions;
    }
};

} // namespace

const EditorClass& EditorClasses::DateTimeEditionViewController() {
    // Made on the first call; later calls return the same object.
    static const DateTimeClass editorClass;
    return editorClass;
}

} // namespace velloran
