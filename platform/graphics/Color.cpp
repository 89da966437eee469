/*
 * Makes colours either from numbers or from a constant table that pairs each name with a light and
 * a dark value. A table colour is a snapshot: it copies the components for the appearance current
 * at that moment and keeps its name, so resolved() can look the name up again later. Colours built
 * from numbers, blended or given another alpha pass through rgb(), which clamps them and leaves
 * the name empty, so they stay as made. The appearance is one process-wide setting, read at each
 * table lookup; changing it alters no existing colour until that colour is resolved.
 */
#include "graphics/Color.h"

#include <algorithm>
#include <atomic>

namespace graphics {

namespace {

// Just the numbers, without the std::string that Color carries, so that the whole table can be a
// compile-time constant.
struct ColorComponents {
    double red, green, blue, alpha;
};

// One row of the table. The name is both the key that lookups compare and the text copied into the
// Color, which is what lets resolved() find the same row again.
struct NamedValue {
    const char* name;
    ColorComponents light;
    ColorComponents dark;
};

// Turns a 0...255 component into 0...1, so 30 becomes about 0.118. The divisor is a double because
// an integer division would turn everything below 255 into 0.
constexpr double colorByte(int value) {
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
    {"textBackgroundColor", {1, 1, 1, 1}, {colorByte(30), colorByte(30), colorByte(30), 1}},
    {"selectedTextBackgroundColor",
     {colorByte(179), colorByte(215), 1, 1},
     {colorByte(63), colorByte(99), colorByte(139), 1}},
    {"unemphasizedSelectedTextColor", {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"unemphasizedSelectedTextBackgroundColor",
     {colorByte(220), colorByte(220), colorByte(220), 1},
     {colorByte(70), colorByte(70), colorByte(70), 1}},
    {"linkColor", {0, colorByte(104), colorByte(218), 1}, {colorByte(65), colorByte(156), 1, 1}},
    {"headerTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},

    {"windowBackgroundColor",
     {colorByte(236), colorByte(236), colorByte(236), 1},
     {colorByte(50), colorByte(50), colorByte(50), 1}},
    {"underPageBackgroundColor",
     {colorByte(150), colorByte(150), colorByte(150), 0.9},
     {colorByte(40), colorByte(40), colorByte(40), 0.9}},
    {"controlBackgroundColor", {1, 1, 1, 1}, {colorByte(30), colorByte(30), colorByte(30), 1}},
    {"selectedContentBackgroundColor",
     {0, colorByte(99), colorByte(225), 1},
     {0, colorByte(88), colorByte(208), 1}},
    {"unemphasizedSelectedContentBackgroundColor",
     {colorByte(220), colorByte(220), colorByte(220), 1},
     {colorByte(70), colorByte(70), colorByte(70), 1}},
    {"separatorColor", {0, 0, 0, 0.1}, {1, 1, 1, 0.1}},
    {"gridColor",
     {colorByte(230), colorByte(230), colorByte(230), 1},
     {colorByte(26), colorByte(26), colorByte(26), 1}},
    {"findHighlightColor", {1, 1, 0, 1}, {1, 1, 0, 1}},

    {"controlColor", {1, 1, 1, 1}, {colorByte(80), colorByte(80), colorByte(80), 1}},
    {"controlTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"disabledControlTextColor", {0, 0, 0, 0.25}, {1, 1, 1, 0.25}},
    {"selectedControlColor",
     {colorByte(179), colorByte(215), 1, 1},
     {colorByte(63), colorByte(99), colorByte(139), 1}},
    {"selectedControlTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"alternateSelectedControlTextColor", {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"controlAccentColor", {0, colorByte(122), 1, 1}, {colorByte(10), colorByte(132), 1, 1}},
    {"keyboardFocusIndicatorColor",
     {0, colorByte(103), colorByte(244), 0.5},
     {colorByte(26), colorByte(169), 1, 0.5}},
    {"windowFrameTextColor", {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {"shadowColor", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"highlightColor", {1, 1, 1, 1}, {colorByte(180), colorByte(180), colorByte(180), 1}},

    {"systemRedColor", {1, colorByte(59), colorByte(48), 1}, {1, colorByte(69), colorByte(58), 1}},
    {"systemGreenColor",
     {colorByte(40), colorByte(205), colorByte(65), 1},
     {colorByte(50), colorByte(215), colorByte(75), 1}},
    {"systemBlueColor", {0, colorByte(122), 1, 1}, {colorByte(10), colorByte(132), 1, 1}},
    {"systemOrangeColor", {1, colorByte(149), 0, 1}, {1, colorByte(159), colorByte(10), 1}},
    {"systemYellowColor", {1, colorByte(204), 0, 1}, {1, colorByte(214), colorByte(10), 1}},
    {"systemBrownColor",
     {colorByte(162), colorByte(132), colorByte(94), 1},
     {colorByte(172), colorByte(142), colorByte(104), 1}},
    {"systemPinkColor", {1, colorByte(45), colorByte(85), 1}, {1, colorByte(55), colorByte(95), 1}},
    {"systemPurpleColor",
     {colorByte(175), colorByte(82), colorByte(222), 1},
     {colorByte(191), colorByte(90), colorByte(242), 1}},
    {"systemTealColor",
     {colorByte(89), colorByte(173), colorByte(196), 1},
     {colorByte(106), colorByte(196), colorByte(220), 1}},
    {"systemIndigoColor",
     {colorByte(88), colorByte(86), colorByte(214), 1},
     {colorByte(94), colorByte(92), colorByte(230), 1}},
    {"systemMintColor",
     {0, colorByte(199), colorByte(190), 1},
     {colorByte(102), colorByte(212), colorByte(207), 1}},
    {"systemCyanColor",
     {colorByte(85), colorByte(190), colorByte(240), 1},
     {colorByte(90), colorByte(200), colorByte(245), 1}},
    {"systemGrayColor",
     {colorByte(142), colorByte(142), colorByte(147), 1},
     {colorByte(152), colorByte(152), colorByte(157), 1}},
};

// Atomic so that a read never sees a torn value. Relaxed order is enough, since the setting guards
// no other data.
std::atomic<Appearance> currentAppearanceSetting{Appearance::light};

// The one place where the appearance picks between a row's two values. With labelColor, light
// gives black at 0.85 and dark gives white at 0.85, and both results carry the name "labelColor".
Color namedColorFor(const NamedValue& value) {
    const ColorComponents& c = currentAppearance() == Appearance::dark ? value.dark : value.light;
    return {c.red, c.green, c.blue, c.alpha, value.name};
}

// Serves the colour functions at the end, whose keys all have a row in the table.
Color lookup(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return namedColorFor(value);
    }
    // A key without a row would end here as a default Color: opaque black with no name.
    // Color::named() reports the same case as an empty optional instead.
    return {};
}

// Holds a component to 0...1, so 1.2 becomes 1 and -0.1 becomes 0.
double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

// The way in for every colour that doesn't come from the table. The empty last field is the name,
// which marks the colour as fixed: resolved() hands it back unchanged.
Color Color::rgb(double red, double green, double blue, double alpha) {
    return {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), {}};
}

// Components outside 0...255 are caught by the clamp in rgb(): 300 becomes about 1.18 and then 1.
// The alpha is already in 0...1 and isn't divided.
Color Color::rgb8(int red, int green, int blue, double alpha) {
    return rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// A grey with equal components and no name, so unlike whiteColor() it isn't tied to a table row.
Color Color::calibratedWhite(double white, double alpha) {
    return rgb(white, white, white, alpha);
}

// Read afresh by each table lookup, so two colours made on either side of a change can have the
// same name and different components.
Appearance currentAppearance() {
    return currentAppearanceSetting.load(std::memory_order_relaxed);
}

// Only stores the setting. Nothing is redrawn or notified here, and colours already made keep
// their components until resolved() is called on them, as setCairoColor does when drawing.
void setCurrentAppearance(Appearance appearance) {
    currentAppearanceSetting.store(appearance, std::memory_order_relaxed);
}

// Compares the whole name exactly, case included, in a walk over the table. An empty optional
// means unknown, which callers can tell apart from a real black.
std::optional<Color> Color::named(std::string_view name) {
    for (const NamedValue& value : kNamedColors) {
        if (name == value.name) return namedColorFor(value);
    }
    return std::nullopt;
}

// Looks the name up again and returns a new colour, leaving this one untouched. A labelColor made
// in light, black at 0.85, comes back as white at 0.85 once the appearance is dark. For a name in
// the table the stored components are ignored, so editing them by hand while keeping the name has
// no effect on what is drawn.
Color Color::resolved() const {
    if (name.empty()) return *this;
    auto current = named(name);
    // A name that the table doesn't have keeps the components it was given rather than turning
    // black.
    return current ? *current : *this;
}

// Built on the first call and kept for the life of the process, so the reference stays valid. The
// names are in table order, and the language makes the first initialisation happen once even if
// threads race for it.
const std::vector<std::string>& Color::knownNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const NamedValue& value : kNamedColors)
            list.emplace_back(value.name);
        return list;
    }();
    return names;
}

// Goes through rgb() to drop the name. If redColor kept its name at alpha 0.5, resolved() would
// bring back the table's alpha of 1 when it was drawn. The red, green and blue are those stored
// now, so the result no longer follows the appearance.
Color Color::withAlphaComponent(double newAlpha) const {
    return rgb(red, green, blue, newAlpha);
}

// Mixes each stored component in a straight line, alpha included: a quarter of the way from 0.2 to
// 0.6 is 0.3. The fraction is clamped first, so the result can't overshoot either colour. The
// optional always holds a value, and the result has no name even at fraction 0, where the
// components equal this colour's.
std::optional<Color> Color::blended(double fraction, const Color& other) const {
    double f = clamp01(fraction);
    auto mix = [f](double from, double to) { return from + (to - from) * f; };
    return rgb(mix(red, other.red), mix(green, other.green), mix(blue, other.blue), mix(alpha, other.alpha));
}

// The two backgrounds in order. The first is a table colour with a name; the second has no row in
// the table, so its value is chosen here from the appearance at the time of the call and it
// carries no name.
std::vector<Color> Color::alternatingContentBackgroundColors() {
    if (currentAppearance() == Appearance::dark) return {controlBackgroundColor(), rgb8(38, 38, 38)};
    return {controlBackgroundColor(), rgb8(244, 245, 245)};
}

// Defines one static member of Color that looks its key up on each call, so that it gives the
// value for the appearance of that moment. The key is an ordinary string: a misspelt one would
// still compile and return the opaque black of lookup().
#define VL_NAMED_COLOR(function, key)                                                                        \
    Color Color::function() {                                                                                \
        return lookup(key);                                                                                  \
    }

// A new named colour needs three matching entries: its declaration in Color, its row in
// kNamedColors and a line here. With the row alone it can still be reached through named() and is
// listed by knownNames().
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
