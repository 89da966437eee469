#pragma once

#include <cstddef>

namespace foundation {

// A run of indexes, or of bytes in UTF-8 text: [location, location + length).
struct Range {
    std::size_t location{0};
    std::size_t length{0};

    std::size_t end() const { return location + length; }
    bool contains(std::size_t index) const { return index >= location && index - location < length; }
    bool operator==(const Range&) const = default;
};

} // namespace foundation
