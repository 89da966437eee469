/*
 * Turns attributed strings into sizes, line geometry and pixels with Pango and cairo. A call to
 * measure(), lines() or draw() locks the shared Engine, has prepare() build a layout unless
 * measure() finds a kept answer, and walks the lines up to visibleLines. Font leading and the
 * alignment of clipped lines are not known to Pango, so each walk adds them itself, and a change
 * to one of those sums has to be made in the others too. metrics() and filePath() need no layout
 * and take no lock.
 */
#include "graphics/TextLayout_p.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace graphics {

namespace {

// Ends in a slash because file names are appended to it as they are.
constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu/";

// The values index both kFaceFiles and the engine's metrics, so the order here and there must
// agree; faceCount sizes those arrays and has to stay last.
enum FaceIndex { sans, sansBold, mono, monoBold, faceCount };

constexpr std::array<const char*, faceCount> kFaceFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                           "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};

// Slanted faces are not part of the pinned package, so italics are the upright face sheared.
constexpr const char* kSyntheticObliqueRule = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

bool isMonospaced(const Font& font) {
    return font.design == Font::Design::monospaced || font.design == Font::Design::userFixedPitch;
}

// Italic plays no part in the choice: an italic font shares the file and the metrics of its
// upright face.
FaceIndex faceIndex(const Font& font) {
    bool bold = font.isBold();
    if (isMonospaced(font)) return bold ? monoBold : mono;
    return bold ? sansBold : sans;
}

// Used for fonts that isBold() does not claim; description() asks for plain bold for the others
// without coming here.
PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::ultraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
        return PANGO_WEIGHT_THIN;
    case FontWeight::light:
        return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
        return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
        return PANGO_WEIGHT_HEAVY;
    case FontWeight::black:
        return PANGO_WEIGHT_ULTRAHEAVY;
    }
    // Reached only by a value outside the enumerators.
    return PANGO_WEIGHT_NORMAL;
}

// Measures of one face in font units, with upem units to the em: multiply by the point size and
// divide by upem to get points. The descender follows HarfBuzz's sign, negative below the
// baseline.
struct FaceMetrics {
    double upem{2048};
    double ascender{0};
    double descender{0};
    double lineGap{0};
    double xHeight{0};
    double capHeight{0};
};

// Owns the font map, the one Pango context that layouts are made from, and the metrics of each
// face. It is built on the first call of shared(); if a font file is missing the constructor
// throws, and the next call tries again.
class Engine {
public:
    static Engine& shared() {
        static Engine engine;
        return engine;
    }

    // Held by measure(), lines() and draw() for as long as they use a layout, because the layouts
    // share one context and font map, which Pango does not let threads use at the same time. The
    // face metrics are written only during construction, so reading them needs no lock.
    std::mutex mutex;

    PangoContext* context() const { return m_context; }
    const FaceMetrics& faceMetrics(FaceIndex index) const { return m_metrics[index]; }
    std::string path(FaceIndex index) const { return std::string(kFontDirectory) + kFaceFiles[index]; }

    // The caller owns the result and frees it with pango_font_description_free(). The family is
    // set without a copy, which works because both names are literals that outlive the
    // description.
    PangoFontDescription* description(const Font& font) {
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family_static(desc,
                                                 isMonospaced(font) ? "DejaVu Sans Mono" : "DejaVu Sans");
        // The upper bound keeps the size in Pango units within an int: 100000 x 1024 is 102400000.
        // A negative size becomes 0.
        double size = std::clamp(font.pointSize, 0.0, 100000.0);
        pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
        pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : pangoWeight(font.weight));
        // Asking for oblique while only upright files are loaded is what makes the shear rule in
        // the configuration match.
        pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
        return desc;
    }

