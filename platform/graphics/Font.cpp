/*
 * Builds Font values from sizes, weights, text styles and face names, and derives changed copies
 * of them. The factories end in one helper that fills a plain value, and names and traits are
 * worked out again from its fields at each call. Metrics and the file path are asked of
 * TextLayout, which gets the whole font. The only shared data are two constant tables, so no order
 * of calls matters.
 */
#include "graphics/Font.h"

#include "graphics/TextLayout_p.h"

#include <cmath>
#include <functional>

namespace graphics {

namespace {

// Both conversions scan this table, so a weight missing here would turn into 0 one way and could
// not be reached the other way.
constexpr struct {
    FontWeight weight;
    double value;
} kWeights[] = {
    {FontWeight::ultraLight, -0.8}, {FontWeight::thin, -0.6},   {FontWeight::light, -0.4},
    {FontWeight::regular, 0.0},     {FontWeight::medium, 0.23}, {FontWeight::semibold, 0.3},
    {FontWeight::bold, 0.4},        {FontWeight::heavy, 0.56},  {FontWeight::black, 0.62},
};

// Italic and family keep their defaults, so a factory's font is upright and belongs to the pinned
// family unless the caller changes it afterwards, as named does.
Font make(Font::Design design, double size, FontWeight weight) {
    Font font;
    font.design = design;
    font.pointSize = size;
    font.weight = weight;
    return font;
}

// The faces a name can ask for: the pinned files under their own names, and the monospaced family of
// the other platform's documents under its, drawn with the pinned monospaced face.
struct NamedFace {
    std::string_view name;
    // Copied into Font::family; left empty for the pinned faces, which makes familyName and
    // fontName derive the name from the design instead.
    std::string_view family;
    Font::Design design;
    FontWeight weight;
    bool italic;
};

// "Menlo" and "Menlo-Regular" give equal fonts, and fontName writes both as "Menlo-Regular". The
// names that fontName can produce for these faces must stay in this table, or a written font could
// not be found again by name.
constexpr NamedFace kNamedFaces[] = {
    {"DejaVuSans", "", Font::Design::system, FontWeight::regular, false},
    {"DejaVuSans-Bold", "", Font::Design::system, FontWeight::bold, false},
    {"DejaVuSans-Oblique", "", Font::Design::system, FontWeight::regular, true},
    {"DejaVuSans-BoldOblique", "", Font::Design::system, FontWeight::bold, true},
    {"DejaVuSansMono", "", Font::Design::monospaced, FontWeight::regular, false},
    {"DejaVuSansMono-Bold", "", Font::Design::monospaced, FontWeight::bold, false},
    {"DejaVuSansMono-Oblique", "", Font::Design::monospaced, FontWeight::regular, true},
    {"DejaVuSansMono-BoldOblique", "", Font::Design::monospaced, FontWeight::bold, true},
    {"Menlo", "Menlo", Font::Design::monospaced, FontWeight::regular, false},
    {"Menlo-Regular", "Menlo", Font::Design::monospaced, FontWeight::regular, false},
    {"Menlo-Bold", "Menlo", Font::Design::monospaced, FontWeight::bold, false},
    {"Menlo-Italic", "Menlo", Font::Design::monospaced, FontWeight::regular, true},
    {"Menlo-BoldItalic", "Menlo", Font::Design::monospaced, FontWeight::bold, true},
};

} // namespace

double fontWeightValue(FontWeight weight) {
    for (const auto& entry : kWeights) {
        if (entry.weight == weight) return entry.value;
    }
    return 0;
}

// Takes the entry at the smallest distance: 0.5 is 0.1 from bold and 0.06 from heavy, so it gives
// heavy. Values past either end give the outermost weight, and NaN fails each comparison and
// leaves regular.
FontWeight fontWeightFromValue(double value) {
    FontWeight best = FontWeight::regular;
    double distance = 1e9;
    for (const auto& entry : kWeights) {
        if (std::fabs(entry.value - value) < distance) {
            distance = std::fabs(entry.value - value);
            best = entry.weight;
        }
    }
    return best;
}

Font Font::systemFont(double size, FontWeight weight) {
    return make(Design::system, size, weight);
}

Font Font::boldSystemFont(double size) {
    return make(Design::system, size, FontWeight::bold);
}

Font Font::systemFont(ControlSize controlSize, FontWeight weight) {
    return make(Design::system, systemFontSize(controlSize), weight);
}

Font Font::labelFont(double size) {
    return make(Design::system, size, FontWeight::regular);
}

Font Font::monospacedDigitSystemFont(double size, FontWeight weight) {
    return make(Design::monospacedDigits, size, weight);
}

Font Font::monospacedSystemFont(double size, FontWeight weight) {
    return make(Design::monospaced, size, weight);
}

Font Font::userFont(double size) {
    // The comparison is also false for NaN, which therefore gets the default size too.
    return make(Design::user, size > 0 ? size : 12, FontWeight::regular);
}

Font Font::userFixedPitchFont(double size) {
    return make(Design::userFixedPitch, size > 0 ? size : 11, FontWeight::regular);
}

Font Font::preferredFont(FontTextStyle style) {
    switch (style) {
    case FontTextStyle::largeTitle:
        return systemFont(26);
    case FontTextStyle::title1:
        return systemFont(22);
    case FontTextStyle::title2:
        return systemFont(17);
    case FontTextStyle::title3:
        return systemFont(15);
    case FontTextStyle::headline:
        return boldSystemFont(13);
    case FontTextStyle::subheadline:
        return systemFont(11);
    case FontTextStyle::body:
        return systemFont(13);
    case FontTextStyle::callout:
        return systemFont(12);
    case FontTextStyle::footnote:
    case FontTextStyle::caption1:
    case FontTextStyle::caption2:
        return systemFont(10);
    }
    // Reached only by a value outside the enumerators, which is treated like body text.
    return systemFont(13);
}

// The match is exact and case-sensitive, and the size is taken as given, without the default that
// userFont puts in for 0.
std::optional<Font> Font::named(std::string_view name, double size) {
    for (const auto& face : kNamedFaces) {
        if (face.name != name) continue;
        Font font = make(face.design, size, face.weight);
        font.italic = face.italic;
        font.family = std::string(face.family);
        return font;
    }
    return std::nullopt;
}

double Font::systemFontSize(ControlSize controlSize) {
    switch (controlSize) {
    case ControlSize::regular:
        return 13;
    case ControlSize::small:
        return 11;
    case ControlSize::mini:
        return 9;
    case ControlSize::large:
        return 13;
    }
    return 13;
}

Font Font::withTraits(FontTrait traits) const {
    Font font = *this;
    // A font that already counts as bold keeps its own weight, so heavy stays heavy instead of
    // dropping to bold.
    if (hasTrait(traits, FontTrait::bold) && !font.isBold()) font.weight = FontWeight::bold;
    if (hasTrait(traits, FontTrait::italic)) font.italic = true;
    return font;
}

Font Font::withoutTraits(FontTrait traits) const {
    Font font = *this;
    // Each weight from semibold up falls to regular and the old one is not remembered: heavy
    // without bold and then with bold again ends as bold. Lighter weights such as medium stay as
    // they are.
    if (hasTrait(traits, FontTrait::bold) && font.isBold()) font.weight = FontWeight::regular;
    if (hasTrait(traits, FontTrait::italic)) font.italic = false;
    return font;
}

Font Font::withSize(double size) const {
    Font font = *this;
    font.pointSize = size;
    return font;
}

Font Font::withWeight(FontWeight newWeight) const {
    Font font = *this;
    font.weight = newWeight;
    return font;
}

bool Font::isBold() const {
    // Relies on FontWeight listing its cases from lightest to heaviest; reordering them would
    // change which weights count as bold.
    return weight >= FontWeight::semibold;
}

bool Font::isFixedPitch() const {
    // A font with monospacedDigits does not count as fixed pitch, so it reports the names of the
    // proportional family.
    return design == Design::monospaced || design == Design::userFixedPitch;
}

std::string Font::familyName() const {
    if (!family.empty()) return family;
    return isFixedPitch() ? "DejaVu Sans Mono" : "DejaVu Sans";
}

std::string Font::fontName() const {
    if (!family.empty()) {
        if (isBold() && italic) return family + "-BoldItalic";
        if (isBold()) return family + "-Bold";
        if (italic) return family + "-Italic";
        return family + "-Regular";
    }
    std::string name = isFixedPitch() ? "DejaVuSansMono" : "DejaVuSans";
    if (isBold() && italic) return name + "-BoldOblique";
    if (isBold()) return name + "-Bold";
    if (italic) return name + "-Oblique";
    return name;
}

std::string Font::filePath() const {
    return TextLayout::filePath(*this);
}

FontMetrics Font::metrics() const {
    return TextLayout::metrics(*this);
}

std::size_t hashValue(const Font& font) {
    std::size_t seed = std::hash<double>{}(font.pointSize);
    // The shifts give design, weight and italic bit ranges of their own, so these small numbers do
    // not cancel each other out. Only fields that operator== compares go in, which keeps equal
    // fonts at equal hashes; a new field may be left out here but not the other way round.
    seed ^= (static_cast<std::size_t>(font.design) << 8) ^ (static_cast<std::size_t>(font.weight) << 16) ^
            (static_cast<std::size_t>(font.italic) << 24);
    if (!font.family.empty()) seed ^= std::hash<std::string>{}(font.family);
    return seed;
}

} // namespace graphics
