/*
 * Checks yesterday against a pinned clock, including a now so early that no day before it can be
 * given.
 */
#include <quillet/DateHelpers.h>

#include <gtest/gtest.h>

TEST(DateHelpers, yesterdayIsADayBeforeNow) {
    foundation::Date::setNowForTesting(foundation::Date{700000000});
    EXPECT_EQ(quillet::yesterday(), foundation::Date{700000000 - 86400});
    foundation::Date::setNowForTesting(foundation::Date::distantPast());
    EXPECT_EQ(quillet::yesterday(), std::nullopt);
    foundation::Date::setNowForTesting(std::nullopt);
}