private:
    // The order matters: the rules and the font files go into the configuration first, then it
    // becomes current, and only then is the font map made.
    Engine() {
        FcConfig* config = FcConfigCreate();
        if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kSyntheticObliqueRule),
                                            FcTrue))
            throw std::runtime_error("font configuration rules did not load");
        for (int i = 0; i < faceCount; ++i) {
            std::string file = path(static_cast<FaceIndex>(i));
            if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
                throw std::runtime_error("pinned font file is missing: " + file +
                                         " (install fonts-dejavu-core)");
            // Read from the file itself with HarfBuzz, apart from Pango, so the metrics do not
            // depend on a size or on font matching.
            loadMetrics(static_cast<FaceIndex>(i), file);
        }
        // Unless a configuration is current, the text library loads the system's own on a thread and
        // waits for it; this one holds every face drawing may use.
        FcConfigSetCurrent(config);
        // The FreeType kind is asked for by name because the next call needs a map built on
        // fontconfig to hand the private configuration to.
        m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), config);
        // Drops only this function's reference; the font map holds its own.
        FcConfigDestroy(config);
        m_context = pango_font_map_create_context(m_fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without hinting of outlines or metrics, advances stay fractional and grow in proportion
        // to the font size, instead of snapping to whole pixels.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        // At 72 dots per inch a point is one unit, the same scale as the absolute sizes
        // description() sets.
        pango_cairo_context_set_resolution(m_context, 72);
        // Pango rounds glyph positions to whole units by default, which would undo the fractional
        // advances.
        pango_context_set_round_glyph_positions(m_context, FALSE);
        pango_context_set_base_dir(m_context, PANGO_DIRECTION_LTR);
        // Named outright so that the process's locale cannot change shaping or line breaking.
        PangoLanguage* language = pango_language_from_string("en");
        pango_context_set_language(m_context, language);
    }

    void loadMetrics(FaceIndex index, const std::string& file) {
        hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(face);
        FaceMetrics& m = m_metrics[index];
        m.upem = hb_face_get_upem(face);
        // With the scale equal to the em, HarfBuzz reports positions in plain font units, as
        // FaceMetrics keeps them.
        hb_font_set_scale(font, static_cast<int>(m.upem), static_cast<int>(m.upem));
        hb_font_extents_t extents{};
        hb_font_get_h_extents(font, &extents);
        m.ascender = extents.ascender;
        m.descender = extents.descender;
        m.lineGap = extents.line_gap;
        // Older OS/2 tables carry no x-height or cap height: the tops of "x" and "H" stand in.
        auto glyphTop = [font](hb_codepoint_t character) {
            hb_codepoint_t glyph = 0;
            hb_glyph_extents_t glyphExtents{};
            if (hb_font_get_nominal_glyph(font, character, &glyph) &&
                hb_font_get_glyph_extents(font, glyph, &glyphExtents))
                return static_cast<double>(glyphExtents.y_bearing);
            // A face without the glyph leaves the metric at 0.
            return 0.0;
        };
        hb_position_t position = 0;
        // A stored height of 0 counts as absent, so the glyph is measured in that case too.
        m.xHeight = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_X_HEIGHT, &position) && position > 0
                        ? position
                        : glyphTop('x');
        m.capHeight =
            hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &position) && position > 0
                ? position
                : glyphTop('H');
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    PangoFontMap* m_fontMap{nullptr};
    PangoContext* m_context{nullptr};
    std::array<FaceMetrics, faceCount> m_metrics{};
};

// Limits an attribute, which starts out covering the whole text, to the bytes from location up to
// but not including end. It hands back the same pointer so that the call can sit inside
// pango_attr_list_insert(), which takes ownership.
PangoAttribute* ranged(PangoAttribute* attribute, const TextRange& range) {
    attribute->start_index = static_cast<guint>(range.location);
    attribute->end_index = static_cast<guint>(range.end());
    return attribute;
}

