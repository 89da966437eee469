#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

namespace velloran {

// The editor of a tag whose type no other editor handles: it edits nothing, loads leave it as it is
// (not even a reset) and it has nothing to store. Its interface file may offer the host's cancel and
// continue.
class UnknownEditionViewController : public GenericEditionViewController {
    VL_OBJECT(UnknownEditionViewController, GenericEditionViewController)
protected:
    explicit UnknownEditionViewController(const EditorClass& editorClass);
    void loadTagValueSet(const ledgerine::ValueSet*) override {}
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue*) override {}
    std::optional<std::string> editedStringValue() const override { return std::nullopt; }
};

} // namespace velloran
