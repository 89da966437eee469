/*
 * Compares asset references by identifier; two nulls are equal.
 */
#include <photos/Asset.h>

namespace photos {

bool isEqual(const Ref<Asset>& a, const Ref<Asset>& b) {
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}

} // namespace photos