// Scales 0 to 1 onto Pango's 16 bits, clamping first so that nothing wraps round: 1.0 gives 65535,
// 0.5 gives 32768 and 1.2 gives 65535 as well.
guint16 channel(double value) {
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

PangoUnderline pangoUnderline(UnderlineStyle style) {
    switch (style) {
    case UnderlineStyle::none:
        return PANGO_UNDERLINE_NONE;
    case UnderlineStyle::single:
        return PANGO_UNDERLINE_SINGLE;
    // A thick underline is drawn like a single one.
    case UnderlineStyle::thick:
        return PANGO_UNDERLINE_SINGLE;
    case UnderlineStyle::dbl:
        return PANGO_UNDERLINE_DOUBLE;
    }
    return PANGO_UNDERLINE_NONE;
}

// A laid-out string and which of its lines are shown.
struct Prepared {
    PangoLayout* layout{nullptr};
    // How many lines from the top are shown; the layout may hold more, so each walk over it has to
    // stop here.
    int visibleLines{0};
    // Extra space below each shown line, in points. Pango's own line positions leave it out: with
    // a leading of 2, the third line sits 4 lower than Pango says.
    double leading{0};
    bool usesLeading{false};
    // The layout was given no width, so the box edge and the alignment within it are left to
    // extents(), lineShift() and draw().
    bool clips{false};
    // The width limit after checking; 0 means none.
    double boxWidth{0};
    TextAlignment alignment{TextAlignment::natural};

    // Releases the layout on every way out of the callers, early returns and exceptions included.
    // A copy would release it twice, so the struct is passed by reference.
    ~Prepared() {
        if (layout) g_object_unref(layout);
    }
};

// The largest line gap among the runs' fonts, used for all lines alike. A gap of 512 units in an
// em of 2048 gives 4 points at size 16.
double maxLeading(Engine& engine, const AttributedString& string) {
    double leading = 0;
    for (const AttributedString::Run& run : string.runs()) {
        Font font = run.attributes.font.value_or(TextAttributes::defaultFont());
        const FaceMetrics& m = engine.faceMetrics(faceIndex(font));
        leading = std::max(leading, m.lineGap * font.pointSize / m.upem);
    }
    // A string without runs takes the gap of the default font.
    if (string.runs().empty()) {
        const FaceMetrics& m = engine.faceMetrics(sans);
        leading = m.lineGap * TextAttributes::defaultFont().pointSize / m.upem;
    }
    return leading;
}

// Pango takes neither NUL bytes nor a byte count past INT_MAX; NUL becomes a space so byte offsets
// stay as they are.
std::string layoutText(const std::string& text) {
    std::string copy = text;
    std::replace(copy.begin(), copy.end(), '\0', ' ');
    return copy;
}

// Builds the layout and decides how many of its lines show. The caller holds the engine's mutex,
// both here and for as long as it uses the result. Text, attributes, width and ellipsis must all
// be set before the lines are counted, since the count is what makes Pango lay out the text.
void prepare(Prepared& out, Engine& engine, const AttributedString& string, Size box,
             DrawingOptions options) {
    PangoLayout* layout = pango_layout_new(engine.context());
    // Stored at once so that Prepared releases it if a later step throws.
    out.layout = layout;
    std::string text = layoutText(string.string());
    pango_layout_set_text(layout, text.c_str(),
                          static_cast<int>(std::min<std::size_t>(text.size(), 1u << 30)));

    // Applies where no run does, and gives an empty string the height of its line.
    PangoFontDescription* base = engine.description(TextAttributes::defaultFont());
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* list = pango_attr_list_new();
    for (const AttributedString::Run& run : string.runs()) {
        const TextAttributes& a = run.attributes;
        Font font = a.font.value_or(TextAttributes::defaultFont());
        PangoFontDescription* desc = engine.description(font);
        // The attribute keeps a copy of the description, so the original can be freed right after.
        pango_attr_list_insert(list, ranged(pango_attr_font_desc_new(desc), run.range));
        pango_font_description_free(desc);
        // Text given no colour is the appearance's text colour: black on light, white on dark.
        Color color = a.foregroundColor.value_or(Color::textColor()).resolved();
        pango_attr_list_insert(
            list,
            ranged(pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue)),
                   run.range));
        // Pango's colour attribute holds red, green and blue only, so the alpha travels as an
        // attribute of its own.
        pango_attr_list_insert(list,
                               ranged(pango_attr_foreground_alpha_new(channel(color.alpha)), run.range));
        if (a.backgroundColor) {
            const Color bg = a.backgroundColor->resolved();
            pango_attr_list_insert(
                list, ranged(pango_attr_background_new(channel(bg.red), channel(bg.green), channel(bg.blue)),
                             run.range));
            pango_attr_list_insert(list,
                                   ranged(pango_attr_background_alpha_new(channel(bg.alpha)), run.range));
        }
        if (a.underline != UnderlineStyle::none)
            pango_attr_list_insert(list,
                                   ranged(pango_attr_underline_new(pangoUnderline(a.underline)), run.range));
        // Any style but none gives the same single line.
        if (a.strikethrough != UnderlineStyle::none)
            pango_attr_list_insert(list, ranged(pango_attr_strikethrough_new(TRUE), run.range));
        // Kerning is in points and becomes extra space in Pango units: -0.5 turns into -512.
        if (a.kern != 0)
            pango_attr_list_insert(
                list,
                ranged(pango_attr_letter_spacing_new(static_cast<int>(a.kern * PANGO_SCALE)), run.range));
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);

    ParagraphStyle style = string.paragraphStyle();
    out.alignment = style.alignment;
    bool fragments = hasOption(options, DrawingOptions::usesLineFragmentOrigin);
    // Font leading counts only together with line fragments; for a single line placed by its
    // baseline it stays 0.
    out.usesLeading = fragments && hasOption(options, DrawingOptions::usesFontLeading);
    out.leading = out.usesLeading ? maxLeading(engine, string) : 0;
    // Zero, negative, infinite and NaN widths all become 0, no limit. The cap keeps the product
    // with PANGO_SCALE in an int: 1000000 x 1024 is 1024000000.
    double width = box.width > 0 && std::isfinite(box.width) ? std::min(box.width, 1.0e6) : 0;
    double height = box.height > 0 && std::isfinite(box.height) ? box.height : 0;
    out.boxWidth = width;

    // Without line fragments the text is one line: paragraph breaks no longer split it, and with
    // no width set it does not wrap. Alignment, truncation and clipping are passed over.
    if (!fragments) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        out.visibleLines = pango_layout_get_line_count(layout);
        return;
    }

    switch (style.alignment) {
    case TextAlignment::right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::justified:
        pango_layout_set_justify(layout, TRUE);
        break;
    case TextAlignment::left:
    case TextAlignment::natural:
        break;
    }
    // Line spacing goes into the layout, so Pango's line positions already include it, unlike the
    // leading.
    if (style.lineSpacing > 0)
        pango_layout_set_spacing(layout, static_cast<int>(std::min(style.lineSpacing, 1.0e5) * PANGO_SCALE));

    LineBreakMode mode = style.lineBreakMode;
    // Without a height no line is the last visible one, so the option has no effect.
    bool truncateLast = hasOption(options, DrawingOptions::truncatesLastVisibleLine) && height > 0;
    if (width > 0) {
        if (isWrapping(mode)) {
            pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
            // Word wrapping still breaks inside a word that is too wide for a line of its own.
            pango_layout_set_wrap(layout, mode == LineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR
                                                                                : PANGO_WRAP_WORD_CHAR);
            if (truncateLast) {
                // Ellipsizing with a positive height lets Pango drop the lines that do not fit and
                // put the ellipsis at the end of the last one kept.
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                pango_layout_set_height(layout, static_cast<int>(std::min(height, 1.0e6) * PANGO_SCALE));
            }
        } else if (mode == LineBreakMode::byClipping) {
            // No width is set, because Pango would wrap or shorten the line to fit it; draw() cuts
            // the overhang instead.
            out.clips = true;
        } else {
            pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, mode == LineBreakMode::byTruncatingHead ? PANGO_ELLIPSIZE_START
                                               : mode == LineBreakMode::byTruncatingMiddle
                                                   ? PANGO_ELLIPSIZE_MIDDLE
                                                   : PANGO_ELLIPSIZE_END);
            // A negative height counts lines rather than units: -1 keeps each paragraph to one
            // line, shortened where needed.
            pango_layout_set_height(layout, -1);
        }
    }

    int count = pango_layout_get_line_count(layout);
    out.visibleLines = count;
    if (height > 0) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int visible = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            double bottom =
                static_cast<double>(logical.y + logical.height) / PANGO_SCALE + out.leading * (visible + 1);
            if (visible > 0 && bottom > height + 1e-6) break;
            ++visible;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        out.visibleLines = std::max(1, visible);
    }
}

