#include <graphics/Color.h>
#include <graphics/Shadow.h>

#include <gtest/gtest.h>

namespace color_tests {

using namespace graphics;

TEST(Color, NamedColoursKeepTheirNames) {
    EXPECT_EQ(Color::labelColor().name, "labelColor");
    EXPECT_EQ(Color::controlAccentColor().name, "controlAccentColor");
    EXPECT_EQ(Color::unemphasizedSelectedTextBackgroundColor().name,
              "unemphasizedSelectedTextBackgroundColor");
    for (const std::string& name : Color::knownNames()) {
        std::optional<Color> color = Color::named(name);
        ASSERT_TRUE(color) << name;
        EXPECT_EQ(color->name, name);
    }
    EXPECT_FALSE(Color::named("noSuchColor"));
    EXPECT_EQ(*Color::named("separatorColor"), Color::separatorColor());
    // Label colours fade in order.
    EXPECT_GT(Color::labelColor().alpha, Color::secondaryLabelColor().alpha);
    EXPECT_GT(Color::secondaryLabelColor().alpha, Color::tertiaryLabelColor().alpha);
    EXPECT_GT(Color::tertiaryLabelColor().alpha, Color::quaternaryLabelColor().alpha);
}

TEST(Color, BlendingAndAlpha) {
    Color black = Color::blackColor();
    Color white = Color::whiteColor();
    struct Case {
        double fraction;
        double expected;
    };
    for (Case c : {Case{0, 0}, Case{0.25, 0.25}, Case{0.5, 0.5}, Case{1, 1}, Case{2, 1}, Case{-1, 0}}) {
        std::optional<Color> mixed = black.blended(c.fraction, white);
        ASSERT_TRUE(mixed);
        EXPECT_DOUBLE_EQ(mixed->red, c.expected) << c.fraction;
        EXPECT_DOUBLE_EQ(mixed->blue, c.expected) << c.fraction;
        EXPECT_FALSE(mixed->isNamed());
    }
    Color half = Color::rgb(1, 0, 0, 1).blended(0.5, Color::rgb(0, 0, 1, 0)).value();
    EXPECT_EQ(half, Color::rgb(0.5, 0, 0.5, 0.5));

    Color faded = Color::labelColor().withAlphaComponent(0.3);
    EXPECT_DOUBLE_EQ(faded.alpha, 0.3);
    EXPECT_FALSE(faded.isNamed());
    EXPECT_EQ(Color::calibratedWhite(0.5, 0.3), Color::rgb(0.5, 0.5, 0.5, 0.3));
    EXPECT_EQ(Color::rgb8(255, 0, 51), Color::rgb(1, 0, 0.2));
}

TEST(Shadow, DefaultColourIsTranslucentBlack) {
    Shadow shadow;
    EXPECT_DOUBLE_EQ(shadow.effectiveColor().alpha, 1.0 / 3);
    shadow.color = Color::calibratedWhite(0.5, 0.3);
    EXPECT_EQ(shadow.effectiveColor(), Color::calibratedWhite(0.5, 0.3));
}

} // namespace color_tests
