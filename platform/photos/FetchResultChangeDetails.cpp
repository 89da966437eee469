/*
 * Compares two fetch results by asset identifier and records the differences as index sets. Each
 * result is first indexed by identifier, then walked once in order, so the work grows with the sum
 * of the two sizes, not their product.
 */
#include <photos/FetchResultChangeDetails.h>

#include <photos/Asset.h>
#include <photos/FetchResult.h>

#include <string>
#include <unordered_map>

namespace photos {

Ref<FetchResultChangeDetails> FetchResultChangeDetails::between(const Ref<FetchResult>& before,
                                                                const Ref<FetchResult>& after,
                                                                bool incremental) {
    auto details = foundation::make<FetchResultChangeDetails>();
    details->m_before = before;
    details->m_after = after;
    details->m_incremental = incremental;
    // The index sets stay empty here; hasChanges still answers true because of the flag.
    if (!incremental) return details;

    std::unordered_map<std::string, std::size_t> oldIndex, newIndex;
    for (std::size_t i = 0; i < before->count(); ++i)
        oldIndex.emplace(before->objectAt(i)->localIdentifier(), i);
    for (std::size_t i = 0; i < after->count(); ++i)
        newIndex.emplace(after->objectAt(i)->localIdentifier(), i);

    // The identifiers present in both results, in each one's order. From A B C to C A D, B is
    // removed at 1, D is inserted at 2, and A C against C A is a move.
    std::vector<std::string> survivorsBefore, survivorsAfter;
    for (std::size_t i = 0; i < before->count(); ++i) {
        const auto& id = before->objectAt(i)->localIdentifier();
        if (newIndex.count(id))
            survivorsBefore.push_back(id);
        else
            details->m_removed.insert(i);
    }
    for (std::size_t i = 0; i < after->count(); ++i) {
        const auto& asset = after->objectAt(i);
        auto found = oldIndex.find(asset->localIdentifier());
        if (found == oldIndex.end()) {
            details->m_inserted.insert(i);
            continue;
        }
        survivorsAfter.push_back(asset->localIdentifier());
        // Compares the old and new records of one asset; the index recorded is the one in the new
        // result.
        if (!before->objectAt(found->second)->record().sameVersion(asset->record()))
            details->m_changed.insert(i);
    }
    details->m_hasMoves = survivorsBefore != survivorsAfter;
    return details;
}

bool FetchResultChangeDetails::hasChanges() const {
    return !m_incremental || m_hasMoves || !m_removed.isEmpty() || !m_inserted.isEmpty() ||
           !m_changed.isEmpty();
}

} // namespace photos
