/*
 * Puts the date formatter class into the foundation class registry.
 */
#include <VelloranForPhotos/kit/VlDateFormatter.h>

namespace velloran {

void VlDateFormatter::registerClass() {
    foundation::ClassRegistry::registerClass<VlDateFormatter>();
}

} // namespace velloran
