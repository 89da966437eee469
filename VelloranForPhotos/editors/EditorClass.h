#pragma once

#include <VelloranForPhotos/editors/FlatActionEdition.h>
#include <VelloranForPhotos/editors/FlatPresetEdition.h>
#include <VelloranForPhotos/kit/ContentValue.h>

#include <ledgerine/Forward.h>

#include <foundation/Object.h>

#include <string_view>
#include <vector>

namespace velloran {

class GenericEditionViewController;

// The class side of a value editor: what the tag table, the preset panes and the select-action pages ask of
// a kind of value without making an editor. There is one object per editor class, handed out by
// reference and compared by identity; each class's rules override its superclass's, and an override that
// needs the superclass's rule calls it, as a class method would call super.
//
// The rules here are those of GenericEditionViewController; each other class object lives beside its
// editor, and EditorClasses.h lists them.
class EditorClass {
public:
    EditorClass(const EditorClass&) = delete;
    EditorClass& operator=(const EditorClass&) = delete;
    virtual ~EditorClass() = default;

    // The editor class's own name ("TextEditionViewController").
    std::string_view name() const { return m_name; }
    // None for GenericEditionViewController.
    const EditorClass* superclass() const { return m_superclass; }
    // This class or one of its descendants.
    bool isSubclass(const EditorClass& of) const;

    // What a tag table row shows for the tag's value; the row value is kept as the content's source.
    virtual ContentValue contentFromTagValue(const ledgerine::TagValueTableRowValue& rowValue) const;
    // In declaration order.
    virtual std::vector<FlatPresetEdition> supportedFlatPresetEditions() const;
    // The class's supportedFlatPresetEditions(), each as a preset edition, unless a class adds more.
    virtual std::vector<FlatActionEdition> supportedFlatActionEditions() const;
    // Whether text can be put before or after the current value.
    virtual bool supportsAppendPrependAction() const;
    // What a preset entry row shows for the entry's edition; the row value is kept as the content's source.
    virtual ContentValue contentFromPresetEntry(const ledgerine::PresetEditionTableRowValue& rowValue) const;
    // The interface file the editor loads. Every concrete class names its own; the base's stops the program.
    virtual std::string_view defaultNibName() const;
    // A new editor of this class, as a host makes one; its interface loads when its view is first asked
    // for. The base class's stops the program (it has no interface file), as does a class whose editor
    // is not built yet.
    virtual foundation::Ref<GenericEditionViewController> make() const;
    // Registers the editor's class for interface files, at start-up; the base registers nothing.
    virtual void registerEditor() const {}

    friend bool operator==(const EditorClass& lhs, const EditorClass& rhs) { return &lhs == &rhs; }

protected:
    EditorClass(std::string_view name, const EditorClass* superclass)
        : m_name(name), m_superclass(superclass) {}

private:
    std::string_view m_name;
    const EditorClass* m_superclass{nullptr};
};

} // namespace velloran
