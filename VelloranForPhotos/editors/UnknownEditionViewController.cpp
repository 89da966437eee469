/*
 * Supplies the editor that stores nothing, with one shared description of it, built on the first
 * call.
 */
#include <VelloranForPhotos/editors/UnknownEditionViewController.h>

#include "EditorClass_p.h"

namespace velloran {

UnknownEditionViewController::UnknownEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

const EditorClass& EditorClasses::UnknownEditionViewController() {
    // The type is qualified because, inside this function, its plain name would find the function
    // itself.
    static const detail::KeepOnlyClass editorClass(
        "UnknownEditionViewController", "UnknownEditionView",
        detail::editorType<velloran::UnknownEditionViewController>());
    return editorClass;
}

} // namespace velloran
