/*
 * Checks that joined puts the separator between neighbouring parts and can turn each part into
 * text first.
 */
#include <foundation/Joined.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace joined_tests {

TEST(Joined, putsTheSeparatorOnlyBetweenParts) {
    struct Case {
        std::vector<std::string> parts;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"one"}, "one"},
        {{"one", "two", "three"}, "one, two, three"},
        {{"", ""}, ", "},
    };
    // Empty parts still count: two empty strings give ", ", while an empty list gives no
    // separator.
    for (const auto& c : cases)
        EXPECT_EQ(foundation::joined(c.parts, ", "), c.expected) << c.expected;
}

TEST(Joined, makesEachPartsTextFirst) {
    std::vector<int> numbers{1, 2, 3};
    EXPECT_EQ(foundation::joined(numbers, "\n", [](int n) { return "- " + std::to_string(n); }),
              "- 1\n- 2\n- 3");
}

} // namespace joined_tests
