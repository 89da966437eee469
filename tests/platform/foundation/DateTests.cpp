#include <foundation/Date.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(Date, nowIsTheClockATestSetsUntilItGivesTheSystemClockBack) {
    const auto set = foundation::Date::fromTimeIntervalSince1970(1700000000);
    foundation::Date::setNowForTesting(set);
    EXPECT_EQ(foundation::Date::now(), set);
    EXPECT_EQ(foundation::Date::now(), set) << "a set clock does not move";

    foundation::Date::setNowForTesting(std::nullopt);
    // The system clock: well after the date set above (2023), as any machine running this is.
    EXPECT_GT(foundation::Date::now().timeIntervalSince(set), 0);
}
