#include <VelloranForPhotos/editors/UnknownEditionViewController.h>

namespace velloran {

UnknownEditionViewController::UnknownEditionViewController(const EditorClass& editorClass)
    : GenericEditionViewController(editorClass) {}

} // namespace velloran
