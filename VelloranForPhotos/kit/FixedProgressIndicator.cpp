/*
 * Turns on layer backing after the base's own wake-up work.
 */
#include <VelloranForPhotos/kit/FixedProgressIndicator.h>

namespace velloran {

void FixedProgressIndicator::awakeFromNib() {
    Super::awakeFromNib();
    setWantsLayer(true);
}

} // namespace velloran
