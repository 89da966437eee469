/*
 * Builds what tag rows and preset entry rows show, and lists the editions an editor class offers.
 * The base rules fill a whole ContentValue: title, tag name, source, item and mode. The formatted
 * and date classes call them first, then replace the item, and for preset entries the mode, only
 * when the row has exactly one value or the entry holds a custom value. Otherwise the base's
 * placeholder or edition text stays. No method changes its class object; each result is built
 * afresh from the row passed in.
 */
#include <VelloranForPhotos/editors/EditorClass.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/TagItemDisplay.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <tagwright/TagItem.h>

#include <foundation/Fatal.h>

#include <algorithm>
#include <string>
#include <variant>

namespace velloran {

namespace {

using ledgerine::PresetEdition;
using Insertion = PresetEdition::Insertion;

std::string_view customActionKey(PresetEdition::UseCustomActionSettings::Action action) {
    using Action = PresetEdition::UseCustomActionSettings::Action;
    switch (action) {
    case Action::removeCurrentValue:
        return "PresetEditionRemoveCurrentValue";
    case Action::restoreOriginalValue:
        return "PresetEditionRestoreOriginalValue";
    case Action::lowercase:
        return "PresetEditionLowercaseText";
    case Action::uppercase:
        return "PresetEditionUppercaseText";
    case Action::capitalize:
        return "PresetEditionCapitalizeText";
    case Action::trimWhitespaces:
        return "PresetEditionTrimText";
    case Action::sortAscending:
        return "PresetEditionAscendingSort";
    case Action::sortDescending:
        return "PresetEditionDescendingSort";
    }
    // With no default in the switch, a compiler can warn when an action is added without a key;
    // this line only answers a value outside the cases.
    return "PresetEditionRemoveCurrentValue";
}

std::string_view copyTagValueKey(const PresetEdition::CopyTagValueSettings& settings) {
    using Formatter = PresetEdition::CopyTagValueSettings::Formatter;
    // Every formatter but pretty counts as raw, so a raw prepend gives
    // "PresetEditionTagCopyRawPrepend".
    const bool pretty = settings.formatter == Formatter::pretty;
    switch (settings.insertion) {
    case Insertion::replace:
        return pretty ? "PresetEditionTagCopyPrettyReplace" : "PresetEditionTagCopyRawReplace";
    case Insertion::prepend:
        return pretty ? "PresetEditionTagCopyPrettyPrepend" : "PresetEditionTagCopyRawPrepend";
    case Insertion::append:
        return pretty ? "PresetEditionTagCopyPrettyAppend" : "PresetEditionTagCopyRawAppend";
    }
    return "PresetEditionTagCopyPrettyReplace";
}

std::string_view customValueKey(Insertion insertion) {
    switch (insertion) {
    case Insertion::replace:
        return "PresetEditionReplaceCustomValue";
    case Insertion::prepend:
        return "PresetEditionPrependCustomValue";
    case Insertion::append:
        return "PresetEditionAppendCustomValue";
    }
    return "PresetEditionReplaceCustomValue";
}

// The text of a preset entry's edition, with the tag name or values the edition carries as arguments.
std::string presetEditionText(const PresetEdition& edition) {
    // The kind decides which settings may be dereferenced: each case reads only those of its own
    // kind. A new kind needs its own case, or its rows show an empty text.
    switch (edition.kind()) {
    case PresetEdition::Kind::keep:
        return localized("PresetEditionKeepCurrentValue");
    case PresetEdition::Kind::customAction:
        return localized(customActionKey(edition.customActionSettings()->action));
    case PresetEdition::Kind::copyTagValue: {
        const auto& settings = *edition.copyTagValueSettings();
        return localized(copyTagValueKey(settings), {settings.tagName.rawValue()});
    }
    case PresetEdition::Kind::customValue: {
        const auto& settings = *edition.customValueSettings();
        return localized(customValueKey(settings.insertion), {settings.value});
    }
    case PresetEdition::Kind::searchAndReplace: {
        const auto& settings = *edition.searchAndReplaceSettings();
        return localized("PresetEditionFindAndReplaceActionLabel", {settings.search, settings.value});
    }
    }
    return {};
}

} // namespace

bool EditorClass::isSubclass(const EditorClass& of) const {
    // Walks up from this object until the base's null superclass ends the loop. The comparison is
    // by address, so a class counts as a subclass of itself on the first step.
    for (const auto* current = this; current; current = current->m_superclass)
        if (*current == of) return true;
    return false;
}

// The row's tag item must not be null. Subclasses rely on this method for everything but the item
// text, so a field left unset here stays unset in their rows.
ContentValue EditorClass::contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const {
    const auto& item = *rowValue.tagItem;
    // A copy from another place of the file names that place, so that the rows of one tag tell apart.
    ContentValue content(rowValue.isCopy() ? item.displayName() + " (" + rowValue.location + ")"
                                           : item.displayName());
    content.alternateTitle = item.tagName().rawValue();
    content.notes = notes(item);
    // Without the row's earlier content, so that contents rebuilt on every reload never nest.
    auto source = rowValue;
    source.content.reset();
    content.source = std::move(source);

    const auto& value = rowValue.value();
    switch (value.kind()) {
    case ledgerine::MultiValuedString::Kind::one:
        content.item = ContentValue::text(*value.oneValue());
        break;
    // Several values are not listed: a localized label stands in for them, in italic so that it
    // doesn't read as a stored value. The row without a value is also marked secondary.
    case ledgerine::MultiValuedString::Kind::several:
        content.item = ContentValue::text(localized("EditionViewTagMuliValueTitle"));
        content.mode = ContentValue::Mode::italic;
        break;
    case ledgerine::MultiValuedString::Kind::none:
        content.item = ContentValue::text(localized("EditionViewTagNoValueTitle"));
        content.mode = ContentValue::Mode{ContentValue::Mode::italic, ContentValue::Mode::secondary};
        break;
    }
    if (!rowValue.isEditable) content.subtitle = localized("EditionViewTagCannotBeEditedTitle");
    // Must come after the switch, which assigns the whole mode in two of its cases and would wipe
    // the flag. An edited row without a value ends up italic, secondary and edited.
    if (rowValue.isEdited) content.mode.insert(ContentValue::Mode::edited);
    return content;
}

std::vector<FlatPresetEdition> EditorClass::supportedFlatPresetEditions() const {
    auto cases = FlatPresetEdition::allCases();
    return {cases.begin(), cases.end()};
}

std::vector<FlatActionEdition> EditorClass::supportedFlatActionEditions() const {
    std::vector<FlatActionEdition> editions;
    // Goes through the virtual method, so a class that narrows its preset editions narrows these
    // as well: KeepOnlyClass gets a single action without overriding this one.
    for (auto edition : supportedFlatPresetEditions())
        editions.push_back(FlatActionEdition::presetEdition(edition));
    return editions;
}

bool EditorClass::supportsAppendPrependAction() const {
    return false;
}

ContentValue
EditorClass::contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const {
    const auto& item = *rowValue.tagItem;
    ContentValue content(item.displayName());
    content.alternateTitle = item.tagName().rawValue();
    content.source = rowValue;
    content.item = ContentValue::text(presetEditionText(rowValue.edition));
    // An entry that keeps the value is marked secondary as well as italic, which sets it apart
    // from entries that change something.
    content.mode = rowValue.edition.isKeep()
                       ? ContentValue::Mode{ContentValue::Mode::italic, ContentValue::Mode::secondary}
                       : ContentValue::Mode::italic;
    return content;
}

std::string_view EditorClass::defaultNibName() const {
    // Nothing is returned after this call, so the method depends on fatal() not coming back.
    foundation::fatal("defaultNibName should be overridden");
}

foundation::Ref<GenericEditionViewController> EditorClass::make() const {
    foundation::fatal(std::string(m_name) + " has no editor to make");
}

namespace detail {

std::vector<FlatPresetEdition> allCasesExcept(std::initializer_list<FlatPresetEdition> excluded) {
    auto cases = FlatPresetEdition::allCases();
    std::vector<FlatPresetEdition> list(cases.begin(), cases.end());
    for (auto edition : excluded) {
        auto found = std::find(list.begin(), list.end(), edition);
        // Erasing in place keeps the others in order. An edition excluded twice is no longer found
        // the second time, and the check then avoids erasing end(), which is undefined.
        if (found != list.end()) list.erase(found);
    }
    return list;
}

std::vector<FlatPresetEdition> valueEditions() {
    return allCasesExcept({FlatPresetEdition::lowercaseText, FlatPresetEdition::uppercaseText,
                           FlatPresetEdition::capitalizeText, FlatPresetEdition::sortInAscendingOrder,
                           FlatPresetEdition::sortInDescendingOrder});
}

std::optional<std::string> oneValue(const ledgerine::TagValueTableRowValue& rowValue) {
    return rowValue.value().oneValue();
}

// Null when the edition is of another kind, so callers test it before reading the value. The
// pointer passes no ownership.
const PresetEdition::UseCustomValueSettings*
customValue(const ledgerine::PresetEditionTableRowValue& rowValue) {
    return rowValue.edition.customValueSettings();
}

// Only a missing text falls back to the value; a text that is present but empty is returned as it
// is.
std::string orValue(std::optional<std::string> text, const std::string& value) {
    return text ? std::move(*text) : value;
}

ContentValue
FormattedValueClass::contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const {
    auto content = NamedClass::contentFromTagValue(rowValue);
    // Replaces the item alone, so the subtitle and the edited flag set by the base rule survive.
    // Rows with no value or several keep the base's placeholder, and the formatter never sees
    // them.
    if (auto value = oneValue(rowValue))
        content.item = ContentValue::text(m_formatter(*rowValue.tagItem, *value));
    return content;
}

ContentValue
FormattedValueClass::contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const {
    auto content = NamedClass::contentFromPresetEntry(rowValue);
    if (const auto* settings = customValue(rowValue)) {
        content.item = ContentValue::text(m_formatter(*rowValue.tagItem, settings->value));
        // Clears the italic that the base rule gave the entry.
        content.mode = ContentValue::Mode();
    }
    return content;
}

namespace {

// The date a date tag's value reads as, in the item's date and time styles; empty when it is no date.
std::string dateText(const tagwright::TagItem& item, const std::string& value) {
    auto typed = ledgerine::typedValueFromStringValue(item, value);
    // The optional is tested before the variant is read. A value that can't be typed and one typed
    // as something else both leave date null, and so give an empty text rather than the raw value.
    const auto* date = typed ? std::get_if<ledgerine::ZonedDate>(&*typed) : nullptr;
    return date ? dateString(item, *date) : std::string();
}

std::string dateEditionText(const tagwright::TagItem& item, const std::string& value) {
    auto edition = ledgerine::DateEdition::fromDescription(value);
    // There are three outcomes: a value that doesn't parse as a date edition is shown raw, an
    // edition other than a selection describes itself, and a selection shows its chosen date.
    if (!edition) return value;
    if (edition->kind() != ledgerine::DateEdition::Kind::select) return edition->localizedDescription();
    auto values = edition->values();
    // A selection without values passes no date on; whenever dateString() yields no text, the raw
    // value is shown, unlike in dateText().
    return orValue(dateString(item, values ? values->date() : std::nullopt), value);
}

} // namespace

ContentValue DateClass::contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const {
    auto content = NamedClass::contentFromTagValue(rowValue);
    // Overwrites the raw text from the base rule even when dateText() is empty, so a single value
    // that is no date leaves the item blank.
    if (auto value = oneValue(rowValue))
        content.item = ContentValue::text(dateText(*rowValue.tagItem, *value));
    return content;
}

ContentValue DateClass::contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const {
    auto content = NamedClass::contentFromPresetEntry(rowValue);
    if (const auto* settings = customValue(rowValue)) {
        // The custom value holds the description of a date edition, not necessarily a plain date,
        // so it goes through dateEditionText() and not dateText().
        content.item = ContentValue::text(dateEditionText(*rowValue.tagItem, settings->value));
        content.mode = ContentValue::Mode::italic;
    }
    return content;
}

} // namespace detail

} // namespace velloran
