#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

namespace velloran {

// The editor of a tag that cannot be written; a host makes it by naming the class (no rule of the
// factory answers it). It behaves as the unknown editor, with its own interface file
// ("NoWritableEditionView").
class NotWritableEditionViewController : public GenericEditionViewController {
    VL_OBJECT(NotWritableEditionViewController, GenericEditionViewController)
protected:
    explicit NotWritableEditionViewController(const EditorClass& editorClass);
    void loadTagValueSet(const ledgerine::ValueSet*) override {}
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue*) override {}
    std::optional<std::string> editedStringValue() const override { return std::nullopt; }
};

} // namespace velloran
