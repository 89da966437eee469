#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/editions/PresetEdition.h>

#include <appkit/InterfaceRegistry.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shapes the editor class objects share. Each class object lives beside its editor, in the editor's
// source; EditorClasses lists them and picks one for a tag.
namespace velloran::detail {

// What a class object does with its editor's type: make one, and register the type for interface files
// (hosts make editors through their class, never an interface file).
struct EditorType {
    foundation::Ref<GenericEditionViewController> (*make)(const EditorClass&);
    void (*registerClass)();
};

template <class Editor> EditorType editorType() {
    return {[](const EditorClass& editorClass) -> foundation::Ref<GenericEditionViewController> {
                return foundation::make<Editor>(editorClass);
            },
            &appkit::InterfaceRegistry::registerAbstractClass<Editor>};
}

// A subclass of GenericEditionViewController whose only differences are its name, its interface file and
// the editor it makes; the others derive from it and override what differs.
class NamedClass : public EditorClass {
public:
    NamedClass(std::string_view name, std::string_view nibName, EditorType editor)
        : EditorClass(name, &EditorClasses::GenericEditionViewController()), m_nibName(nibName),
          m_editor(editor) {}

    std::string_view defaultNibName() const override { return m_nibName; }
    foundation::Ref<GenericEditionViewController> make() const override { return m_editor.make(*this); }
    void registerEditor() const override { m_editor.registerClass(); }

private:
    std::string_view m_nibName;
    EditorType m_editor;
};

// Every flat preset edition but those excluded, in declaration order.
std::vector<FlatPresetEdition> allCasesExcept(std::initializer_list<FlatPresetEdition> excluded);
// The seven actions of the number-like and date editors: no case changes and no sorts.
std::vector<FlatPresetEdition> valueEditions();
// The one value of the row, when it has exactly one.
std::optional<std::string> oneValue(const ledgerine::TagValueTableRowValue& rowValue);
// The custom value settings of the entry, when its edition is a custom value.
const ledgerine::PresetEdition::UseCustomValueSettings*
customValue(const ledgerine::PresetEditionTableRowValue& rowValue);
std::string orValue(std::optional<std::string> text, const std::string& value);

// Number-like classes: a one-value row and a custom value show the same text, which falls back to the
// raw value, and a custom value is not in italic.
class FormattedValueClass final : public NamedClass {
public:
    using Formatter = std::string (*)(const tagwright::TagItem& item, const std::string& value);

    FormattedValueClass(std::string_view name, std::string_view nibName, EditorType editor,
                        Formatter formatter)
        : NamedClass(name, nibName, editor), m_formatter(formatter) {}

    ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const override;
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override { return valueEditions(); }
    ContentValue contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override;

private:
    Formatter m_formatter;
};

// Date and time rows show the date in the user's styles, an empty text for a value that is no date; a
// custom value is a date edition, in italic.
class DateClass : public NamedClass {
public:
    using NamedClass::NamedClass;

    ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const override;
    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override { return valueEditions(); }
    ContentValue contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const override;
};

// Editors that edit nothing: they only keep the current value and show everything with the base rules.
class KeepOnlyClass final : public NamedClass {
public:
    using NamedClass::NamedClass;

    std::vector<FlatPresetEdition> supportedFlatPresetEditions() const override {
        return {FlatPresetEdition::keepCurrentValue};
    }
};

// The text and keyword editors show an empty custom value as what it does to the current value, and any
// other value under the label of its insertion.
struct InsertionLabels {
    std::string_view replace;
    std::string_view prepend;
    std::string_view append;
};

// Fills the content with a labelled shape made by makeItem(label, value), or with the text of what an
// empty value does; the mode follows.
template <class MakeItem>
void applyInsertionRule(ContentValue& content,
                        const ledgerine::PresetEdition::UseCustomValueSettings& settings,
                        const InsertionLabels& labels, MakeItem makeItem) {
    using Insertion = ledgerine::PresetEdition::Insertion;
    using Mode = ContentValue::Mode;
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

} // namespace velloran::detail
