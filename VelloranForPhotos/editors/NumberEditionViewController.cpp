/*
 * Shows a stored tag string as a number in a text field and turns the field's content back into a
 * string to store. Loading picks the tag, installs its formatter and sends the string through
 * objectValueFromString() and fieldValue(); reading goes back through typedValue() and
 * stringFromObjectValue(). Both directions depend on m_tagItem, which the load methods set, and
 * give nothing before that. Typing and the field's action both end in userDidEditValue().
 */
#include <VelloranForPhotos/editors/NumberEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/IncrementStepper.h>
#include <VelloranForPhotos/editors/TagItemDisplay.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <foundation/NumberFormatter.h>

#include <appkit/OutletTable.h>
#include <appkit/Window.h>

#include <cstdint>
#include <variant>

namespace velloran {

namespace {

// What a number field holds as the typed value the converters take.
std::optional<ledgerine::TypedValue> typedValue(const std::any& value) {
    // A pointer any_cast matches the exact type and gives null otherwise, so a float or a plain
    // int in the field would count as no value.
    if (const auto* real = std::any_cast<double>(&value)) return *real;
    if (const auto* integer = std::any_cast<std::int64_t>(&value)) return *integer;
    return std::nullopt;
}

// The way back from typedValue(). An empty any stands for no number, and typed values of other
// kinds, such as a bool or a list, end there too.
std::any fieldValue(const std::optional<ledgerine::TypedValue>& value) {
    if (!value) return {};
    if (const auto* real = std::get_if<double>(&*value)) return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&*value)) return *integer;
    return {};
}

} // namespace

NumberEditionViewController::NumberEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void NumberEditionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("valueTextField", &NumberEditionViewController::m_valueTextField);
    table.add("valueStepper", &NumberEditionViewController::m_valueStepper);
}

void NumberEditionViewController::registerActions(foundation::ActionTable& table) {
    table.add("changeNumber:", &NumberEditionViewController::changeNumber);
}

void NumberEditionViewController::resetComponents() {
    // A click steps by one whole unit. The 8 places match the most fraction digits
    // numberFormatter() allows, so the stepper's rounding keeps the decimals the field can show:
    // 2.125 steps to 3.125.
    m_valueStepper->setIncrementValue(1.0);
    m_valueStepper->setPlaces(8);
    m_valueTextField->setStringValue("");
    m_valueTextField->setEnabled(true);
}

void NumberEditionViewController::focusComponents() {
    // Focus needs a loaded view, a connected field and a window around the view; if one of them is
    // absent, nothing happens.
    if (!isViewLoaded() || !m_valueTextField) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_valueTextField.ifConnected());
}

std::optional<ledgerine::TypedValue>
NumberEditionViewController::objectValueFromString(const std::string& value) const {
    if (!m_tagItem) return std::nullopt;
    return ledgerine::converter(*m_tagItem)->typedValueFromStringValue(value);
}

std::optional<std::string>
NumberEditionViewController::stringFromObjectValue(const std::optional<ledgerine::TypedValue>& value) const {
    if (!m_tagItem) return std::nullopt;
    return ledgerine::stringValueFromTypedValue(*m_tagItem, value);
}

void NumberEditionViewController::showValue(const std::string& value) {
    // The field's formatter would refuse a string; the value goes in as the number it is.
    m_valueTextField->setObjectValue(fieldValue(objectValueFromString(value)));
}

void NumberEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    // Resetting first means that a null or empty set leaves a blank, enabled field and not the
    // number of an earlier tag.
    resetComponents();
    if (!valueSet || valueSet->tagItems.empty()) return;
    // The first tag of the set stands for the whole set: its converter reads the value and its
    // formatter bounds the field. Both must be in place before showValue(), which converts through
    // m_tagItem.
    m_tagItem = valueSet->tagItems.front();
    m_valueTextField->setFormatter(numberFormatter(*m_tagItem));
    m_valueTextField->setEnabled(valueSet->isEditable);
    if (auto value = valueSet->value.oneValue())
        showValue(*value);
    else
        m_valueTextField->setStringValue("");
}

void NumberEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    // A null row and a row without custom value settings end alike, with the field as
    // resetComponents() left it.
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    m_valueTextField->setFormatter(numberFormatter(*m_tagItem));
    showValue(settings->value);
}

std::optional<std::string> NumberEditionViewController::editedStringValue() const {
    auto value = m_valueTextField->objectValue();
    // While the field is being edited it holds the text typed so far, which its formatter reads.
    if (const auto* text = std::any_cast<std::string>(&value)) {
        // Text the formatter cannot read, or a field without a number formatter, becomes an empty
        // any and from there an absent typed value.
        auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(m_valueTextField->formatter());
        auto number = formatter ? formatter->number(*text) : std::nullopt;
        value = number ? std::any(*number) : std::any();
    }
    // An absent string turns into an empty one here, so this editor always answers with a string,
    // where the speed editor passes the absence on.
    return stringFromObjectValue(typedValue(value)).value_or(std::string());
}

void NumberEditionViewController::changeNumber(const foundation::Ref<foundation::Object>&) {
    userDidEditValue();
}

void NumberEditionViewController::controlTextDidChange(appkit::TextField&) {
    userDidEditValue();
}

const EditorClass& EditorClasses::NumberEditionViewController() {
    static const detail::FormattedValueClass editorClass(
        "NumberEditionViewController", "NumberEditionView",
        detail::editorType<velloran::NumberEditionViewController>(),
        [](const tagwright::TagItem& item, const std::string& value) {
            // numberString() gives nothing for a value that does not convert to a number, so the
            // raw string is handed over beside it.
            return detail::orValue(numberString(item, value), value);
        });
    return editorClass;
}

} // namespace velloran
