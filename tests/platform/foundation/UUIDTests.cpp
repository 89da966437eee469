/*
 * Checks that random UUIDs have the version 4 layout and survive a round trip through text, and
 * that parsing takes only the hyphenated 36-character form.
 */
#include <foundation/UUID.h>

#include <gtest/gtest.h>

using foundation::UUID;

TEST(UUID, RandomIsVersion4InUpperCase) {
    UUID a = UUID::random();
    UUID b = UUID::random();
    EXPECT_NE(a, b);
    std::string text = a.uuidString();
    ASSERT_EQ(text.size(), 36u);
    // In the 8-4-4-4-12 layout, index 14 is the version digit and index 19 the variant digit,
    // whose top bits 10 allow only 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    for (char c : text)
        EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
    EXPECT_EQ(UUID::parse(text), a);
}

TEST(UUID, ParseAcceptsEitherCaseAndRejectsMalformedText) {
    auto parsed = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Covers missing or moved hyphens, a wrong length, a non-hex letter and another sign in place
    // of a hyphen.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F8-C36C-495A-93FC+0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_EQ(UUID::parse(bad), std::nullopt) << bad;
}
