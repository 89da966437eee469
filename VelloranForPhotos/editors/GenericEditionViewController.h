#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>

#include <ledgerine/Forward.h>

#include <tagwright/Forward.h>

#include <appkit/Forward.h>
#include <appkit/ViewController.h>

#include <optional>
#include <string>

namespace velloran {

// Base of the value editors: one view controller per kind of tag value, loaded from the interface file
// its class names, that a host sheet embeds to edit the value of some tags across some files. The class
// side (display rules, supported actions, interface file) is an EditorClass; EditorClasses picks one for
// a tag, and EditorClass::make() makes its editor, which keeps the class that made it.
//
// A host loads a value with setTagValueSet() (the edit-values sheet) or setPresetRowValue() (the preset
// wizard) and reads getEditedStringValue() when it saves. An editor whose value set the user has not
// changed since it was loaded gives none: writing back what it merely shows would wipe distinct values
// across files, or re-encode, round or re-zone a single one. A preset row gives what the editor shows.
//
// Subclasses override the load... hooks and editedStringValue(), and call userDidEditValue() from every
// path by which the user may have changed the value (userDidSetValue() from a command that sets it). The
// editor counts as edited only while what it holds differs from what it showed after the load: a control's
// action also comes when the person merely clicks into a field and leaves it, or presses Return in it
// untouched, and none of that is an edit.
class GenericEditionViewController : public appkit::ViewController {
    VL_OBJECT(GenericEditionViewController, appkit::ViewController)
public:
    const EditorClass& editorClass() const { return *m_editorClass; }

    // Each load starts from a reset. None (a null pointer) is an absent set or row.
    void setTagValueSet(const ledgerine::ValueSet* valueSet);
    void setPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue);
    // The string to store for the tags; none when there is nothing to store.
    std::optional<std::string> getEditedStringValue() const;
    // The user changed the value since the last load, and it still differs from the one shown then.
    bool isEdited() const { return m_userEdited; }

    // Interface state, for subclasses: once when the view has loaded; refresh from other controls;
    // clear to an empty, editable state; put the keyboard focus in the main control.
    virtual void setupComponents() {}
    virtual void reloadComponents() {}
    virtual void resetComponents() {}
    virtual void focusComponents() {}
    // A compact layout for a narrow host.
    virtual void setShouldShrinkContent(bool shrink) {}
    virtual void startObservations() {}
    virtual void stopObservations() {}

    // The sheet the editor sits in, when its window controller adopts that host's interface.
    foundation::Ref<appkit::WindowController> editorEditValuesWindowController() const;
    foundation::Ref<appkit::WindowController> presetEditEditionWindowController() const;

    // Ends the host sheet with response 0; nothing outside a sheet of a host.
    bool canCancelEdition() const { return true; }
    void cancelEdition(const foundation::Ref<foundation::Object>& sender);
    // Asks the host sheet to go on; nothing outside a host.
    bool canValidateEdition() const { return true; }
    void validateEdition(const foundation::Ref<foundation::Object>& sender);

protected:
    // The class that makes the editor; the base class has no interface file: making one stops the program.
    explicit GenericEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;
    void deinit() override;

    // The loads; the base's only reset.
    virtual void loadTagValueSet(const ledgerine::ValueSet* valueSet);
    virtual void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue);
    // What the editor holds now; the base has nothing.
    virtual std::optional<std::string> editedStringValue() const { return std::nullopt; }
    void userDidEditValue();
    // A command that sets the value whatever it showed (Now): an edit even when it gives the same value,
    // as the value shown over several values or none is no value of the files.
    void userDidSetValue() { m_userEdited = true; }

private:
    enum class Loaded { nothing, valueSet, presetRow };

    const EditorClass* m_editorClass;
    Loaded m_loaded{Loaded::nothing};
    bool m_userEdited{false};
    // What the editor gave right after the last load.
    std::optional<std::string> m_shownValue;
};

} // namespace velloran
