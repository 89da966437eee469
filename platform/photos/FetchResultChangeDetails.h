#pragma once

#include <photos/Forward.h>

#include <foundation/IndexSet.h>
#include <foundation/Object.h>

#include <vector>

namespace photos {

// How a fetch result changed between two scans of the library. Removed indexes count in the old
// result; inserted and changed ones in the new. Moves: the assets in both kept their identifiers but
// not their order. A failed scan gives details that are not incremental, so callers reload.
class FetchResultChangeDetails : public foundation::Object {
    VL_OBJECT(FetchResultChangeDetails, foundation::Object)
public:
    // The pure diff of two results, by identifier; "changed" is a new version of the same file.
    static Ref<FetchResultChangeDetails> between(const Ref<FetchResult>& before,
                                                 const Ref<FetchResult>& after, bool incremental = true);

    const Ref<FetchResult>& fetchResultBeforeChanges() const { return m_before; }
    const Ref<FetchResult>& fetchResultAfterChanges() const { return m_after; }
    bool hasIncrementalChanges() const { return m_incremental; }
    bool hasMoves() const { return m_hasMoves; }
    const foundation::IndexSet& removedIndexes() const { return m_removed; }
    const foundation::IndexSet& insertedIndexes() const { return m_inserted; }
    const foundation::IndexSet& changedIndexes() const { return m_changed; }
    bool hasChanges() const;

protected:
    FetchResultChangeDetails() = default;

private:
    Ref<FetchResult> m_before;
    Ref<FetchResult> m_after;
    bool m_incremental{true};
    bool m_hasMoves{false};
    foundation::IndexSet m_removed;
    foundation::IndexSet m_inserted;
    foundation::IndexSet m_changed;
};

} // namespace photos
