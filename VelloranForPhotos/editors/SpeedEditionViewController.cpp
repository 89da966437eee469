/*
 * Keeps a shutter speed as a count of seconds in one text field and converts it from and to the
 * tag's stored string. The field is the single source of the edited value: a pop-up item merely
 * writes 1/N into it, and editedStringValue() reads nothing else. The load methods set m_tagItem
 * before they call showValue(), because both conversions need the tag. Typing and picking a
 * fraction each report through userDidEditValue().
 */
#include <VelloranForPhotos/editors/SpeedEditionViewController.h>

#include "EditorClass_p.h"

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <quillet/ui/ControlHelpers.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/Window.h>

#include <foundation/NumberFormatter.h>

#include <cstdint>
#include <initializer_list>
#include <variant>

#include <VelloranForPhotos/editors/TagItemDisplay.h>

namespace velloran {

SpeedEditionViewController::SpeedEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void SpeedEditionViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = SpeedEditionViewController;
    table.add("speedValueField", &Self::m_speedValueField);
    table.add("speed10PopUpButton", &Self::m_speed10PopUpButton);
    table.add("speed100PopUpButton", &Self::m_speed100PopUpButton);
    table.add("speed1000PopUpButton", &Self::m_speed1000PopUpButton);
    table.add("speed10000PopUpButton", &Self::m_speed10000PopUpButton);
    table.add("speedLayoutStackView", &Self::m_speedLayoutStackView);
}

void SpeedEditionViewController::registerActions(foundation::ActionTable& table) {
    table.add("changeValue:", &SpeedEditionViewController::changeValue);
    table.add("changeNumber:", &SpeedEditionViewController::changeNumber);
}

// Appends the fractions to the menus of the four pop-ups. Items already in a menu stay, and a
// second call would add the fractions again.
void SpeedEditionViewController::setupComponents() {
    struct Row {
        appkit::PopUpButton* popUp;
        std::initializer_list<long> denominators;
    };
    // Row is a plain aggregate, which lets each list's backing array live as long as rows. With a
    // constructor that took the list, the array would be gone before the loop reads it.
    const Row rows[] = {
        {m_speed10PopUpButton.get().get(), {1, 2, 4, 8, 10}},
        {m_speed100PopUpButton.get().get(), {15, 25, 30, 50, 60, 100}},
        {m_speed1000PopUpButton.get().get(), {125, 200, 250, 500, 1000}},
        {m_speed10000PopUpButton.get().get(), {2000, 4000, 5000, 8000, 10000}},
    };
    for (const auto& row : rows) {
        auto menu = row.popUp->menu();
        if (!menu) continue;
        for (long denominator : row.denominators) {
            // The denominator travels as the item's tag, where changeValue() finds it: the item "1
            // / 250" carries 250. The title is just for show and is not parsed back.
            auto item = quillet::menuItem("1 / " + std::to_string(denominator), denominator);
            item->setTarget(selfRef());
            item->setAction(foundation::Selector("changeValue:"));
            menu->addItem(item);
        }
    }
}

void SpeedEditionViewController::resetComponents() {
    m_speedValueField->setStringValue("");
}

void SpeedEditionViewController::focusComponents() {
    if (!isViewLoaded() || !m_speedValueField) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_speedValueField.ifConnected());
}

void SpeedEditionViewController::setShouldShrinkContent(bool shrink) {
    m_speedLayoutStackView->setOrientation(shrink ? appkit::LayoutOrientation::vertical
                                                  : appkit::LayoutOrientation::horizontal);
}

// The tag's converter may read a number as a double or as a 64-bit integer, and both come out as a
// double. No tag, an unreadable string or a value of another kind gives nothing.
std::optional<double> SpeedEditionViewController::doubleValueFromString(const std::string& value) const {
    if (!m_tagItem) return std::nullopt;
    auto typed = ledgerine::converter(*m_tagItem)->typedValueFromStringValue(value);
    if (!typed) return std::nullopt;
    if (const auto* real = std::get_if<double>(&*typed)) return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&*typed)) return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<std::string>
SpeedEditionViewController::stringFromDoubleValue(std::optional<double> value) const {
    if (!m_tagItem) return std::nullopt;
    std::optional<ledgerine::TypedValue> typed;
    // An absent number is still passed to the conversion as an absent typed value, so the string
    // for "no value" is decided there and not here.
    if (value) typed = *value;
    return ledgerine::stringValueFromTypedValue(*m_tagItem, typed);
}

void SpeedEditionViewController::changeValue(const foundation::Ref<foundation::Object>& sender) {
    auto item = foundation::dynamicCast<appkit::MenuItem>(sender);
    // The tag becomes the divisor, so 0 must not get through. Senders that are not menu items and
    // items with a tag below 1 leave the field as it is.
    if (!item || item->tag() < 1) return;
    // A tag of 250 puts 0.004 into the field. The edit is reported after this, when the field
    // already holds the new number.
    m_speedValueField->setDoubleValue(1.0 / static_cast<double>(item->tag()));
    userDidEditValue();
}

void SpeedEditionViewController::changeNumber(const foundation::Ref<foundation::Object>&) {}

void SpeedEditionViewController::controlTextDidChange(appkit::TextField&) {
    userDidEditValue();
}

void SpeedEditionViewController::showValue(const std::string& value) {
    auto number = doubleValueFromString(value);
    // A string that does not convert gives an empty any, so the field is handed no number and not
    // a 0.
    m_speedValueField->setObjectValue(number ? std::any(*number) : std::any());
}

void SpeedEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    m_speedValueField->setStringValue("");
    if (!valueSet || valueSet->tagItems.empty()) return;
    // The first tag of the set stands for the whole set. It is stored before showValue(), which
    // would find no number without it.
    m_tagItem = valueSet->tagItems.front();
    if (auto value = valueSet->value.oneValue()) showValue(*value);
}

void SpeedEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    m_speedValueField->setStringValue("");
    // A null row or one without custom value settings stops here with the field already cleared.
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    showValue(settings->value);
}

std::optional<std::string> SpeedEditionViewController::editedStringValue() const {
    auto value = m_speedValueField->objectValue();
    // While the field is edited it holds the text typed so far, which its formatter reads.
    if (const auto* text = std::any_cast<std::string>(&value)) {
        auto formatter = foundation::dynamicCast<foundation::NumberFormatter>(m_speedValueField->formatter());
        // Text that cannot be read, or a field without a number formatter, leaves an empty any,
        // which the cast below turns into an absent number.
        auto number = formatter ? formatter->number(*text) : std::nullopt;
        value = number ? std::any(*number) : std::any();
    }
    // The cast matches a double exactly; content of another type counts as no number. Without a
    // tag the result is nullopt.
    const auto* number = std::any_cast<double>(&value);
    return stringFromDoubleValue(number ? std::optional<double>(*number) : std::nullopt);
}

const EditorClass& EditorClasses::SpeedEditionViewController() {
    static const detail::FormattedValueClass editorClass(
        "SpeedEditionViewController", "SpeedEditionView",
        detail::editorType<velloran::SpeedEditionViewController>(),
        [](const tagwright::TagItem& item, const std::string& value) {
            // The list text is the fraction, not the seconds of the field. fractionString() gives
            // nothing for a value that is no number, so the raw string goes along with it.
            return detail::orValue(fractionString(item, value), value);
        });
    return editorClass;
}

} // namespace velloran
