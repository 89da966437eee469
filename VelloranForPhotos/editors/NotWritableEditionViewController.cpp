/*
 * Supplies the EditorClass record of the editor for unwritable tags, a function-local static built
 * on the first call, so each caller gets a reference to the same object.
 */
#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>

#include "EditorClass_p.h"

namespace velloran {

NotWritableEditionViewController::NotWritableEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

const EditorClass& EditorClasses::NotWritableEditionViewController() {
    // The interface file's name does not follow the class's.
    static const detail::KeepOnlyClass editorClass(
        "NotWritableEditionViewController", "NoWritableEditionView",
        detail::editorType<velloran::NotWritableEditionViewController>());
    return editorClass;
}

} // namespace velloran
