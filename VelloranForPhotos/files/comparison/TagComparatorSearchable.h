#pragma once

#include <foundation/Forward.h>

#include <functional>
#include <string_view>

namespace velloran {

// A part of a comparison that can be narrowed to the cells a predicate accepts. The predicate may throw;
// the error ends the filtering and reaches the caller, with no result.
template <class Self> class TagComparatorSearchable {
public:
    using Predicate = std::function<bool(std::string_view)>;

    virtual ~TagComparatorSearchable() = default;
    // A new object holding what passes.
    virtual foundation::Ref<Self> filter(const Predicate& predicate) const = 0;
};

} // namespace velloran
