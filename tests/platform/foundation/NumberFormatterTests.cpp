/*
 * Checks number formatting and parsing under English and German conventions. Most cases build a
 * decimal formatter through one helper and compare exact text or values. Bounds are tested on the
 * reading side, where they reject, and on the writing side, where they do not.
 */
#include <foundation/NumberFormatter.h>

#include <gtest/gtest.h>

using foundation::Locale;
using foundation::NumberFormatter;

namespace {
foundation::Ref<NumberFormatter> decimal(const char* locale, int minDigits, int maxDigits) {
    auto formatter = foundation::make<NumberFormatter>();
    formatter->setLocale(Locale(locale));
    formatter->setNumberStyle(NumberFormatter::Style::decimal);
    formatter->setMinimumFractionDigits(minDigits);
    formatter->setMaximumFractionDigits(maxDigits);
    return formatter;
}
} // namespace

TEST(NumberFormatter, DecimalStyleFollowsDigitsAndLocale) {
    // Three fraction digits at most, so 1234.5678 is rounded to 1,234.568; the minimum of two
    // below pads 1234 to 1,234.00.
    EXPECT_EQ(decimal("en_US", 0, 3)->string(1234.5678), "1,234.568");
    EXPECT_EQ(decimal("en_US", 2, 2)->string(1234.0), "1,234.00");
    EXPECT_EQ(decimal("de_DE", 1, 1)->string(1234.56), "1.234,6");
    EXPECT_EQ(decimal("en_US", 0, 0)->string(std::int64_t{-1234567}), "-1,234,567");
    // With no style set, there is neither grouping nor a fraction: 1234.4 becomes 1234.
    auto plain = foundation::make<NumberFormatter>();
    plain->setLocale(Locale("en_US"));
    EXPECT_EQ(plain->string(1234.4), "1234");
}

TEST(NumberFormatter, ParsesOnlyWholeNumbers) {
    auto formatter = decimal("en_US", 0, 3);
    EXPECT_EQ(formatter->number("1,234.5"), 1234.5);
    EXPECT_EQ(formatter->number("-0.25"), -0.25);
    // The whole text has to be a number: "12abc" gives nullopt, not the 12 it starts with.
    for (const char* bad : {"", "abc", "12abc", "1.2.3"})
        EXPECT_EQ(formatter->number(bad), std::nullopt) << bad;
    EXPECT_EQ(decimal("de_DE", 0, 3)->number("1.234,5"), 1234.5);
}

TEST(NumberFormatter, RefusesTextOutsideItsBoundsButWritesAnyNumber) {
    auto formatter = decimal("en_US", 0, 3);
    formatter->setMinimum(0);
    formatter->setMaximum(255);
    struct Row {
        const char* text;
        std::optional<double> number;
    };
    // Both bounds are inclusive: 0 and 255 pass, while 255.5 is refused.
    const Row rows[] = {{"0", 0}, {"255", 255}, {"-1", std::nullopt}, {"255.5", std::nullopt}, {"12", 12}};
    for (const auto& row : rows)
        EXPECT_EQ(formatter->number(row.text), row.number) << row.text;
    // The bounds only judge what is read: a stored value out of range still shows as it is.
    EXPECT_EQ(formatter->string(300.0), "300");
    // Setting nullopt lifts the minimum, so -1 can be read again.
    formatter->setMinimum(std::nullopt);
    EXPECT_EQ(formatter->number("-1"), -1);
}
