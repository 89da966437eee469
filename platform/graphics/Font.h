#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace graphics {

enum class ControlSize { regular, small, mini, large };

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The platform's numeric weight (-0.8 ultra light ... 0.62 black) and back to the nearest case.
double fontWeightValue(FontWeight weight);
FontWeight fontWeightFromValue(double value);

// The text styles of the platform's preferred fonts, in its order.
enum class FontTextStyle {
    largeTitle,
    title1,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption1,
    caption2
};

enum class FontTrait : unsigned { none = 0, bold = 1u << 1, italic = 1u << 0 };
constexpr FontTrait operator|(FontTrait a, FontTrait b) {
    return static_cast<FontTrait>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasTrait(FontTrait set, FontTrait trait) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(trait)) != 0;
}

struct FontMetrics {
    double ascender{0};  // above the baseline, positive
    double descender{0}; // below the baseline, negative
    double leading{0};
    double xHeight{0};
    double capHeight{0};
    double lineHeight() const { return ascender - descender + leading; }
};

// A font is a value: which face of the one pinned family, at what size. Every font is rendered and
// measured with DejaVu Sans (or DejaVu Sans Mono for fixed pitch), loaded by file path, so sizes are
// the same on every machine that has the same font package.
struct Font {
    enum class Design { system, monospaced, monospacedDigits, user, userFixedPitch };

    Design design{Design::system};
    double pointSize{13};
    FontWeight weight{FontWeight::regular};
    bool italic{false};
    // The family a font was asked for by name when it stands in for a face we do not ship ("Menlo" is
    // drawn with DejaVu Sans Mono); empty for the pinned family's own fonts. Names and files that are
    // written out (rich text) carry it, so another reader can pick the face that was meant.
    std::string family{};

    static Font systemFont(double size, FontWeight weight = FontWeight::regular);
    static Font boldSystemFont(double size);
    static Font systemFont(ControlSize controlSize, FontWeight weight = FontWeight::regular);
    static Font labelFont(double size);
    static Font monospacedDigitSystemFont(double size, FontWeight weight = FontWeight::regular);
    static Font monospacedSystemFont(double size, FontWeight weight = FontWeight::regular);
    // A size of 0 or less gives the user's default size (12 and 11).
    static Font userFont(double size);
    static Font userFixedPitchFont(double size);
    // The font of a text style at the platform's default sizes (body 13 points, headline bold).
    static Font preferredFont(FontTextStyle style);
    // A font by its PostScript name ("Menlo-Bold", "DejaVuSansMono"); none for a name we cannot draw.
    static std::optional<Font> named(std::string_view name, double size);

    static double systemFontSize() { return 13; }
    static double smallSystemFontSize() { return 11; }
    static double labelFontSize() { return 10; }
    static double systemFontSize(ControlSize controlSize);

    // The font manager's trait conversion: bold sets the bold weight, italic the slant; no trait
    // changes nothing.
    Font withTraits(FontTrait traits) const;
    Font withoutTraits(FontTrait traits) const;
    Font withSize(double size) const;
    Font withWeight(FontWeight newWeight) const;
    bool isBold() const;
    bool isFixedPitch() const;

    // PostScript-like name of the face, e.g. "DejaVuSans-Bold", "DejaVuSansMono-Oblique" or, for a font
    // asked for by name, "Menlo-Bold".
    std::string fontName() const;
    std::string familyName() const;
    // The file the face comes from.
    std::string filePath() const;

    FontMetrics metrics() const;
    double ascender() const { return metrics().ascender; }
    double descender() const { return metrics().descender; }
    double leading() const { return metrics().leading; }
    double xHeight() const { return metrics().xHeight; }
    double capHeight() const { return metrics().capHeight; }
    // The default line height of the layout: ascender - descender + leading.
    double lineHeight() const { return metrics().lineHeight(); }

    bool operator==(const Font&) const = default;
};

std::size_t hashValue(const Font& font);

} // namespace graphics

template <> struct std::hash<graphics::Font> {
    std::size_t operator()(const graphics::Font& value) const { return graphics::hashValue(value); }
};