// Width of the longest shown line and the bottom of the last one.
Size extents(const Prepared& prepared) {
    PangoLayoutIter* iter = pango_layout_get_iter(prepared.layout);
    double width = 0;
    double bottom = 0;
    int line = 0;
    do {
        // Hidden lines must not widen the result.
        if (line >= prepared.visibleLines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* layoutLine = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle lineLogical;
        pango_layout_line_get_extents(layoutLine, nullptr, &lineLogical);
        width = std::max(width, static_cast<double>(lineLogical.width) / PANGO_SCALE);
        bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        ++line;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // Each shown line brings its leading, the last one too, just as prepare() counted when it
    // fitted lines to the height.
    bottom += prepared.leading * line;
    // What hangs over the box is cut when drawn, so it does not count as width.
    if (prepared.clips && prepared.boxWidth > 0) width = std::min(width, prepared.boxWidth);
    return {width, bottom};
}

} // namespace

namespace {

// A table measures a row's texts for its height, again as it lays out the row's cells, and again when
// the row comes back into sight: the latest answers are kept, the oldest giving way.
class MeasuredTexts {
public:
    // Compares the hash first as the cheap test, then the string itself, since different strings
    // may share a hash. The pointer holds only until the next add(), which may move or overwrite
    // the entry.
    const Rect* find(std::size_t key, const AttributedString& string, Size size,
                     DrawingOptions options) const {
        for (const Entry& entry : m_entries)
            if (entry.key == key && entry.size == size && entry.options == options && entry.string == string)
                return &entry.rect;
        return nullptr;
    }
    // Appends up to 256 entries, then overwrites them in the order they came: the 257th goes to
    // slot 0, the 258th to slot 1. Finding an entry does not renew it.
    void add(std::size_t key, const AttributedString& string, Size size, DrawingOptions options, Rect rect) {
        Entry entry{key, string, size, options, rect};
        if (m_entries.size() < kept) {
            m_entries.push_back(std::move(entry));
            return;
        }
        m_entries[m_next] = std::move(entry);
        m_next = (m_next + 1) % kept;
    }

private:
    static constexpr std::size_t kept = 256;
    struct Entry {
        std::size_t key{0};
        AttributedString string;
        Size size;
        DrawingOptions options{};
        Rect rect;
    };
    std::vector<Entry> m_entries;
    std::size_t m_next{0};
};

} // namespace

// Gives the rectangle the shown lines take up, from the kept answers if the same question was
// asked before, else from a new layout.
Rect TextLayout::measure(const AttributedString& string, Size size, DrawingOptions options) {
    Engine& engine = Engine::shared();
    std::lock_guard lock(engine.mutex);
    // Shared by all callers, so it may be touched only after the lock above is taken.
    static MeasuredTexts measured;
    const std::size_t key = std::hash<std::string>{}(string.string());
    if (const Rect* known = measured.find(key, string, size, options)) return *known;
    Prepared prepared;
    prepare(prepared, engine, string, size, options);
    if (string.isEmpty()) return {};
    Size used = extents(prepared);
    Rect rect{0, 0, used.width, used.height};
    if (!hasOption(options, DrawingOptions::usesLineFragmentOrigin)) {
        double baseline = static_cast<double>(pango_layout_get_baseline(prepared.layout)) / PANGO_SCALE;
        rect = {0, baseline - used.height, used.width, used.height};
    }
    measured.add(key, string, size, options, rect);
    return rect;
}

// No box means no wrapping, so only the string's own paragraph breaks start new lines.
Size TextLayout::naturalSize(const AttributedString& string) {
    if (string.isEmpty()) return {};
    return measure(string, {}, DrawingOptions::usesLineFragmentOrigin).size;
}

FontMetrics TextLayout::metrics(const Font& font) {
    Engine& engine = Engine::shared();
    const FaceMetrics& m = engine.faceMetrics(faceIndex(font));
    // At 16 points and 2048 units to the em the scale is 1/128, so 1024 units come to 8 points.
    double scale = font.pointSize / m.upem;
    return {m.ascender * scale, m.descender * scale, m.lineGap * scale, m.xHeight * scale,
            m.capHeight * scale};
}

// Leaves the engine alone, so it answers without loading any font.
std::string TextLayout::filePath(const Font& font) {
    return std::string(kFontDirectory) + kFaceFiles[faceIndex(font)];
}

namespace {

// Where draw() moves a line from its layout place: a clipped line keeps to the box by its alignment.
double lineShift(const Prepared& prepared, const PangoRectangle& logical) {
    // With a width set, Pango has already aligned the line and nothing is left to move.
    if (!prepared.clips || prepared.boxWidth <= 0) return 0;
    double x = static_cast<double>(logical.x) / PANGO_SCALE;
    double lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    // Takes away Pango's own x because the callers add the shift to it: in a box of 100, a line of
    // 60 that Pango puts at 5 moves by 35, to 40. A line of 140 at 0 moves by -40, which keeps its
    // end in view.
    if (prepared.alignment == TextAlignment::right) return prepared.boxWidth - lineWidth - x;
    if (prepared.alignment == TextAlignment::center) return (prepared.boxWidth - lineWidth) / 2 - x;
    return 0;
}

} // namespace

// Walks the clusters in one pass and starts a new entry whenever the iterator reaches another
// line. An empty string is not turned away, as it is in draw(): it yields one line with a single
// stop for its caret.
std::vector<TextGeometry::Line> TextLayout::lines(const AttributedString& string, Size box,
                                                  DrawingOptions options) {
    Engine& engine = Engine::shared();
    std::lock_guard lock(engine.mutex);
    Prepared prepared;
    prepare(prepared, engine, string, box, options);
    // Without line fragments draw() puts the first baseline at the origin.
    const double top = hasOption(options, DrawingOptions::usesLineFragmentOrigin)
                           ? 0
                           : -static_cast<double>(pango_layout_get_baseline(prepared.layout)) / PANGO_SCALE;
    std::vector<TextGeometry::Line> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(prepared.layout);
    PangoLayoutLine* current = nullptr;
    double shift = 0;
    double right = 0;
    // Closes a line with the stop after its last character: "ab" has stops at 0 and 1 from its
    // clusters and gets one at 2, at the right edge reached so far.
    auto finish = [&] {
        if (lines.empty()) return;
        auto& line = lines.back();
        if (line.stops.empty() || line.stops.back().first < line.end)
            line.stops.emplace_back(line.end, right);
    };
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        if (line != current) {
            // The previous line must be closed before shift and right are set anew for this one.
            finish();
            if (static_cast<int>(lines.size()) >= prepared.visibleLines) {
                // The last shown line has just been closed, so the check after the loop must not
                // close it again.
                current = nullptr;
                break;
            }
            current = line;
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            shift = lineShift(prepared, logical);
            TextGeometry::Line entry;
            // Byte offsets in the layout's text are those of the string, as layoutText() keeps its
            // length.
            entry.start = static_cast<std::size_t>(line->start_index);
            entry.end = entry.start + static_cast<std::size_t>(line->length);
            // The entry is not in the list yet, so the list's size is this line's number from 0
            // and the first line gets no leading.
            entry.top = top + static_cast<double>(logical.y) / PANGO_SCALE +
                        prepared.leading * static_cast<double>(lines.size());
            entry.height = static_cast<double>(logical.height) / PANGO_SCALE;
            // Starts at the line's left edge, which is where the end stop of a line without
            // clusters belongs.
            right = static_cast<double>(logical.x) / PANGO_SCALE + shift;
            lines.push_back(std::move(entry));
        }
        // The end of a line is a position of its own, with no run.
        if (!pango_layout_iter_get_run_readonly(iter)) continue;
        PangoRectangle cluster;
        pango_layout_iter_get_cluster_extents(iter, nullptr, &cluster);
        auto index = static_cast<std::size_t>(pango_layout_iter_get_index(iter));
        double x = static_cast<double>(cluster.x) / PANGO_SCALE + shift;
        auto& stops = lines.back().stops;
        // A stop is added only when its index passes the last one, which keeps the indexes
        // strictly rising and without duplicates.
        if (stops.empty() || stops.back().first < index) stops.emplace_back(index, x);
        right = std::max(right, static_cast<double>(cluster.x + cluster.width) / PANGO_SCALE + shift);
    } while (pango_layout_iter_next_cluster(iter));
    // When the text runs out, no following line has come to close the last one.
    if (current) finish();
    pango_layout_iter_free(iter);
    return lines;
}

