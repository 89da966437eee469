#include <VelloranForPhotos/editors/EditorClasses.h>

#include "DisplayText_p.h"

#include <VelloranForPhotos/editors/BooleanEditionViewController.h>
#include <VelloranForPhotos/editors/CountryEditionViewController.h>
#include <VelloranForPhotos/editors/DateTimeActionViewController.h>
#include <VelloranForPhotos/editors/DateTimeEditionViewController.h>
#include <VelloranForPhotos/editors/EnumEditionViewController.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/editors/ImageB64EditionViewController.h>
#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>
#include <VelloranForPhotos/editors/NumberEditionViewController.h>
#include <VelloranForPhotos/editors/SpeedEditionViewController.h>
#include <VelloranForPhotos/editors/TagItemDisplay.h>
#include <VelloranForPhotos/editors/TextEditionViewController.h>
#include <VelloranForPhotos/editors/UnknownEditionViewController.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditionViewController.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/StringHelpers.h>

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <tagwright/TagItem.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace velloran::EditorClasses {

namespace {

using ledgerine::PresetEdition;
using ledgerine::PresetEditionTableRowValue;
using ledgerine::TagValueTableRowValue;
using Insertion = PresetEdition::Insertion;
using Mode = ContentValue::Mode;

std::vector<FlatPresetEdition> allCasesExcept(std::initializer_list<FlatPresetEdition> excluded) {
    auto cases = FlatPresetEdition::allCases();
    std::vector<FlatPresetEdition> list(cases.begin(), cases.end());
    for (auto edition : excluded) {
        auto found = std::find(list.begin(), list.end(), edition);
        if (found != list.end()) list.erase(found);
    }
    return list;
}

// The seven actions of the number-like editors: no case changes and no sorts.
std::vector<FlatPresetEdition> valueEditions() {
    return allCasesExcept({FlatPresetEdition::lowercaseText, FlatPresetEdition::uppercaseText,
                           FlatPresetEdition::capitalizeText, FlatPresetEdition::sortInAscendingOrder,
                           FlatPresetEdition::sortInDescendingOrder});
}

// The one value of the row, when it has exactly one.
std::optional<std::string> oneValue(const TagValueTableRowValue& rowValue) {
    return rowValue.value().oneValue();
}

// The custom value settings of the entry, when its edition is a custom value.
const PresetEdition::UseCustomValueSettings* customValue(const PresetEditionTableRowValue& rowValue) {
    return rowValue.edition.customValueSettings();
}

std::string orValue(std::optional<std::string> text, const std::string& value) {
    return text ? std::move(*text) : value;
}

// The title of the choice the value is, or the value when it is none of the choices.
std::string choiceTitle(const tagwright::TagItem& item, const std::string& value) {
    auto index = item.index(value);
    auto titles = item.choiceTitles();
    if (!index || *index >= titles.size()) return value;
    return titles[*index];
}

// The date a date tag's value reads as, in the item's date and time styles; empty when it is no date.
std::string dateText(const tagwright::TagItem& item, const std::string& value) {
    auto typed = ledgerine::typedValueFromStringValue(item, value);
    const auto* date = typed ? std::get_if<ledgerine::ZonedDate>(&*typed) : nullptr;
    return date ? dateString(item, *date) : std::string();
}

// The text and keyword editors show an empty custom value as what it does to the current value, and any
// other value under the label of its insertion.
struct InsertionLabels {
    std::string_view replace;
    std::string_view prepend;
    std::string_view append;
};

// Fills the item with a labelled shape, or the text of what an empty value does; the mode follows.
template <class MakeItem>
void applyInsertionRule(ContentValue& content, const PresetEdition::UseCustomValueSettings& settings,
                        const InsertionLabels& labels, MakeItem makeItem) {
    std::string_view label;
    switch (settings.insertion) {
    case Insertion::replace:
        if (settings.value.empty()) {
            content.item = ContentValue::text(localized("PresetEditionRemoveCurrentValue"));
            content.mode = Mode::italic;
            return;
        }
        label = labels.replace;
        break;
    case Insertion::prepend:
    case Insertion::append:
        if (settings.value.empty()) {
            content.item = ContentValue::text(localized("PresetEditionKeepCurrentValue"));
            content.mode = Mode{Mode::italic, Mode::secondary};
            return;
        }
        label = settings.insertion == Insertion::prepend ? labels.prepend : labels.append;
        break;
    }
    content.item = makeItem(localized(label), settings.value);
    content.mode = Mode();
}

using Maker = foundation::Ref<::velloran::GenericEditionViewController> (*)(const EditorClass&);

// An editor keeps the class that made it.
template <class Editor>
foundation::Ref<::velloran::GenericEditionViewController> makeEditor(const EditorClass& editorClass) {
    return foundation::make<Editor>(editorClass);
}

// A class whose only differences are its name, its superclass, its interface file and the editor it
// makes; the others derive from it and override what differs.
class NamedClass : public EditorClass {
public:
    NamedClass(std::string_view name, const EditorClass* superclass, std::string_view nibName,
               Maker maker = nullptr)
        : EditorClass(name, superclass), m_nibName(nibName), m_maker(maker) {}

    std::string_view defaultNibName() const override { return m_nibName; }
    foundation::Ref<::velloran::GenericEditionViewController> make() const override {
        return m_maker ? m_maker(*this) : EditorClass::make();
    }

private:
    std::string_view m_nibName;
    Maker m_maker{nullptr};
};

class GenericClass final : public EditorClass {
public:
    GenericClass() : EditorClass("GenericEditionViewController", nullptr) {}

    // Dies in the editor's initializer, which asks this class for its interface file.
    foundation::Ref<::velloran::GenericEditionViewController> make() const override {
        return makeEditor<::velloran::GenericEditionViewController>(*this);
    }
};

class TextClass final : public NamedClass {
public:
    TextClass()
        : NamedClass("TextEditionViewController", &GenericEditionViewController(), "TextEditionView",
                     makeEditor<::velloran::TextEditionViewController>) {}

    ContentValue contentFromTagValue(const TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        if (auto value = oneValue(rowValue))
            content.item = ContentValue::action(
                std::nullopt,
                orValue(ledgerine::converter(*rowValue.tagItem)->normalizedStringValue(*value), *value));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return allCasesExcept(
            {FlatPresetEdition::sortInAscendingOrder, FlatPresetEdition::sortInDescendingOrder});
    }
    bool supportsAppendPrependAction() const override { return true; }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue))
            applyInsertionRule(content, *settings,
                               {"PresetEditionReplaceTextActionLabel", "PresetEditionPrependTextActionLabel",
                                "PresetEditionAppendTextActionLabel"},
                               [](std::string label, const std::string& value) {
                                   return ContentValue::action(std::move(label), value);
                               });
        return content;
    }
};

