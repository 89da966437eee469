/*
 * Tells an earlier fetch what a library change did to it, by running its own options again over
 * the new assets and comparing both results.
 */
#include <photos/Change.h>

#include <photos/Asset.h>
#include <photos/FetchResult.h>
#include <photos/FetchResultChangeDetails.h>

namespace photos {

Ref<FetchResultChangeDetails> Change::changeDetailsFor(const Ref<FetchResult>& result) const {
    if (!result) return nullptr;
    auto after =
        foundation::make<FetchResult>(applyFetchOptions(m_after, result->options()), result->options());
    auto details = FetchResultChangeDetails::between(result, after, m_incremental);
    return details->hasChanges() ? details : nullptr;
}

} // namespace photos
