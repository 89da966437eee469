#pragma once

#include <photos/Forward.h>

#include <foundation/Object.h>

#include <vector>

namespace photos {

// One change of the library, from one scan to the next, as its observers are told it.
class Change : public foundation::Object {
    VL_OBJECT(Change, foundation::Object)
public:
    // The details for a result fetched earlier; none when the change does not touch it.
    Ref<FetchResultChangeDetails> changeDetailsFor(const Ref<FetchResult>& result) const;

protected:
    // Not incremental: the details tell only that everything may have changed (a failed scan, the first
    // scan of a folder), so that observers fetch anew.
    Change(std::vector<Ref<Asset>> after, bool incremental)
        : m_after(std::move(after)), m_incremental(incremental) {}

private:
    std::vector<Ref<Asset>> m_after;
    bool m_incremental{true};
};

} // namespace photos
