/*
 * Edits a true or false tag through a pop-up button, and describes that editor to the rest of the
 * program. Loading a value set or a preset row resets the pop-up, remembers the tag and turns the
 * stored text into an item index through the tag's converter. Reading the edited value goes the
 * other way, from the selected index to text. The editor class at the end lists the preset
 * editions on offer and how a preset entry is displayed.
 */
#include <VelloranForPhotos/editors/BooleanEditionViewController.h>

#include "EditorClass_p.h"

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/Window.h>

#include <variant>

#include "DisplayText_p.h"
#include <VelloranForPhotos/editors/TagItemDisplay.h>

namespace velloran {

BooleanEditionViewController::BooleanEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

void BooleanEditionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("valuePopUpButton", &BooleanEditionViewController::m_valuePopUpButton);
}

void BooleanEditionViewController::registerActions(foundation::ActionTable& table) {
    table.add("changeValue:", &BooleanEditionViewController::changeValue);
}

void BooleanEditionViewController::resetComponents() {
    // Index -1 leaves the pop-up with no item selected, which stands for no value or an unclear
    // one.
    m_valuePopUpButton->selectItemAt(-1);
    m_valuePopUpButton->setEnabled(true);
}

// May be called before the view is loaded, before the outlet is connected or while the view is in
// no window; each case is passed over quietly.
void BooleanEditionViewController::focusComponents() {
    if (!isViewLoaded() || !m_valuePopUpButton) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_valuePopUpButton.ifConnected());
}

int BooleanEditionViewController::valueIndexFromString(const std::optional<std::string>& value) const {
    if (!m_tagItem) return -1;
    auto typed = ledgerine::converter(*m_tagItem)->typedValueFromStringValue(value);
    // The typed value may be missing or hold another type than bool; get_if then gives null and
    // the result is -1. Text the converter reads as true gives 0, and as false gives 1.
    const auto* flag = typed ? std::get_if<bool>(&*typed) : nullptr;
    if (!flag) return -1;
    return *flag ? 0 : 1;
}

std::string BooleanEditionViewController::stringFromValueIndex(long index) const {
    if (!m_tagItem) return {};
    // Stays empty for an index other than 0 or 1, such as the -1 of a pop-up without a selection;
    // the converter then gets no value, and a missing result becomes an empty string.
    std::optional<ledgerine::TypedValue> value;
    if (index == 0) value = true;
    if (index == 1) value = false;
    return ledgerine::converter(*m_tagItem)->stringValueFromTypedValue(value).value_or(std::string());
}

void BooleanEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    // Leaves after the reset, so front() is not called on an empty list and the pop-up shows no
    // choice.
    if (!valueSet || valueSet->tagItems.empty()) return;
    // The tag has to be set before valueIndexFromString() is called below, since that answers -1
    // without one. The pointer is borrowed, not owned.
    m_tagItem = valueSet->tagItems.front();
    m_valuePopUpButton->setEnabled(valueSet->isEditable);
    auto value = valueSet->value.oneValue();
    // Without one value to show, nothing is selected, so the user is not shown a yes or no that
    // the value set does not give.
    m_valuePopUpButton->selectItemAt(value ? valueIndexFromString(value) : -1);
}

void BooleanEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    // An edition without custom value settings has no text to show; the pop-up then stays as the
    // reset left it.
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    m_valuePopUpButton->selectItemAt(valueIndexFromString(settings->value));
}

std::optional<std::string> BooleanEditionViewController::editedStringValue() const {
    return stringFromValueIndex(m_valuePopUpButton->indexOfSelectedItem());
}

void BooleanEditionViewController::changeValue(const foundation::Ref<foundation::Object>&) {
    userDidEditValue();
}

namespace {

class BooleanClass final : public detail::NamedClass {
public:
    BooleanClass()
        : NamedClass("BooleanEditionViewController", "BooleanEditionView",
                     detail::editorType<BooleanEditionViewController>()) {}

    // The order is kept as listed; the set leaves editing to a yes or no choice plus the editions
    // that need no typed text.
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue,     FlatPresetEdition::removeCurrentValue,
                FlatPresetEdition::restoreOriginalValue, FlatPresetEdition::copyOtherTagValue,
                FlatPresetEdition::editCurrentValue,     FlatPresetEdition::trimWhitespacesText};
    }
    ContentValue
    contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override {
        // The base class's content stands for editions without a custom value. With one, the item
        // becomes the capitalized title of the boolean and the mode is set back to its default.
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = detail::customValue(rowValue)) {
            content.item =
                ContentValue::text(detail::capitalized(booleanTitle(*rowValue.tagItem, settings->value)));
            content.mode = ContentValue::Mode();
        }
        return content;
    }
};

} // namespace

// The static object is made on the first call and shared afterwards, so callers can hold on to the
// reference.
const EditorClass& EditorClasses::BooleanEditionViewController() {
    static const BooleanClass editorClass;
    return editorClass;
}

} // namespace velloran