class KeywordClass final : public NamedClass {
public:
    KeywordClass()
        : NamedClass("KeywordEditionViewController", &GenericEditionViewController(), "KeywordEditionView",
                     makeEditor<::velloran::KeywordEditionViewController>) {}

    ContentValue contentFromTagValue(const TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        if (auto value = oneValue(rowValue))
            content.item = ContentValue::words(
                std::nullopt, keywords(*rowValue.tagItem, *value).value_or(std::vector<std::string>()));
        return content;
    }
    bool supportsAppendPrependAction() const override { return true; }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue)) {
            const auto& item = *rowValue.tagItem;
            applyInsertionRule(
                content, *settings,
                {"PresetEditionReplaceWordsActionLabel", "PresetEditionPrependWordsActionLabel",
                 "PresetEditionAppendWordsActionLabel"},
                [&](std::string label, const std::string& value) {
                    return ContentValue::words(std::move(label),
                                               keywords(item, value).value_or(std::vector<std::string>()));
                });
        }
        return content;
    }
};

// Number-like classes: a one-value row and a custom value show the same text, which falls back to the
// raw value, and a custom value is not in italic.
class FormattedValueClass : public NamedClass {
public:
    using NamedClass::NamedClass;

    ContentValue contentFromTagValue(const TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        if (auto value = oneValue(rowValue))
            content.item = ContentValue::text(formattedValue(*rowValue.tagItem, *value));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override { return valueEditions(); }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue)) {
            content.item = ContentValue::text(formattedValue(*rowValue.tagItem, settings->value));
            content.mode = Mode();
        }
        return content;
    }

protected:
    virtual std::string formattedValue(const tagwright::TagItem& item, const std::string& value) const = 0;
};

class NumberClass final : public FormattedValueClass {
public:
    NumberClass()
        : FormattedValueClass("NumberEditionViewController", &GenericEditionViewController(),
                              "NumberEditionView", makeEditor<::velloran::NumberEditionViewController>) {}

protected:
    std::string formattedValue(const tagwright::TagItem& item, const std::string& value) const override {
        return orValue(numberString(item, value), value);
    }
};

