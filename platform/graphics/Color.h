#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// The look the platform's dynamic colours take: the desktop's light or dark preference.
enum class Appearance { light, dark };
// For the whole process; light unless the desktop or the command asks for dark. Main thread.
Appearance currentAppearance();
void setCurrentAppearance(Appearance appearance);

// An sRGB colour with straight (not premultiplied) alpha, components in 0...1. The platform's dynamic
// colours carry their name (e.g. "labelColor") so that a display list says which one was used; they
// take the current appearance's values when made, and drawing takes a named colour's value again
// (resolved()), so that a colour a view keeps follows a change of appearance. A colour derived from
// another (blended, other alpha) has no name.
struct Color {
    double red{0};
    double green{0};
    double blue{0};
    double alpha{1};
    std::string name;

    static Color rgb(double red, double green, double blue, double alpha = 1);
    // 0...255 components.
    static Color rgb8(int red, int green, int blue, double alpha = 1);
    static Color calibratedWhite(double white, double alpha);
    // A dynamic or standard colour by its name, none for an unknown name.
    static std::optional<Color> named(std::string_view name);
    static const std::vector<std::string>& knownNames();

    bool isNamed() const { return !name.empty(); }
    // A named colour as the current appearance gives it; any other as it is.
    Color resolved() const;
    Color withAlphaComponent(double alpha) const;
    // This colour moved `fraction` of the way towards `other`, in RGBA.
    std::optional<Color> blended(double fraction, const Color& other) const;

    bool operator==(const Color&) const = default;

    // Standard colours.
    static Color blackColor();
    static Color whiteColor();
    static Color clearColor();
    static Color grayColor();
    static Color darkGrayColor();
    static Color lightGrayColor();
    static Color redColor();
    static Color greenColor();
    static Color blueColor();
    static Color orangeColor();
    static Color yellowColor();

    // Text.
    static Color labelColor();
    static Color secondaryLabelColor();
    static Color tertiaryLabelColor();
    static Color quaternaryLabelColor();
    static Color textColor();
    static Color placeholderTextColor();
    static Color selectedTextColor();
    static Color textBackgroundColor();
    static Color selectedTextBackgroundColor();
    static Color unemphasizedSelectedTextColor();
    static Color unemphasizedSelectedTextBackgroundColor();
    static Color linkColor();
    static Color headerTextColor();

    // Content and windows.
    static Color windowBackgroundColor();
    static Color underPageBackgroundColor();
    static Color controlBackgroundColor();
    static Color selectedContentBackgroundColor();
    static Color unemphasizedSelectedContentBackgroundColor();
    static std::vector<Color> alternatingContentBackgroundColors();
    static Color separatorColor();
    static Color gridColor();
    static Color findHighlightColor();

    // Controls.
    static Color controlColor();
    static Color controlTextColor();
    static Color disabledControlTextColor();
    static Color selectedControlColor();
    static Color selectedControlTextColor();
    static Color alternateSelectedControlTextColor();
    static Color controlAccentColor();
    static Color keyboardFocusIndicatorColor();
    static Color windowFrameTextColor();
    static Color shadowColor();
    static Color highlightColor();

    // System palette.
    static Color systemRedColor();
    static Color systemGreenColor();
    static Color systemBlueColor();
    static Color systemOrangeColor();
    static Color systemYellowColor();
    static Color systemBrownColor();
    static Color systemPinkColor();
    static Color systemPurpleColor();
    static Color systemTealColor();
    static Color systemIndigoColor();
    static Color systemMintColor();
    static Color systemCyanColor();
    static Color systemGrayColor();
};

} // namespace graphics
