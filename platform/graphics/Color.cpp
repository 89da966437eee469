#include "graphics/Color.h"

#include <algorithm>
#include <atomic>

namespace graphics {

namespace {

struct Components {
    double red, green, blue, alpha;
};

struct NamedValue {
    const char* name;
    Components light;
    Components dark;
};

constexpr double c8(int value) {
    return value / 255.0;
}

// Each colour in the light appearance, then the dark one. Standard colours are the same in both.
constexpr NamedValue kNamedColors[] = {
    {"blackColor", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"whiteColor", {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"clearColor", {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"grayColor", {0.5, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 1}},
    {"darkGrayColor", {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}, {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}},
    {"lightGrayColor", {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}, {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}},
    {"redColor", {1, 0, 0, 1}, {1, 0, 0, 1}},
    {"greenColor", {0, 1, 0, 1}, {0, 1, 0, 1}},
    {"blueColor", {0, 0, 1, 1}, {0, 0, 1, 1}},
    {"orangeColor", {1, 0.5, 0, 1}, {1, 0.5, 0, 1}},
    {"yellowColor", {1, 1, 0, 1}, {1, 1, 0, 1}},

    {"labelColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"secondaryLabelColor", {0, 0, 0, 0.5}, {1, 1, 1, 0.55}},
    {"tertiaryLabelColor", {0, 0, 0, 0.26}, {1, 1, 1, 0.25}},
    {"quaternaryLabelColor", {0, 0, 0, 0.1}, {1, 1, 1, 0.1}},
    {"textColor", {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"placeholderTextColor", {0, 0, 0, 0.25}, {1, 1, 1, 0.25}},
    {"selectedTextColor", {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"textBackgroundColor", {1, 1, 1, 1}, {c8(30), c8(30), c8(30), 1}},
    {"selectedTextBackgroundColor", {c8(179), c8(215), 1, 1}, {c8(63), c8(99), c8(139), 1}},
    {"unemphasizedSelectedTextColor", {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"unemphasizedSelectedTextBackgroundColor", {c8(220), c8(220), c8(220), 1}, {c8(70), c8(70), c8(70), 1}},
    {"linkColor", {0, c8(104), c8(218), 1}, {c8(65), c8(156), 1, 1}},
    {"headerTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},

    {"windowBackgroundColor", {c8(236), c8(236), c8(236), 1}, {c8(50), c8(50), c8(50), 1}},
    {"underPageBackgroundColor", {c8(150), c8(150), c8(150), 0.9}, {c8(40), c8(40), c8(40), 0.9}},
    {"controlBackgroundColor", {1, 1, 1, 1}, {c8(30), c8(30), c8(30), 1}},
    {"selectedContentBackgroundColor", {0, c8(99), c8(225), 1}, {0, c8(88), c8(208), 1}},
    {"unemphasizedSelectedContentBackgroundColor",
     {c8(220), c8(220), c8(220), 1},
     {c8(70), c8(70), c8(70), 1}},
    {"separatorColor", {0, 0, 0, 0.1}, {1, 1, 1, 0.1}},
    {"gridColor", {c8(230), c8(230), c8(230), 1}, {c8(26), c8(26), c8(26), 1}},
    {"findHighlightColor", {1, 1, 0, 1}, {1, 1, 0, 1}},

    {"controlColor", {1, 1, 1, 1}, {c8(80), c8(80), c8(80), 1}},
    {"controlTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"disabledControlTextColor", {0, 0, 0, 0.25}, {1, 1, 1, 0.25}},
    {"selectedControlColor", {c8(179), c8(215), 1, 1}, {c8(63), c8(99), c8(139), 1}},
    {"selectedControlTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"alternateSelectedControlTextColor", {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"controlAccentColor", {0, c8(122), 1, 1}, {c8(10), c8(132), 1, 1}},
    {"keyboardFocusIndicatorColor", {0, c8(103), c8(244), 0.5}, {c8(26), c8(169), 1, 0.5}},
    {"windowFrameTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"shadowColor", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"highlightColor", {1, 1, 1, 1}, {c8(180), c8(180), c8(180), 1}},

    {"systemRedColor", {1, c8(59), c8(48), 1}, {1, c8(69), c8(58), 1}},
    {"systemGreenColor", {c8(40), c8(205), c8(65), 1}, {c8(50), c8(215), c8(75), 1}},
    {"systemBlueColor", {0, c8(122), 1, 1}, {c8(10), c8(132), 1, 1}},
    {"systemOrangeColor", {1, c8(149), 0, 1}, {1, c8(159), c8(10), 1}},
    {"systemYellowColor", {1, c8(204), 0, 1}, {1, c8(214), c8(10), 1}},
    {"systemBrownColor", {c8(162), c8(132), c8(94), 1}, {c8(172), c8(142), c8(104), 1}},
    {"systemPinkColor", {1, c8(45), c8(85), 1}, {1, c8(55), c8(95), 1}},
    {"systemPurpleColor", {c8(175), c8(82), c8(222), 1}, {c8(191), c8(90), c8(242), 1}},
    {"systemTealColor", {c8(89), c8(173), c8(196), 1}, {c8(106), c8(196), c8(220), 1}},
    {"systemIndigoColor", {c8(88), c8(86), c8(214), 1}, {c8(94), c8(92), c8(230), 1}},
    {"systemMintColor", {0, c8(199), c8(190), 1}, {c8(102), c8(212), c8(207), 1}},
    {"systemCyanColor", {c8(85), c8(190), c8(240), 1}, {c8(90), c8(200), c8(245), 1}},
    {"systemGrayColor", {c8(142), c8(142), c8(147), 1}, {c8(152), c8(152), c8(157), 1}},
};

std::atomic<Appearance> g_appearance{Appearance::light};

Color make(const NamedValue& value) {
    const Components& c = currentAppearance() == Appearance::dark ? value.dark : value.light;
    return {c.red, c.green, c.blue, c.alpha, value.name};
}

Color lookup(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return make(value);
    }
    return {};
}

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

Color Color::rgb(double red, double green, double blue, double alpha) {
    return {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), {}};
}

Color Color::rgb8(int red, int green, int blue, double alpha) {
    return rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::calibratedWhite(double white, double alpha) {
    return rgb(white, white, white, alpha);
}

Appearance currentAppearance() {
    return g_appearance.load(std::memory_order_relaxed);
}

void setCurrentAppearance(Appearance appearance) {
    g_appearance.store(appearance, std::memory_order_relaxed);
}

std::optional<Color> Color::named(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return make(value);
    }
    return std::nullopt;
}

Color Color::resolved() const {
    if (name.empty()) return *this;
    auto current = named(name);
    return current ? *current : *this;
}

const std::vector<std::string>& Color::knownNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const NamedValue& value : kNamedColors)
            list.emplace_back(value.name);
        return list;
    }();
    return names;
}

Color Color::withAlphaComponent(double newAlpha) const {
    return rgb(red, green, blue, newAlpha);
}

std::optional<Color> Color::blended(double fraction, const Color& other) const {
    double f = clamp01(fraction);
    auto mix = [f](double from, double to) { return from + (to - from) * f; };
    return rgb(mix(red, other.red), mix(green, other.green), mix(blue, other.blue), mix(alpha, other.alpha));
}

std::vector<Color> Color::alternatingContentBackgroundColors() {
    if (currentAppearance() == Appearance::dark) return {controlBackgroundColor(), rgb8(38, 38, 38)};
    return {controlBackgroundColor(), rgb8(244, 245, 245)};
}

#define VL_NAMED_COLOR(function, key)                                                                        \
    Color Color::function() {                                                                                \
        return lookup(key);                                                                                  \
    }

VL_NAMED_COLOR(blackColor, "blackColor")
VL_NAMED_COLOR(whiteColor, "whiteColor")
VL_NAMED_COLOR(clearColor, "clearColor")
VL_NAMED_COLOR(grayColor, "grayColor")
VL_NAMED_COLOR(darkGrayColor, "darkGrayColor")
VL_NAMED_COLOR(lightGrayColor, "lightGrayColor")
VL_NAMED_COLOR(redColor, "redColor")
VL_NAMED_COLOR(greenColor, "greenColor")
VL_NAMED_COLOR(blueColor, "blueColor")
VL_NAMED_COLOR(orangeColor, "orangeColor")
VL_NAMED_COLOR(yellowColor, "yellowColor")
VL_NAMED_COLOR(labelColor, "labelColor")
VL_NAMED_COLOR(secondaryLabelColor, "secondaryLabelColor")
VL_NAMED_COLOR(tertiaryLabelColor, "tertiaryLabelColor")
VL_NAMED_COLOR(quaternaryLabelColor, "quaternaryLabelColor")
VL_NAMED_COLOR(textColor, "textColor")
VL_NAMED_COLOR(placeholderTextColor, "placeholderTextColor")
VL_NAMED_COLOR(selectedTextColor, "selectedTextColor")
VL_NAMED_COLOR(textBackgroundColor, "textBackgroundColor")
VL_NAMED_COLOR(selectedTextBackgroundColor, "selectedTextBackgroundColor")
VL_NAMED_COLOR(unemphasizedSelectedTextColor, "unemphasizedSelectedTextColor")
VL_NAMED_COLOR(unemphasizedSelectedTextBackgroundColor, "unemphasizedSelectedTextBackgroundColor")
VL_NAMED_COLOR(linkColor, "linkColor")
VL_NAMED_COLOR(headerTextColor, "headerTextColor")
VL_NAMED_COLOR(windowBackgroundColor, "windowBackgroundColor")
VL_NAMED_COLOR(underPageBackgroundColor, "underPageBackgroundColor")
VL_NAMED_COLOR(controlBackgroundColor, "controlBackgroundColor")
VL_NAMED_COLOR(selectedContentBackgroundColor, "selectedContentBackgroundColor")
VL_NAMED_COLOR(unemphasizedSelectedContentBackgroundColor, "unemphasizedSelectedContentBackgroundColor")
VL_NAMED_COLOR(separatorColor, "separatorColor")
VL_NAMED_COLOR(gridColor, "gridColor")
VL_NAMED_COLOR(findHighlightColor, "findHighlightColor")
VL_NAMED_COLOR(controlColor, "controlColor")
VL_NAMED_COLOR(controlTextColor, "controlTextColor")
VL_NAMED_COLOR(disabledControlTextColor, "disabledControlTextColor")
VL_NAMED_COLOR(selectedControlColor, "selectedControlColor")
VL_NAMED_COLOR(selectedControlTextColor, "selectedControlTextColor")
VL_NAMED_COLOR(alternateSelectedControlTextColor, "alternateSelectedControlTextColor")
VL_NAMED_COLOR(controlAccentColor, "controlAccentColor")
VL_NAMED_COLOR(keyboardFocusIndicatorColor, "keyboardFocusIndicatorColor")
VL_NAMED_COLOR(windowFrameTextColor, "windowFrameTextColor")
VL_NAMED_COLOR(shadowColor, "shadowColor")
VL_NAMED_COLOR(highlightColor, "highlightColor")
VL_NAMED_COLOR(systemRedColor, "systemRedColor")
VL_NAMED_COLOR(systemGreenColor, "systemGreenColor")
VL_NAMED_COLOR(systemBlueColor, "systemBlueColor")
VL_NAMED_COLOR(systemOrangeColor, "systemOrangeColor")
VL_NAMED_COLOR(systemYellowColor, "systemYellowColor")
VL_NAMED_COLOR(systemBrownColor, "systemBrownColor")
VL_NAMED_COLOR(systemPinkColor, "systemPinkColor")
VL_NAMED_COLOR(systemPurpleColor, "systemPurpleColor")
VL_NAMED_COLOR(systemTealColor, "systemTealColor")
VL_NAMED_COLOR(systemIndigoColor, "systemIndigoColor")
VL_NAMED_COLOR(systemMintColor, "systemMintColor")
VL_NAMED_COLOR(systemCyanColor, "systemCyanColor")
VL_NAMED_COLOR(systemGrayColor, "systemGrayColor")

#undef VL_NAMED_COLOR

} // namespace graphics
