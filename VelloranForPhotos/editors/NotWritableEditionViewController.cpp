#include <VelloranForPhotos/editors/NotWritableEditionViewController.h>

#include <VelloranForPhotos/editors/EditorClasses.h>

namespace velloran {

NotWritableEditionViewController::NotWritableEditionViewController()
    : GenericEditionViewController(EditorClasses::NotWritableEditionViewController()) {}

} // namespace velloran
