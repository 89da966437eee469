/*
 * Registers text views, text fields and date pickers with the accessible families, then answers
 * for them: role, name, states, contents and edits. Nearly every method works out afresh which of
 * the three classes the view is, so a view that has gone falls through to the last, plainest
 * answer. Reading uses a field's live editor while there is one and its stored string otherwise.
 * The calls that move the caret, select or replace all get their target from editor(true), which
 * may move the focus, and all set the range through setSelection().
 */
#include "TextAccessible.h"

#include "AccessibleFamilies.h"

#include <appkit/DatePicker.h>
#include <appkit/SearchField.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/Window.h>

#include <algorithm>

namespace screen {

namespace {

// The family guarded by this test has no maker, so ViewAccessible::make() returns null for a field
// editor and it gets no node of its own.
bool isFieldEditor(const appkit::View& view) {
    auto* text = dynamic_cast<const appkit::TextView*>(&view);
    return text && text->isFieldEditor();
}

// The field editor speaks through the field it edits.
const AccessibleFamilies::ForClass<appkit::TextView> fieldEditorFamily("spoken for by its field", nullptr,
                                                                       isFieldEditor);
const AccessibleFamilies::ForClass<appkit::TextView> textViewFamily("text", makeAccessible<TextAccessible>);
const AccessibleFamilies::ForClass<appkit::TextField> textFieldFamily("text", makeAccessible<TextAccessible>);
const AccessibleFamilies::ForClass<appkit::DatePicker> datePickerFamily("text",
                                                                        makeAccessible<TextAccessible>);

using foundation::dynamicCast;

// Clamps both ends to the string, so a selection reaching past the text gives no offset outside
// it, and puts the caret at the selection's end. With 5 characters and a selection at 3 of length
// 10, start is 3, and end and caret are both 5.
AccessibleText editorText(const appkit::TextView& editor) {
    const auto range = editor.selectedRange();
    const auto& string = editor.string();
    const std::size_t start = std::min(range.location, string.size());
    const std::size_t end = std::min(range.location + range.length, string.size());
    return {string, end, start, end};
}

} // namespace

TextAccessible::TextAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_ENTRY) {}

bool TextAccessible::isEditable() const {
    auto view = this->view();
    if (auto field = dynamicCast<appkit::TextField>(view)) return field->isEditable();
    if (auto text = dynamicCast<appkit::TextView>(view)) return text->isEditable();
    return false;
}

// Asked of the view on each call, so it follows a field that is switched between editable and not.
// A date picker offers text only, since isEditable() knows just fields and text views.
unsigned TextAccessible::interfaces() const {
    return accessible::text | (isEditable() ? accessible::editableText : 0);
}

AtkRole TextAccessible::role() const {
    auto view = this->view();
    if (dynamicCast<appkit::DatePicker>(view)) return ATK_ROLE_DATE_EDITOR;
    if (dynamicCast<appkit::TextView>(view)) return ATK_ROLE_TEXT;
    return isEditable() ? ATK_ROLE_ENTRY : ATK_ROLE_LABEL;
}

// An empty answer is what lets name() go on to the label beside the field and, last of all, to
// fallbackName().
std::string TextAccessible::ownName() const {
    auto field = dynamicCast<appkit::TextField>(view());
    if (!field) return {};
    // A label is its text; a field's text is its value, which its label names.
    if (!field->isEditable()) return field->stringValue();
    return {};
}

std::string TextAccessible::fallbackName() const {
    auto view = this->view();
    if (auto field = dynamicCast<appkit::TextField>(view)) {
        // The plain placeholder wins over the attributed one; the fixed word for a search field is
        // reached only when it has neither.
        if (!field->placeholderString().empty()) return field->placeholderString();
        if (field->placeholderAttributedString()) return field->placeholderAttributedString()->string();
        // What the platform's search field shows while it is empty.
        if (dynamicCast<appkit::SearchField>(view)) return "Search";
        return {};
    }
    if (auto text = dynamicCast<appkit::TextView>(view))
        if (auto placeholder = text->placeholderAttributedString()) return placeholder->string();
    if (auto picker = dynamicCast<appkit::DatePicker>(view)) {
        // What kind of date it takes, as the desktop names a date control without a label.
        if (picker->datePickerStyle() == appkit::DatePickerStyle::clockAndCalendar) return "Calendar";
        bool date = false;
        bool time = false;
        // Era, day period and other units count for neither side. Hour and minute give "Time", day
        // and hour give "Date and Time", and a picker with no elements ends as "Date".
        for (const auto& element : picker->elements()) {
            using Unit = appkit::DatePicker::Unit;
            date = date || element.unit == Unit::year || element.unit == Unit::month ||
                   element.unit == Unit::day;
            time = time || element.unit == Unit::hour || element.unit == Unit::minute ||
                   element.unit == Unit::second;
        }
        return date && time ? "Date and Time" : time ? "Time" : "Date";
    }
    return {};
}

