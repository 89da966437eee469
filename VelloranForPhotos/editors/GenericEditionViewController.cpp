/*
 * Keeps a value editor's current value apart from the one it showed right after loading, so that a
 * host can tell a real change from an untouched display. Each load runs the subclass's hook first
 * and then takes a snapshot; later reports of an edit compare the editor against that snapshot,
 * and the host's read depends on the outcome. Cancel and validate reach the host through the
 * view's window and its window controller, which is recognised by the host interface it
 * implements.
 */
#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include "EditorClass_p.h"

#include <VelloranForPhotos/editors/ValueEditorHost.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/ValueSet.h>

#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <appkit/InterfaceRegistry.h>

namespace velloran {

// The interface file is the one the editor's own class names, read when the editor is made.
GenericEditionViewController::GenericEditionViewController(const EditorClass& editorClass)
    : appkit::ViewController(std::string(editorClass.defaultNibName())), m_editorClass(&editorClass) {}

void GenericEditionViewController::registerActions(foundation::ActionTable& table) {
    using Self = GenericEditionViewController;
    table.add("cancelEdition:", &Self::cancelEdition, &Self::canCancelEdition);
    table.add("validateEdition:", &Self::validateEdition, &Self::canValidateEdition);
}

void GenericEditionViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    setupComponents();
}

void GenericEditionViewController::deinit() {
    stopObservations();
    appkit::ViewController::deinit();
}

void GenericEditionViewController::setTagValueSet(const ledgerine::ValueSet* valueSet) {
    // The hook must run before the lines below: the snapshot reads what it left in the editor, and
    // clearing the flag afterwards discards any edit reported while controls were being filled.
    loadTagValueSet(valueSet);
    // Only a set of tags has values a write could lose.
    m_loaded = valueSet && !valueSet->tagItems.empty() ? Loaded::valueSet : Loaded::nothing;
    m_userEdited = false;
    m_shownValue = editedStringValue();
}

void GenericEditionViewController::setPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) {
    loadPresetRowValue(rowValue);
    // Set even for a null row, so getEditedStringValue() hands back what the editor shows without
    // asking for an edit.
    m_loaded = Loaded::presetRow;
    m_userEdited = false;
    m_shownValue = editedStringValue();
}

void GenericEditionViewController::userDidEditValue() {
    // Recomputed on each report, so an edit can be undone by hand: shown "A", typed "B" gives
    // true, typed back to "A" gives false.
    m_userEdited = editedStringValue() != m_shownValue;
}

std::optional<std::string> GenericEditionViewController::getEditedStringValue() const {
    if (m_loaded == Loaded::valueSet && !m_userEdited) return std::nullopt;
    return editedStringValue();
}

void GenericEditionViewController::loadTagValueSet(const ledgerine::ValueSet*) {
    resetComponents();
}

void GenericEditionViewController::loadPresetRowValue(const ledgerine::PresetEditionTableRowValue*) {
    resetComponents();
}

namespace {

template <class Host>
foundation::Ref<appkit::WindowController> hostController(const GenericEditionViewController& editor) {
    // Without a loaded view there can be no host, and view() is not asked for one.
    if (!editor.isViewLoaded()) return nullptr;
    auto view = const_cast<GenericEditionViewController&>(editor).view();
    auto window = view ? view->window() : nullptr;
    auto controller = window ? window->windowController() : nullptr;
    // The cast is only a test; the controller is returned under its base type, and null when it is
    // missing or of another kind.
    return dynamic_cast<Host*>(controller.get()) ? controller : nullptr;
}

// Ends the sheet the host's window is, with the response.
void endHostSheet(const foundation::Ref<appkit::WindowController>& host, appkit::ModalResponse response) {
    auto window = host->window();
    // A window that is not a sheet has no parent, and then nothing happens.
    if (auto parent = window ? window->sheetParent() : nullptr) parent->endSheet(window, response);
}

} // namespace

foundation::Ref<appkit::WindowController>
GenericEditionViewController::editorEditValuesWindowController() const {
    return hostController<EditorEditValuesHost>(*this);
}

foundation::Ref<appkit::WindowController>
GenericEditionViewController::presetEditEditionWindowController() const {
    return hostController<PresetEditEditionHost>(*this);
}

void GenericEditionViewController::cancelEdition(const foundation::Ref<foundation::Object>&) {
    if (auto host = editorEditValuesWindowController())
        endHostSheet(host, appkit::modalResponseCancel);
    else if (auto preset = presetEditEditionWindowController())
        endHostSheet(preset, appkit::modalResponseCancel);
}

void GenericEditionViewController::validateEdition(const foundation::Ref<foundation::Object>& sender) {
    // The lookup has just tested this same object for the interface, so the reference cast here
    // cannot throw. A controller with both interfaces is treated as the edit-values host.
    if (auto host = editorEditValuesWindowController())
        dynamic_cast<EditorEditValuesHost&>(*host).continueEdition(sender);
    else if (auto preset = presetEditEditionWindowController())
        dynamic_cast<PresetEditEditionHost&>(*preset).continueEdition(sender);
}

namespace {

class GenericClass final : public EditorClass {
public:
    GenericClass() : EditorClass("GenericEditionViewController", nullptr) {}

    // Dies in the editor's initializer, which asks this class for its interface file.
    foundation::Ref<GenericEditionViewController> make() const override {
        return foundation::make<GenericEditionViewController>(*this);
    }
    void registerEditor() const override {
        appkit::InterfaceRegistry::registerAbstractClass<GenericEditionViewController>();
    }
};

} // namespace

const EditorClass& EditorClasses::GenericEditionViewController() {
    // Built on the first call and kept until the program ends, as editors hold a plain pointer to
    // their class.
    static const GenericClass editorClass;
    return editorClass;
}

} // namespace velloran