void TextLayout::draw(cairo_t* cairo, const AttributedString& string, Size box, DrawingOptions options) {
    if (string.isEmpty()) return;
    Engine& engine = Engine::shared();
    std::lock_guard lock(engine.mutex);
    Prepared prepared;
    prepare(prepared, engine, string, box, options);
    // The layout stays the one measured: the cairo matrix only decides how glyphs are rasterized.

    cairo_save(cairo);
    if (prepared.clips && prepared.boxWidth > 0) {
        // Only the width is meant to cut: the rectangle reaches a million units up and down, so
        // glyphs that rise above the first line stay whole.
        cairo_rectangle(cairo, 0, -1e6, prepared.boxWidth, 2e6);
        cairo_clip(cairo);
    }
    // The colour for text no run covers; runs bring their own through the attributes.
    cairo_set_source_rgba(cairo, 0, 0, 0, 1);
    if (!hasOption(options, DrawingOptions::usesLineFragmentOrigin))
        cairo_translate(cairo, 0,
                        -static_cast<double>(pango_layout_get_baseline(prepared.layout)) / PANGO_SCALE);
    PangoLayoutIter* iter = pango_layout_get_iter(prepared.layout);
    int line = 0;
    do {
        if (line >= prepared.visibleLines) break;
        PangoLayoutLine* layoutLine = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double x = static_cast<double>(logical.x) / PANGO_SCALE;
        if (prepared.clips && prepared.boxWidth > 0) {
            double lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
            // Comes to the same place as Pango's x plus lineShift(); the two must agree, or the
            // carets from lines() would stand beside the glyphs.
            if (prepared.alignment == TextAlignment::right)
                x = prepared.boxWidth - lineWidth;
            else if (prepared.alignment == TextAlignment::center)
                x = (prepared.boxWidth - lineWidth) / 2;
        }
        double baseline =
            static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE + prepared.leading * line;
        // Pango draws the line from the current point, taken as the left end of its baseline, not
        // its top.
        cairo_move_to(cairo, x, baseline);
        pango_cairo_show_layout_line(cairo, layoutLine);
        ++line;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // Takes back the clip, the move to the baseline and the source colour, so the caller's state
    // is as it was.
    cairo_restore(cairo);
}

} // namespace graphics
