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
    Change(std::vector<Ref<Asset>> after, bool scanFailed)
        : m_after(std::move(after)), m_scanFailed(scanFailed) {}

private:
    std::vector<Ref<Asset>> m_after;
    bool m_scanFailed{false};
};

} // namespace photos
