#include "graphics/Color.h"

#include <algorithm>

namespace graphics {

namespace {

struct NamedValue {
    const char* name;
    double red, green, blue, alpha;
};

// Light appearance.
constexpr NamedValue kNamedColors[] = {
    {"blackColor", 0, 0, 0, 1},
    {"whiteColor", 1, 1, 1, 1},
    {"clearColor", 0, 0, 0, 0},
    {"grayColor", 0.5, 0.5, 0.5, 1},
    {"darkGrayColor", 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
    {"lightGrayColor", 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
    {"redColor", 1, 0, 0, 1},
    {"greenColor", 0, 1, 0, 1},
    {"blueColor", 0, 0, 1, 1},
    {"orangeColor", 1, 0.5, 0, 1},
    {"yellowColor", 1, 1, 0, 1},

    {"labelColor", 0, 0, 0, 0.85},
    {"secondaryLabelColor", 0, 0, 0, 0.5},
    {"tertiaryLabelColor", 0, 0, 0, 0.26},
    {"quaternaryLabelColor", 0, 0, 0, 0.1},
    {"textColor", 0, 0, 0, 1},
    {"placeholderTextColor", 0, 0, 0, 0.25},
    {"selectedTextColor", 0, 0, 0, 1},
    {"textBackgroundColor", 1, 1, 1, 1},
    {"selectedTextBackgroundColor", 179 / 255.0, 215 / 255.0, 1, 1},
    {"unemphasizedSelectedTextColor", 0, 0, 0, 1},
    {"unemphasizedSelectedTextBackgroundColor", 220 / 255.0, 220 / 255.0, 220 / 255.0, 1},
    {"linkColor", 0, 104 / 255.0, 218 / 255.0, 1},
    {"headerTextColor", 0, 0, 0, 0.85},

    {"windowBackgroundColor", 236 / 255.0, 236 / 255.0, 236 / 255.0, 1},
    {"underPageBackgroundColor", 150 / 255.0, 150 / 255.0, 150 / 255.0, 0.9},
    {"controlBackgroundColor", 1, 1, 1, 1},
    {"selectedContentBackgroundColor", 0, 99 / 255.0, 225 / 255.0, 1},
    {"unemphasizedSelectedContentBackgroundColor", 220 / 255.0, 220 / 255.0, 220 / 255.0, 1},
    {"separatorColor", 0, 0, 0, 0.1},
    {"gridColor", 230 / 255.0, 230 / 255.0, 230 / 255.0, 1},
    {"findHighlightColor", 1, 1, 0, 1},

    {"controlColor", 1, 1, 1, 1},
    {"controlTextColor", 0, 0, 0, 0.85},
    {"disabledControlTextColor", 0, 0, 0, 0.25},
    {"selectedControlColor", 179 / 255.0, 215 / 255.0, 1, 1},
    {"selectedControlTextColor", 0, 0, 0, 0.85},
    {"alternateSelectedControlTextColor", 1, 1, 1, 1},
    {"controlAccentColor", 0, 122 / 255.0, 1, 1},
    {"keyboardFocusIndicatorColor", 0, 103 / 255.0, 244 / 255.0, 0.5},
    {"windowFrameTextColor", 0, 0, 0, 0.85},
    {"shadowColor", 0, 0, 0, 1},
    {"highlightColor", 1, 1, 1, 1},

    {"systemRedColor", 1, 59 / 255.0, 48 / 255.0, 1},
    {"systemGreenColor", 40 / 255.0, 205 / 255.0, 65 / 255.0, 1},
    {"systemBlueColor", 0, 122 / 255.0, 1, 1},
    {"systemOrangeColor", 1, 149 / 255.0, 0, 1},
    {"systemYellowColor", 1, 204 / 255.0, 0, 1},
    {"systemBrownColor", 162 / 255.0, 132 / 255.0, 94 / 255.0, 1},
    {"systemPinkColor", 1, 45 / 255.0, 85 / 255.0, 1},
    {"systemPurpleColor", 175 / 255.0, 82 / 255.0, 222 / 255.0, 1},
    {"systemTealColor", 89 / 255.0, 173 / 255.0, 196 / 255.0, 1},
    {"systemIndigoColor", 88 / 255.0, 86 / 255.0, 214 / 255.0, 1},
    {"systemMintColor", 0, 199 / 255.0, 190 / 255.0, 1},
    {"systemCyanColor", 85 / 255.0, 190 / 255.0, 240 / 255.0, 1},
    {"systemGrayColor", 142 / 255.0, 142 / 255.0, 147 / 255.0, 1},
};

Color lookup(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return {value.red, value.green, value.blue, value.alpha, value.name};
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

std::optional<Color> Color::named(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return Color{value.red, value.green, value.blue, value.alpha, value.name};
    }
    return std::nullopt;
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
