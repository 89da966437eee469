#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>

namespace velloran {

NotWritableEditionViewController::NotWritableEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

} // namespace velloran
