/*
 * Looks the tag up on each call and copies the label or key text out, storing nothing.
 */
#include <VelloranForPhotos/files/comparison/TagComparatorGroupKey.h>

#include <ledgerine/values/TagwrightExtensions.h>

namespace velloran {

std::string TagComparatorGroupKey::text() const {
    if (const tagwright::TagItem* item = ledgerine::item(name)) return std::string(item->label());
    return std::string(name.keyText());
}

} // namespace velloran
