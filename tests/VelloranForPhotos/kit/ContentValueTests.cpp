/*
 * Pins down the plain data side of ContentValue: what a fresh value holds, which parts feed its
 * search description, and how its mode flags combine. The tests need no view, since each one
 * builds a value or a mode, changes it and compares the result directly.
 */
#include <VelloranForPhotos/kit/ContentValue.h>

#include <gtest/gtest.h>

using velloran::ContentValue;

TEST(ContentValue, startsWithOnlyItsTitle) {
    ContentValue value("Make");
    EXPECT_EQ(value.title, "Make");
    EXPECT_FALSE(value.subtitle);
    EXPECT_FALSE(value.notes);
    EXPECT_FALSE(value.alternateTitle);
    // Index 0 is the TextItem alternative, so a new value starts as an empty text.
    EXPECT_EQ(value.item.index(), 0u);
    EXPECT_EQ(std::get<ContentValue::TextItem>(value.item).text, "");
    EXPECT_TRUE(value.mode.isEmpty());
    EXPECT_FALSE(value.source.has_value());
}

TEST(ContentValue, searchDescriptionHoldsTitleAndItemTextButNoHeading) {
    struct Case {
        const char* name;
        ContentValue::Item item;
        const char* expected;
    } cases[] = {
        {"empty text", ContentValue::text(""), "Keywords "},
        {"text", ContentValue::text("Canon"), "Keywords Canon"},
        {"action", ContentValue::action("Heading", "Add 2 hours"), "Keywords Add 2 hours"},
        {"words", ContentValue::words("Heading", {"sea", "sky"}), "Keywords sea sky"},
        {"no words", ContentValue::words(std::nullopt, {}), "Keywords "},
    };
    for (auto& c : cases) {
        ContentValue value("Keywords");
        value.item = c.item;
        // Subtitle and notes are filled in to show that they stay out of the description, just as
        // the headings do.
        value.subtitle = "sub";
        value.notes = "notes";
        EXPECT_EQ(value.searchDescription(), c.expected) << c.name;
    }
}

TEST(ContentValueMode, combinesFlagsAndKeepsUnknownBits) {
    using Mode = ContentValue::Mode;
    Mode placeholder{Mode::secondary, Mode::italic};
    EXPECT_EQ(placeholder.rawValue, 6);
    EXPECT_TRUE(placeholder.contains(Mode::italic));
    EXPECT_FALSE(placeholder.contains(Mode::edited));
    EXPECT_EQ(placeholder.unionWith(Mode::edited), Mode(7));
    EXPECT_EQ(placeholder.subtracting(Mode::secondary), Mode::italic);
    // In bits, 0110 and 1100 differ in 1010, so the unknown bit 8 survives next to a known flag.
    EXPECT_EQ(placeholder.symmetricDifference(Mode(12)), Mode(10));
    EXPECT_TRUE(Mode::italic.isSubset(placeholder));
    EXPECT_TRUE(placeholder.isSuperset(Mode::secondary));
    EXPECT_TRUE(Mode(8).isDisjoint(placeholder));
    Mode unknown(8);
    unknown.insert(Mode::edited);
    // The value goes from 8 to 9 with the insert, then to 1 here.
    unknown.remove(Mode(8));
    EXPECT_EQ(unknown, Mode::edited);
}
