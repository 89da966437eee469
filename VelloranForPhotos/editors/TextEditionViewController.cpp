/*
 * Carries a tag's value between its stored string and one text view, and describes this editor to
 * the code that lists editors. Both loads start from resetComponents, remember the tag item and
 * pass the value through shownText; editedStringValue sends the typed text through the same
 * function on its way out. The text view calls back through its delegate for an undo manager, for
 * each change and for a paste, which is checked against the remembered tag. TextClass works
 * without an editor instance: it builds row contents from table values and preset entries.
 */
#include <VelloranForPhotos/editors/TextEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/kit/PlaceholderTextView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/model/EditionError.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/TagValueRules.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <appkit/OutletTable.h>
#include <appkit/Window.h>

#include <graphics/Font.h>

#include <foundation/UndoManager.h>

#include <tagwright/TagItem.h>

#include <algorithm>

namespace velloran {

TextEditionViewController::TextEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass),
      m_localEditionUndoManager(foundation::make<foundation::UndoManager>()) {}

void TextEditionViewController::registerOutlets(appkit::OutletTable& table) {
    table.add("customValueTextView", &TextEditionViewController::m_customValueTextView);
}

void TextEditionViewController::setupComponents() {
    m_customValueTextView->setPlaceholderString(localized("EditionViewEnterValueHereTitle"));
    m_customValueTextView->setAllowsUndo(true);
    m_customValueTextView->setFont(graphics::Font::userFont(13));
    // Without the delegate the view would not get the editor's own undo manager, report its
    // changes or ask about a paste.
    m_customValueTextView->setDelegate(selfRef());
}

// Both loads begin here, so one that returns early leaves an empty, editable view and not the text
// or the read-only state of the tag before.
void TextEditionViewController::resetComponents() {
    m_customValueTextView->setString("");
    m_customValueTextView->setPlaceholderString(localized("EditionViewEnterValueHereTitle"));
    m_customValueTextView->setEditable(true);
    m_customValueTextView->setFocusRingType(appkit::FocusRingType::exterior);
}

void TextEditionViewController::focusComponents() {
    // An editor whose view is not loaded, or is not in a window yet, ignores the call.
    if (!isViewLoaded() || !m_customValueTextView) return;
    if (auto window = view()->window()) window->makeFirstResponder(m_customValueTextView.ifConnected());
}

// Used in both directions, for the text shown and for the text read back. With no tag item there
// is no converter and the text passes unchanged.
std::string TextEditionViewController::shownText(const std::string& value) const {
    if (!m_tagItem) return value;
    return ledgerine::converter(*m_tagItem)->normalizedStringValue(value).value_or(std::string());
}

void TextEditionViewController::loadTagValueSet(const ledgerine::ValueSet* valueSet) {
    resetComponents();
    if (!valueSet || valueSet->tagItems.empty()) return;
    const bool editable = valueSet->isEditable;
    // The first item stands for the whole set: its converter and its rules serve the display, the
    // value read back and the paste checks. The pointer does not own the item, which must outlive
    // its use here.
    m_tagItem = valueSet->tagItems.front();
    auto& textView = *m_customValueTextView;
    textView.setPlaceholderString(
        localized(editable ? "EditionViewEnterValueHereTitle" : "EditionViewTagCannotBeEditedTitle"));
    textView.setEditable(editable);
    textView.setFocusRingType(editable ? appkit::FocusRingType::exterior : appkit::FocusRingType::none);
    // When the set gives no one value, the view keeps the empty text of the reset.
    if (auto value = valueSet->value.oneValue()) textView.setString(shownText(*value));
}

void TextEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    resetComponents();
    const auto* settings = rowValue ? rowValue->edition.customValueSettings() : nullptr;
    if (!settings) return;
    m_tagItem = rowValue->tagItem;
    m_customValueTextView->setString(shownText(settings->value));
}

// The result always holds a string: an empty one when there is no tag item or the text does not
// convert. It never gives none, which is how an editor with nothing to store answers.
std::optional<std::string> TextEditionViewController::editedStringValue() const {
    if (!m_tagItem) return std::string();
    return shownText(m_customValueTextView->string());
}

foundation::Ref<foundation::UndoManager>
TextEditionViewController::undoManagerForTextView(appkit::TextView&) {
    return m_localEditionUndoManager;
}

void TextEditionViewController::textDidChange(appkit::TextView&) {
    userDidEditValue();
}

std::optional<std::string> TextEditionViewController::pasteRefusal(appkit::TextView& textView,
                                                                   foundation::Range range,
                                                                   const std::string& text) {
    if (!m_tagItem) return std::nullopt;
    // The pasted text itself (a character the tag cannot store), then, for a tag of one value, the
    // value it makes (a length the tag cannot hold).
    auto fault = ledgerine::valueFault(*m_tagItem, text);
    if (!fault && !m_tagItem->isInSequence()) {
        std::string value = textView.string();
        // A start past the end would make replace throw, so it is held to the size: at 9 in a text
        // of 5 the paste is appended at 5. A length that runs past the end is cut by replace
        // itself.
        value.replace(std::min(range.location, value.size()), range.length, text);
        fault = ledgerine::valueFault(*m_tagItem, shownText(value));
    }
    // A fault of a lesser severity lets the paste through.
    if (!fault || fault->severity != ledgerine::ValueFault::Severity::refused) return std::nullopt;
    // Said as the edit says it when the same value is typed and applied.
    return ledgerine::EditionError(ledgerine::EditionError::Code::valueRefused, {},
                                   m_tagItem->name().rawValue(), fault->rule)
        .what();
}

namespace {

class TextClass final : public detail::NamedClass {
public:
    TextClass()
        : NamedClass("TextEditionViewController", "TextEditionView",
                     detail::editorType<TextEditionViewController>()) {}

    ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        // A row without one value keeps the item the base class made. A value that does not
        // convert is shown here as stored, where shownText would give an empty text.
        if (auto value = detail::oneValue(rowValue))
            content.item = ContentValue::action(
                std::nullopt,
                detail::orValue(ledgerine::converter(*rowValue.tagItem)->normalizedStringValue(*value),
                                *value));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        // Named by exclusion, so an edition added to the enumeration counts as supported here
        // until it is listed.
        return detail::allCasesExcept(
            {FlatPresetEdition::sortInAscendingOrder, FlatPresetEdition::sortInDescendingOrder});
    }
    bool supportsAppendPrependAction() const override { return true; }
    ContentValue
    contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = detail::customValue(rowValue))
            detail::applyInsertionRule(content, *settings,
                                       {"PresetEditionReplaceTextActionLabel",
                                        "PresetEditionPrependTextActionLabel",
                                        "PresetEditionAppendTextActionLabel"},
                                       [](std::string label, const std::string& value) {
                                           // The preset's value goes into the row as it is handed
                                           // over, with no conversion at this point.
                                           return ContentValue::action(std::move(label), value);
                                       });
        return content;
    }
};

} // namespace

const EditorClass& EditorClasses::TextEditionViewController() {
    static const TextClass editorClass;
    return editorClass;
}

} // namespace velloran
