/*
 * Expands the magnitude of a value term by term into ever closer fractions, stops at the first one
 * near enough, and puts the sign back at the end.
 */
#include <quillet/RealNumber.h>

#include <cmath>

namespace quillet {

Fraction fraction(double value, double errorThreshold) {
    constexpr double limit = 4611686018427387904.0; // 2^62, leaves room for the next convergent's sum
    if (!std::isfinite(value) || std::fabs(value) >= limit) return {};
    const bool negative = value < 0;
    const double target = std::fabs(value);
    // Only the threshold's size counts; a non-finite one becomes 0, which asks for an exact match.
    const double threshold = std::isfinite(errorThreshold) ? std::fabs(errorThreshold) : 0;

    // Convergents h/k of the continued fraction [a0; a1, a2, ...].
    double hPrevious = 1, h = std::floor(target);
    double kPrevious = 0, k = 1;
    double rest = target - h;
    // For 2.5 and threshold 0.1: 2/1 is off by 0.5, the next term is 2, and (2*2+1)/(2*1+0) gives
    // 5/2.
    for (int step = 0; step < 64 && std::fabs(target - h / k) > threshold && rest > 0; ++step) {
        const double reciprocal = 1 / rest;
        const double term = std::floor(reciprocal);
        const double hNext = term * h + hPrevious;
        const double kNext = term * k + kPrevious;
        // Tested before h and k change, so the last pair that fits is returned.
        if (hNext >= limit || kNext >= limit) break;
        hPrevious = h, h = hNext;
        kPrevious = k, k = kNext;
        rest = reciprocal - term;
    }
    const auto numerator = static_cast<std::int64_t>(h);
    return {negative ? -numerator : numerator, static_cast<std::int64_t>(k)};
}

} // namespace quillet
