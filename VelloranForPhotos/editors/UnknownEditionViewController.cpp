#include <VelloranForPhotos/editors/UnknownEditionViewController.h>

#include <VelloranForPhotos/editors/EditorClasses.h>

namespace velloran {

UnknownEditionViewController::UnknownEditionViewController()
    : GenericEditionViewController(EditorClasses::UnknownEditionViewController()) {}

} // namespace velloran
