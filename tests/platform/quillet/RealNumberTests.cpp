/*
 * Checks the conversion of a double to a numerator and denominator, both for values with a close
 * fraction and for input that has none.
 */
#include <quillet/RealNumber.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quillet::Fraction;

TEST(RealNumber, fractionApproximatesWithinTheThreshold) {
    struct Row {
        double value;
        double threshold;
        Fraction expected;
    };
    // The threshold decides how far the search goes: 22/7 is about 0.0013 away from pi, which is
    // enough for 1e-2, while 1e-6 needs 355/113, about 0.0000003 away. A negative value carries
    // its sign in the numerator.
    const Row rows[] = {
        {0.004, 1e-6, {1, 250}}, // an exposure time shown as 1 / 250
        {0.5, 1e-6, {1, 2}},     {1.0 / 3, 1e-6, {1, 3}}, {2.5, 1e-6, {5, 2}},   {8, 1e-6, {8, 1}},
        {0, 1e-6, {0, 1}},       {-0.125, 1e-6, {-1, 8}}, {M_PI, 1e-2, {22, 7}}, {M_PI, 1e-6, {355, 113}},
    };
    for (const auto& row : rows) {
        const Fraction got = quillet::fraction(row.value, row.threshold);
        EXPECT_EQ(got, row.expected) << row.value;
        EXPECT_LE(std::fabs(row.value - double(got.numerator) / double(got.denominator)), row.threshold)
            << row.value;
    }
}

TEST(RealNumber, fractionOfValuesNoFractionReachesIsSafe) {
    // Each of these falls back to 0 over 1, which still has a denominator that can be divided by.
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300})
        EXPECT_EQ(quillet::fraction(odd, 1e-6), (Fraction{0, 1})) << odd;
    // Irrational within a threshold no double can meet: the expansion stops without overflow.
    const Fraction tight = quillet::fraction(std::sqrt(2.0), 0);
    EXPECT_GT(tight.denominator, 0);
    EXPECT_NEAR(double(tight.numerator) / double(tight.denominator), std::sqrt(2.0), 1e-12);
}
