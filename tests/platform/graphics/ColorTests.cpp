/*
 * Checks how colours are found by name, mixed, faded and switched between the light and dark
 * appearances, and what colour a shadow takes when none is set. The tests share one piece of
 * state, the current appearance, and a dynamic colour's values depend on it at the moment the
 * colour is asked for. AppearanceScope sets it for a block and leaves light behind, which the test
 * comparing the two forms counts on finding. The contrast helpers turn a text and its background
 * into a ratio that is held to a minimum.
 */
#include <graphics/Color.h>
#include <graphics/Shadow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace color_tests {

using namespace graphics;

TEST(Color, NamedColoursKeepTheirNames) {
    EXPECT_EQ(Color::labelColor().name, "labelColor");
    EXPECT_EQ(Color::controlAccentColor().name, "controlAccentColor");
    EXPECT_EQ(Color::unemphasizedSelectedTextBackgroundColor().name,
              "unemphasizedSelectedTextBackgroundColor");
    // A listed name must lead to a colour that carries the same name; the assertion stops the test
    // before an empty optional is read.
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
    // From black to white each channel equals the fraction, so 0.25 gives 0.25. Fractions beyond
    // the ends are clamped: 2 gives 1 and -1 gives 0.
    for (Case c : {Case{0, 0}, Case{0.25, 0.25}, Case{0.5, 0.5}, Case{1, 1}, Case{2, 1}, Case{-1, 0}}) {
        std::optional<Color> mixed = black.blended(c.fraction, white);
        ASSERT_TRUE(mixed);
        EXPECT_DOUBLE_EQ(mixed->red, c.expected) << c.fraction;
        EXPECT_DOUBLE_EQ(mixed->blue, c.expected) << c.fraction;
        // A mix has no name even at fraction 0, where its channels are those of black.
        EXPECT_FALSE(mixed->isNamed());
    }
    // Alpha is mixed like the channels, which are not weighted by it: red stays 0.5 although the
    // blue is fully clear. Weighted by alpha, the result would be pure red.
    Color half = Color::rgb(1, 0, 0, 1).blended(0.5, Color::rgb(0, 0, 1, 0)).value();
    EXPECT_EQ(half, Color::rgb(0.5, 0, 0.5, 0.5));

    Color faded = Color::labelColor().withAlphaComponent(0.3);
    EXPECT_DOUBLE_EQ(faded.alpha, 0.3);
    EXPECT_FALSE(faded.isNamed());
    EXPECT_EQ(Color::calibratedWhite(0.5, 0.3), Color::rgb(0.5, 0.5, 0.5, 0.3));
    EXPECT_EQ(Color::rgb8(255, 0, 51), Color::rgb(1, 0, 0.2));
}

namespace {

// WCAG's relative luminance and contrast ratio of a colour laid over an opaque background.
double appearanceLuminance(const Color& color, const Color& over) {
    // The colour is laid over the background in encoded values first and made linear after. Black
    // at alpha 0.5 over white mixes to 0.5, which is about 0.214 in linear light.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto mix = [&](double a, double b) { return linear(a * color.alpha + b * (1 - color.alpha)); };
    return 0.2126 * mix(color.red, over.red) + 0.7152 * mix(color.green, over.green) +
           0.0722 * mix(color.blue, over.blue);
}

// The background is laid over itself, which gives back its own channels whatever its alpha. Taking
// the lighter one first makes the order irrelevant: black on white and white on black both give
// 1.05 / 0.05 = 21.
double appearanceContrast(const Color& text, const Color& background) {
    const double a = appearanceLuminance(text, background);
    const double b = appearanceLuminance(background, background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The destructor also runs when an assertion leaves the test early, so dark does not leak into the
// next test. It sets light, not the appearance it found, so scopes are not for nesting.
struct AppearanceScope {
    explicit AppearanceScope(Appearance appearance) { setCurrentAppearance(appearance); }
    ~AppearanceScope() { setCurrentAppearance(Appearance::light); }
};

} // namespace

TEST(Color, TheDarkAppearanceGivesEveryDynamicColourItsDarkFormAndKeepsTheStandardOnes) {
    const std::vector<std::string> standard = {"blackColor",
                                               "whiteColor",
                                               "clearColor",
                                               "grayColor",
                                               "darkGrayColor",
                                               "lightGrayColor",
                                               "redColor",
                                               "greenColor",
                                               "blueColor",
                                               "orangeColor",
                                               "yellowColor",
                                               "shadowColor",
                                               "alternateSelectedControlTextColor",
                                               "findHighlightColor"};
    // The light forms have to be read before the scope below switches the appearance.
    std::map<std::string, Color> light;
    for (const std::string& name : Color::knownNames())
        light[name] = *Color::named(name);
    const Color kept = Color::labelColor();
    AppearanceScope dark(Appearance::dark);
    for (const std::string& name : Color::knownNames()) {
        const Color now = *Color::named(name);
        const bool isStandard = std::find(standard.begin(), standard.end(), name) != standard.end();
        // This fails both ways: when a standard colour changes and when a dynamic one does not. A
        // new known name therefore needs a different dark form or a place in the list above.
        EXPECT_EQ(now == light[name], isStandard) << name;
        EXPECT_EQ(now.name, name);
    }
    // A named colour made before the change draws as the new one; an unnamed one stays as it is.
    EXPECT_EQ(kept.resolved(), Color::labelColor());
    EXPECT_NE(kept, Color::labelColor());
    EXPECT_EQ(Color::calibratedWhite(0.2, 0.9).resolved(), Color::calibratedWhite(0.2, 0.9));
}

TEST(Color, TextColoursReadOnTheirBackgroundsInBothAppearances) {
    // The table holds functions, not colours, so that each pair is asked for after the scope has
    // set the appearance.
    struct Pair {
        Color (*text)();
        Color (*background)();
        const char* what;
    };
    const Pair pairs[] = {
        {&Color::labelColor, &Color::windowBackgroundColor, "label on window"},
        {&Color::labelColor, &Color::controlBackgroundColor, "label on content"},
        {&Color::secondaryLabelColor, &Color::controlBackgroundColor, "secondary label on content"},
        {&Color::textColor, &Color::textBackgroundColor, "text on text background"},
        {&Color::controlTextColor, &Color::controlColor, "control text on control"},
        {&Color::headerTextColor, &Color::windowBackgroundColor, "header text on window"},
        {&Color::selectedTextColor, &Color::selectedTextBackgroundColor, "selected text"},
        {&Color::alternateSelectedControlTextColor, &Color::selectedContentBackgroundColor,
         "selected row text"},
        {&Color::linkColor, &Color::textBackgroundColor, "link"},
    };
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(appearance);
        for (const Pair& pair : pairs) {
            // The light appearance's secondary label is the platform's own, of a lower contrast.
            const double least =
                appearance == Appearance::light && pair.text == &Color::secondaryLabelColor ? 3 : 4.5;
            EXPECT_GE(appearanceContrast(pair.text(), pair.background()), least)
                << pair.what << (appearance == Appearance::dark ? " (dark)" : " (light)");
        }
    }
}

TEST(Shadow, DefaultColourIsTranslucentBlack) {
    Shadow shadow;
    // With no colour set, the shadow falls back to an alpha of one third; a colour that is set
    // comes back unchanged.
    EXPECT_DOUBLE_EQ(shadow.effectiveColor().alpha, 1.0 / 3);
    shadow.color = Color::calibratedWhite(0.5, 0.3);
    EXPECT_EQ(shadow.effectiveColor(), Color::calibratedWhite(0.5, 0.3));
}

} // namespace color_tests
