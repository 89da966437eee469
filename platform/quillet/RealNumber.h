#pragma once

#include <cstdint>

namespace quillet {

struct Fraction {
    std::int64_t numerator{0};
    std::int64_t denominator{1};
    bool operator==(const Fraction&) const = default;
};

// The first convergent of the continued fraction of the value that lies within `errorThreshold` of it
// (0.004 -> 1/250).
// The sign goes to the numerator; the denominator is at least 1. Values that no fraction of 64-bit
// integers comes near (not a number, infinities, magnitudes past 2^62) give 0/1, and the expansion stops
// before any term would overflow, with the closest fraction found so far.
Fraction fraction(double value, double errorThreshold);

} // namespace quillet
