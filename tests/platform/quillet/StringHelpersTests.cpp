#include <quillet/StringHelpers.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

TEST(StringHelpers, nonBlankIsNoneForEmptyOrWhiteText) {
    EXPECT_EQ(quillet::nonBlank(""), std::nullopt);
    EXPECT_EQ(quillet::nonBlank(" \t\n"), std::nullopt);
    EXPECT_EQ(quillet::nonBlank("\u00A0\u3000"), std::nullopt); // no-break and ideographic spaces
    EXPECT_EQ(quillet::nonBlank(" Holiday "), " Holiday ");     // kept as given, not trimmed
}

TEST(StringHelpers, abreviatingTildeInPathShortensOnlyTheHomeFolder) {
    const char* old = std::getenv("HOME");
    std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(quillet::abreviatingTildeInPath("/home/ana/Pictures/a.jpg"), "~/Pictures/a.jpg");
    EXPECT_EQ(quillet::abreviatingTildeInPath(foundation::URL::fileURL("/home/ana/b.jpg", false)), "~/b.jpg");
    EXPECT_EQ(quillet::abreviatingTildeInPath("/home/anabel/c.jpg"), "/home/anabel/c.jpg");
    if (previous)
        setenv("HOME", previous->c_str(), 1);
    else
        unsetenv("HOME");
}