bool TextAccessible::takesLabelBeside() const {
    return role() != ATK_ROLE_LABEL;
}

bool TextAccessible::isInteractive() const {
    return role() != ATK_ROLE_LABEL;
}

void TextAccessible::addStates(AccessibleStates& states) const {
    // Has to run first: the lines below overrule some of what it sets, the focusable state above
    // all.
    ViewAccessible::addStates(states);
    auto view = this->view();
    const bool editable = isEditable();
    states.set(ATK_STATE_EDITABLE, editable);
    if (auto field = dynamicCast<appkit::TextField>(view)) {
        states.add(ATK_STATE_SINGLE_LINE);
        if (field->isSelectable()) states.add(ATK_STATE_SELECTABLE_TEXT);
        if (field->isSelectable() && !editable) states.add(ATK_STATE_READ_ONLY);
        // Takes back the focusable state that the base gives to an enabled control accepting the
        // focus.
        if (!field->isSelectable()) states.set(ATK_STATE_FOCUSABLE, false);
    } else if (auto text = dynamicCast<appkit::TextView>(view)) {
        states.add(ATK_STATE_MULTI_LINE);
        states.add(ATK_STATE_SELECTABLE_TEXT);
        states.set(ATK_STATE_READ_ONLY, !editable);
        // The base adds this state to controls only, so a selectable text view gets it here.
        if (text->isSelectable()) states.add(ATK_STATE_FOCUSABLE);
    }
}

std::optional<AccessibleText> TextAccessible::text() const {
    auto view = this->view();
    if (auto field = dynamicCast<appkit::TextField>(view)) {
        // While a field is being edited, the text, caret and selection come from its editor; the
        // stored string carries no selection.
        if (auto editing = field->currentEditor()) return editorText(*editing);
        return AccessibleText{field->stringValue()};
    }
    if (auto text = dynamicCast<appkit::TextView>(view)) return editorText(*text);
    if (auto picker = dynamicCast<appkit::DatePicker>(view)) {
        AccessibleText shown{picker->shownText()};
        const auto elements = picker->elements();
        // The caret stands at the start of the selected element; with none selected, or an index
        // beyond the elements, it keeps its default.
        if (auto selected = picker->selectedElement(); selected && *selected < elements.size())
            shown.caret = elements[*selected].location;
        return shown;
    }
    return std::nullopt;
}

Ref<appkit::TextView> TextAccessible::editor(bool focus) const {
    auto view = this->view();
    auto window = view ? view->window() : nullptr;
    if (!window) return nullptr;
    if (auto field = dynamicCast<appkit::TextField>(view)) {
        // The editor is asked for again after the focus moves, because a field gains one by taking
        // the focus; it is still null if the field could not take it.
        if (!field->currentEditor() && focus) window->makeFirstResponder(field);
        return field->currentEditor();
    }
    if (auto text = dynamicCast<appkit::TextView>(view)) {
        if (window->firstResponder() != text && focus) window->makeFirstResponder(text);
        return window->firstResponder() == text ? text : nullptr;
    }
    return nullptr;
}

bool TextAccessible::setCaret(std::size_t offset) {
    return setSelection(offset, offset);
}

bool TextAccessible::setSelection(std::size_t start, std::size_t end) {
    auto editing = editor(true);
    if (!editing) return false;
    const auto size = editing->string().size();
    // The start is clamped first because std::clamp needs its lower bound not above its upper one.
    // In a text of 5, (2, 9) selects 3 characters from 2, and (7, 3) becomes an empty selection at
    // 5.
    start = std::min(start, size);
    end = std::clamp(end, start, size);
    editing->setSelectedRange({start, end - start});
    return true;
}

bool TextAccessible::replaceText(std::size_t start, std::size_t end, const std::string& text) {
    // Tested before editor(true), so that a refused edit does not move the focus.
    if (!isEditable()) return false;
    auto editing = editor(true);
    auto window = editing ? view()->window() : nullptr;
    if (!window) return false;
    if (!setSelection(start, end)) return false;
    if (text.empty()) {
        if (end > start) editing->deleteBackward();
    } else {
        // Typing goes through the window rather than the editor, so the span must already be
        // selected. Replacing 1 to 3 of "hello" with "a" selects "el" and leaves "halo".
        window->inputText(text);
    }
    return true;
}

} // namespace screen
