#pragma once

#include <string>

namespace foundation {

// One key of an ordering, ascending or descending; a list of them orders by the first key, then by the
// next where the first ties.
struct SortDescriptor {
    std::string key;
    bool ascending{true};

    SortDescriptor reversed() const { return {key, !ascending}; }
    bool operator==(const SortDescriptor&) const = default;
};

} // namespace foundation
