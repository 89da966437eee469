/*
 * Exercises text lookup by key followed by the filling of placeholders. The fixture writes a small
 * strings table to a temporary folder, opens it as a bundle and pins the locale, so the expected
 * texts are fixed. Other cases call the localized function, which takes no bundle and reads the
 * application's own table. The death tests cover the two misuses that end the program.
 */
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <foundation/Bundle.h>
#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unordered_set>

using foundation::FormatArgument;
using velloran::LocalizerString;
using velloran::TextLocalizer;

namespace {

// A bundle of its own, so the cases do not depend on the application's texts.
class TextLocalizerTest : public ::testing::Test {
protected:
    // The locale is pinned because the expected digits depend on it: 1234 becomes "1,234" and
    // 42.26 becomes "42.3" with a point.
    void SetUp() override {
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        auto folder = std::filesystem::path(VL_TEST_TMP) / "velloran" / "TextLocalizerTest";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the bundle below looks at the folder.
        std::ofstream(folder / "Localizable.strings") << R"(
"Percent" = "100% done, 5%d of %@";
"Count" = "%d files";
"Name" = "Hello %@";
"Four" = "%@-%@-%@-%@";
"Mixed" = "%@ has %d tags, %.1f%% read";
)";
        bundle = foundation::Bundle::withResourcesPath(folder.string());
    }
    // The current locale is shared by the whole process, so it must not stay set for the tests
    // that follow.
    void TearDown() override { foundation::Locale::setCurrent(std::nullopt); }

    // The default is an empty list, not an absent one; a test has to pass std::nullopt to get the
    // latter.
    std::string text(const char* key,
                     std::optional<std::vector<FormatArgument>> arguments = std::vector<FormatArgument>{}) {
        TextLocalizer localizer{bundle, std::nullopt, LocalizerString(key), "", "", std::move(arguments)};
        return localizer.localizedString();
    }

    foundation::Ref<foundation::Bundle> bundle;
};

} // namespace

// An empty list and no list must act alike. The text holds a bare percent sign and real
// placeholders, so a formatting pass could change it.
TEST_F(TextLocalizerTest, withoutArgumentsTheTextIsReturnedWithoutAFormattingPass) {
    EXPECT_EQ(text("Percent"), "100% done, 5%d of %@");
    EXPECT_EQ(text("Percent", std::nullopt), "100% done, 5%d of %@");
}

TEST_F(TextLocalizerTest, argumentsFillThePlaceholdersInOrderForTheLocale) {
    struct Row {
        const char* key;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    // In the shorter "Mixed" row the pass still runs: "%.1f" stays as written for want of an
    // argument, while "%%" after it shrinks to "%".
    const Row rows[] = {
        {"Count", {1234}, "1,234 files"},
        {"Name", {"Ana"}, "Hello Ana"},
        {"Mixed", {"a.jpg", 3}, "a.jpg has 3 tags, %.1f% read"}, // the third placeholder has no argument
        {"Mixed", {"a.jpg", 3, 42.26}, "a.jpg has 3 tags, 42.3% read"},
        {"Four", {"a", "b", "c", "d"}, "a-b-c-d"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(text(row.key, row.arguments), row.expected) << row.key << " with " << row.arguments.size();
}

// A placeholder left over keeps its own text, and an argument of another type is written in its
// natural form: "many" for "%d", 7 for "%@".
TEST_F(TextLocalizerTest, placeholderWithoutOrWithAWrongArgumentIsFormattedSafely) {
    EXPECT_EQ(text("Four", std::vector<FormatArgument>{"a"}), "a-%@-%@-%@");
    EXPECT_EQ(text("Count", std::vector<FormatArgument>{"many"}), "many files");
    EXPECT_EQ(text("Name", std::vector<FormatArgument>{7}), "Hello 7");
}

TEST_F(TextLocalizerTest, missingKeyShowsTheKeyItself) {
    EXPECT_EQ(text("NoSuchKeyInTheTable"), "NoSuchKeyInTheTable");
    EXPECT_EQ(velloran::localized("NoSuchKeyInTheTable"), "NoSuchKeyInTheTable");
    // The missing key itself serves as the format, so its placeholder is filled too.
    EXPECT_EQ(velloran::localized("NoSuchKey %d", {5}), "NoSuchKey 5");
}

TEST(TextLocalizer, applicationTableHoldsTheChoiceTexts) {
    EXPECT_EQ(velloran::localized("GeneralUserChoiceDateStyleMedium"), "Medium date");
}

TEST(TextLocalizerDeathTest, fiveArgumentsStopTheProgram) {
    // Four arguments are the most that get through; the same call with a fifth ends the process.
    // The expected message is a regular expression, hence the escaped full stop.
    EXPECT_EQ(velloran::localized("%@%@%@%@", {"1", "2", "3", "4"}), "1234");
    EXPECT_DEATH(velloran::localized("%@%@%@%@%@", {"1", "2", "3", "4", "5"}),
                 "Fatal error: TextLocalizer requires less than 4 arguments\\.");
}

TEST(TextLocalizerDeathTest, lookupWithoutKeyStopsTheProgram) {
    // A default-constructed localizer has no string to look up, and asking it for one is fatal.
    TextLocalizer localizer;
    EXPECT_DEATH(localizer.localizedString(), "Fatal error: No localized string has been set\\.");
}

// Equal keys must give equal hashes, or the set below would keep both a and b.
TEST(LocalizerString, equalityAndHashGoByTheKey) {
    LocalizerString a("SearchTagsMenuClearMenu");
    LocalizerString b("SearchTagsMenuClearMenu");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LocalizerString>()(a), std::hash<LocalizerString>()(b));
    EXPECT_NE(a, LocalizerString("SearchTagsMenuRecents"));
    EXPECT_EQ(std::unordered_set<LocalizerString>({a, b}).size(), 1u);
}