class SpeedClass final : public FormattedValueClass {
public:
    SpeedClass()
        : FormattedValueClass("SpeedEditionViewController", &GenericEditionViewController(),
                              "SpeedEditionView", makeEditor<::velloran::SpeedEditionViewController>) {}

protected:
    std::string formattedValue(const tagwright::TagItem& item, const std::string& value) const override {
        return orValue(fractionString(item, value), value);
    }
};

class CountryClass final : public FormattedValueClass {
public:
    CountryClass()
        : FormattedValueClass("CountryEditionViewController", &GenericEditionViewController(),
                              "CountryEditionView", makeEditor<::velloran::CountryEditionViewController>) {}

protected:
    std::string formattedValue(const tagwright::TagItem& item, const std::string& value) const override {
        return orValue(countryString(item, value), value);
    }
};

class EnumClass final : public FormattedValueClass {
public:
    EnumClass()
        : FormattedValueClass("EnumEditionViewController", &GenericEditionViewController(), "EnumEditionView",
                              makeEditor<::velloran::EnumEditionViewController>) {}

protected:
    std::string formattedValue(const tagwright::TagItem& item, const std::string& value) const override {
        return choiceTitle(item, value);
    }
};

// Date and time rows show the date in the user's styles, an empty text for a value that is no date; a
// custom value is a date edition, in italic.
class DateClass : public NamedClass {
public:
    using NamedClass::NamedClass;

    ContentValue contentFromTagValue(const TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        if (auto value = oneValue(rowValue))
            content.item = ContentValue::text(dateText(*rowValue.tagItem, *value));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override { return valueEditions(); }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue)) {
            content.item = ContentValue::text(dateEditionText(*rowValue.tagItem, settings->value));
            content.mode = Mode::italic;
        }
        return content;
    }

private:
    static std::string dateEditionText(const tagwright::TagItem& item, const std::string& value) {
        auto edition = ledgerine::DateEdition::fromDescription(value);
        if (!edition) return value;
        if (edition->kind() != ledgerine::DateEdition::Kind::select) return edition->localizedDescription();
        auto values = edition->values();
        return orValue(dateString(item, values ? values->date() : std::nullopt), value);
    }
};

class DateTimeClass final : public DateClass {
public:
    DateTimeClass()
        : DateClass("DateTimeEditionViewController", &GenericEditionViewController(), "DateTimeEditionView",
                    makeEditor<::velloran::DateTimeEditionViewController>) {}

    std::vector<FlatActionEdition> supportedFlatActionEditions() const override {
        auto editions = DateClass::supportedFlatActionEditions();
        editions.push_back(FlatActionEdition::dateDistribution());
        return editions;
    }
};

class DateTimeActionClass final : public DateClass {
public:
    DateTimeActionClass()
        : DateClass("DateTimeActionViewController", &GenericEditionViewController(), "DateTimeActionView",
                    makeEditor<::velloran::DateTimeActionViewController>) {}
};

class BooleanClass final : public NamedClass {
public:
    BooleanClass()
        : NamedClass("BooleanEditionViewController", &GenericEditionViewController(), "BooleanEditionView",
                     makeEditor<::velloran::BooleanEditionViewController>) {}

    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue,     FlatPresetEdition::removeCurrentValue,
                FlatPresetEdition::restoreOriginalValue, FlatPresetEdition::copyOtherTagValue,
                FlatPresetEdition::editCurrentValue,     FlatPresetEdition::trimWhitespacesText};
    }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue)) {
            content.item =
                ContentValue::text(detail::capitalized(booleanTitle(*rowValue.tagItem, settings->value)));
            content.mode = Mode();
        }
        return content;
    }
};

class ImageB64Class final : public NamedClass {
public:
    static constexpr std::string_view b64ImagePrefix = "base64:";

    ImageB64Class()
        : NamedClass("ImageB64EditionViewController", &GenericEditionViewController(), "ImageB64EditionView",
                     makeEditor<::velloran::ImageB64EditionViewController>) {}

    ContentValue contentFromTagValue(const TagValueTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromTagValue(rowValue);
        if (auto value = oneValue(rowValue))
            content.item = ContentValue::text(localized(value->starts_with(b64ImagePrefix)
                                                            ? "B64ImageBase64ImageFormat"
                                                            : "B64ImageUnknownImageFormat"));
        return content;
    }
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue, FlatPresetEdition::removeCurrentValue,
                FlatPresetEdition::restoreOriginalValue, FlatPresetEdition::copyOtherTagValue,
                FlatPresetEdition::trimWhitespacesText};
    }
    ContentValue contentFromPresetEntry(const PresetEditionTableRowValue& rowValue) const override {
        auto content = NamedClass::contentFromPresetEntry(rowValue);
        if (const auto* settings = customValue(rowValue)) {
            const bool isBlank = !quillet::nonBlank(settings->value);
            content.item = ContentValue::text(
                detail::capitalized(localized(isBlank ? "KeywordStateYes" : "KeywordStateNo")));
            content.mode = Mode();
        }
        return content;
    }
};

// Editors that edit nothing: they only keep the current value and show everything with the base rules.
class KeepOnlyClass final : public NamedClass {
public:
    using NamedClass::NamedClass;

    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue};
    }
};

} // namespace

const EditorClass& GenericEditionViewController() {
    static const GenericClass editorClass;
    return editorClass;
}

const EditorClass& TextEditionViewController() {
    static const TextClass editorClass;
    return editorClass;
}

const EditorClass& NumberEditionViewController() {
    static const NumberClass editorClass;
    return editorClass;
}

const EditorClass& DateTimeEditionViewController() {
    static const DateTimeClass editorClass;
    return editorClass;
}

const EditorClass& DateTimeActionViewController() {
    static const DateTimeActionClass editorClass;
    return editorClass;
}

const EditorClass& BooleanEditionViewController() {
    static const BooleanClass editorClass;
    return editorClass;
}

const EditorClass& EnumEditionViewController() {
    static const EnumClass editorClass;
    return editorClass;
}

const EditorClass& CountryEditionViewController() {
    static const CountryClass editorClass;
    return editorClass;
}

const EditorClass& SpeedEditionViewController() {
    static const SpeedClass editorClass;
    return editorClass;
}

const EditorClass& KeywordEditionViewController() {
    static const KeywordClass editorClass;
    return editorClass;
}

const EditorClass& ImageB64EditionViewController() {
    static const ImageB64Class editorClass;
    return editorClass;
}

const EditorClass& NotWritableEditionViewController() {
    // The interface file's name does not follow the class's.
    static const KeepOnlyClass editorClass("NotWritableEditionViewController",
                                           &GenericEditionViewController(), "NoWritableEditionView",
                                           makeEditor<::velloran::NotWritableEditionViewController>);
    return editorClass;
}

const EditorClass& UnknownEditionViewController() {
    static const KeepOnlyClass editorClass("UnknownEditionViewController", &GenericEditionViewController(),
                                           "UnknownEditionView",
                                           makeEditor<::velloran::UnknownEditionViewController>);
    return editorClass;
}

const EditorClass& editionViewControllerType(const tagwright::TagItem& tagItem) {
    using tagwright::TagType;
    const auto type = tagItem.type();
    // The first rule that holds decides: sequences before choices, choices before the type's own editor,
    // and the country type (which also counts as a string) before the text editor.
    if (type.isString() && tagItem.isInSequence()) return KeywordEditionViewController();
    if (tagItem.isInSequence()) return TextEditionViewController();
    if (!tagItem.choices().empty()) return EnumEditionViewController();
    if (type == TagType::speed) return SpeedEditionViewController();
    if (type == TagType::countryCode) return CountryEditionViewController();
    if (type.isString()) return TextEditionViewController();
    if (type.isNumber()) return NumberEditionViewController();
    if (type == TagType::boolean) return BooleanEditionViewController();
    if (type.isDateTime() || type.isDate() || type.isTime()) return DateTimeEditionViewController();
    if (type == TagType::base64Image) return ImageB64EditionViewController();
    return UnknownEditionViewController();
}

const EditorClass& actionViewControllerType(const tagwright::TagItem& tagItem) {
    const auto type = tagItem.type();
    if (type.isDate() || type.isTime() || type.isDateTime()) return DateTimeActionViewController();
    return editionViewControllerType(tagItem);
}

std::span<const EditorClass* const> all() {
    static const std::array<const EditorClass*, 13> classes{
        &GenericEditionViewController(),  &TextEditionViewController(),
        &NumberEditionViewController(),   &DateTimeEditionViewController(),
        &DateTimeActionViewController(),  &BooleanEditionViewController(),
        &EnumEditionViewController(),     &CountryEditionViewController(),
        &SpeedEditionViewController(),    &KeywordEditionViewController(),
        &ImageB64EditionViewController(), &NotWritableEditionViewController(),
        &UnknownEditionViewController()};
    return classes;
}

const EditorClass* named(std::string_view name) {
    for (const auto* editorClass : all())
        if (editorClass->name() == name) return editorClass;
    return nullptr;
}

} // namespace velloran::EditorClasses
