/*
 * Draws paths, images and text into a Cairo image surface, with shadows blurred in memory. The
 * perform methods take transform, colours, alpha and shadow from the GraphicsContext state and
 * give Cairo a complete matrix for each drawing; the clip lives in Cairo's own state stack, which
 * didSaveGState and didRestoreGState move along. Impl owns the surface, the Cairo context and two
 * small caches: shadow masks, filled by paintShadow, and image surfaces, filled by surfaceOf. The
 * cached surfaces are raw references, so whoever removes an entry has to destroy its surface.
 */
#include "graphics/CairoContext.h"

#include "graphics/BoxBlur_p.h"
#include "graphics/CairoSupport_p.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageError.h"
#include "graphics/SymbolImages_p.h"
#include "graphics/TextLayout_p.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

namespace {

// Three box blurs of the mask's alpha approximate a gaussian of about `radius` pixels.
void blurShadowMask(cairo_surface_t* mask, double radius) {
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after they have
    // changed. The box is half the radius, rounded: radius 5 gives 3, a window of 7 pixels, and a
    // radius below 1 gives 0, which leaves the mask sharp.
    cairo_surface_flush(mask);
    blurMask(cairo_image_surface_get_data(mask), cairo_image_surface_get_width(mask),
             cairo_image_surface_get_height(mask), cairo_image_surface_get_stride(mask),
             static_cast<int>(std::lround(radius / 2)));
    cairo_surface_mark_dirty(mask);
}

// The fields go over in the same order, so x becomes a * x + c * y + tx and y becomes b * x + d *
// y + ty.
cairo_matrix_t cairoMatrix(const AffineTransform& t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return matrix;
}

// A value that is none of the enumerators falls through to butt, Cairo's own default.
cairo_line_cap_t cairoCap(LineCap cap) {
    switch (cap) {
    case LineCap::butt:
        return CAIRO_LINE_CAP_BUTT;
    case LineCap::round:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::square:
        return CAIRO_LINE_CAP_SQUARE;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(LineJoin join) {
    switch (join) {
    case LineJoin::miter:
        return CAIRO_LINE_JOIN_MITER;
    case LineJoin::round:
        return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::bevel:
        return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

cairo_fill_rule_t cairoRule(WindingRule rule) {
    return rule == WindingRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

} // namespace

// A blurred shadow shape, kept for the next shape that is the same in device space but for a move by
// whole pixels: the rows of a table draw one card after another.
struct ShadowMask {
    Path path;
    // From the path's space to the mask's pixels. paintShadow subtracts the mask area's
    // whole-pixel corner, so a move by whole pixels in the transform cancels out and the same mask
    // is found again. A move by half a pixel does not cancel and makes a new mask.
    AffineTransform toMask;
    bool stroked{false};
    double lineWidth{0};
    double blur{0};
    int width{0};
    int height{0};
    // A plain pointer: copying a ShadowMask takes no new reference. The reference belongs to the
    // entry in Impl::shadowMasks.
    cairo_surface_t* surface{nullptr};
    // Where the shape itself covers every pixel, in the mask's pixels.
    std::vector<MaskBand> solid{};

    // Colour and offset are not part of the key, since they come in when the mask is painted:
    // shadows of different colours can share one mask. The surface and the solid bands are results
    // and are not compared.
    bool sameShape(const ShadowMask& other) const {
        return width == other.width && height == other.height && blur == other.blur &&
               stroked == other.stroked && lineWidth == other.lineWidth && toMask == other.toMask &&
               path == other.path && path.lineCap() == other.path.lineCap() &&
               path.lineJoin() == other.path.lineJoin() && path.windingRule() == other.path.windingRule();
    }
};

// An image's pixels as Cairo draws them, kept while the image lives: a window draws its pictures again
// each time what is over them changes.
struct ImageSurface {
    // Weak, so that the cache does not keep an image's pixels alive; surfaceOf drops the entry
    // once they are gone.
    std::weak_ptr<const Bitmap> pixels;
    cairo_surface_t* surface{nullptr};
};

// How many images' surfaces a context keeps, and how large each may be.
constexpr std::size_t imageSurfacesKept = 4;
constexpr std::int64_t imageSurfacePixelsKept = 4'000'000;

struct CairoContext::Impl {
    cairo_surface_t* surface{nullptr};
    cairo_t* cairo{nullptr};
    // Size in the caller's units, while the surface is measured in pixels: 100 x 50 at scale 2 is
    // a surface of 200 x 100.
    double width{0};
    double height{0};
    double scale{1};
    Origin origin{Origin::bottomLeft};
    std::vector<ShadowMask> shadowMasks;
    std::vector<ImageSurface> imageSurfaces;

    // A new reference to the image's surface.
    cairo_surface_t* surfaceOf(const std::shared_ptr<const Bitmap>& pixels) {
        // Dead entries go first, so their surfaces are freed and do not take up places. The lookup
        // after it goes by the identity of the bitmap, not its contents.
        std::erase_if(imageSurfaces, [](ImageSurface& kept) {
            if (!kept.pixels.expired()) return false;
            cairo_surface_destroy(kept.surface);
            return true;
        });
        for (const auto& kept : imageSurfaces)
            if (kept.pixels.lock() == pixels) return cairo_surface_reference(kept.surface);
        cairo_surface_t* made = createCairoSurface(*pixels);
        // A failed or very large surface is not kept: the caller gets the one reference, and
        // releasing it frees the surface.
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS ||
            static_cast<std::int64_t>(pixels->width) * pixels->height > imageSurfacePixelsKept)
            return made;
        // The entry made first goes, however recently it was used. Someone still drawing with that
        // surface has a reference of their own.
        if (imageSurfaces.size() == imageSurfacesKept) {
            cairo_surface_destroy(imageSurfaces.front().surface);
            imageSurfaces.erase(imageSurfaces.begin());
        }
        imageSurfaces.push_back({pixels, cairo_surface_reference(made)});
        return made;
    }

    ~Impl() {
        for (auto& kept : imageSurfaces)
            cairo_surface_destroy(kept.surface);
        for (auto& mask : shadowMasks)
            cairo_surface_destroy(mask.surface);
        if (cairo) cairo_destroy(cairo);
        if (surface) cairo_surface_destroy(surface);
    }

    AffineTransform baseToDevice() const {
        if (origin == Origin::topLeft) return AffineTransform::scale(scale, scale);
        // Turns y over, as Cairo's runs downward: with height 50 and scale 2, y = 0 lands on pixel
        // row 100 and y = 50 on 0.
        return {scale, 0, 0, -scale, 0, height * scale};
    }
};

// Takes the reference to the surface it is given, also when it throws.
std::unique_ptr<CairoContext> CairoContext::onSurface(cairo_surface_t* surface, double width, double height,
                                                      double scale, Origin origin) {
    auto impl = std::make_unique<Impl>();
    // From here on ~Impl releases the surface, so the throw below leaks neither it nor the Cairo
    // context.
    impl->surface = surface;
    impl->cairo = cairo_create(impl->surface);
    // A context made for a failed surface carries that surface's error, so this one check also
    // covers a surface that could not be created.
    if (cairo_status(impl->cairo) != CAIRO_STATUS_SUCCESS)
        throw ImageError(ImageError::Code::tooLarge, "no surface");
    impl->width = width;
    impl->height = height;
    impl->scale = scale;
    impl->origin = origin;
    return std::unique_ptr<CairoContext>(new CairoContext(std::move(impl), origin == Origin::topLeft));
}

std::unique_ptr<CairoContext> CairoContext::forImageSurface(cairo_surface_t* surface, double width,
                                                            double height, double scale, Origin origin) {
    // The sizes have to match the rounding in createImageSurface: 33.3 units at scale 1.5 are
    // 49.95, so 50 pixels.
    const bool fits = surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 && scale > 0 &&
                      cairo_image_surface_get_width(surface) == static_cast<int>(std::ceil(width * scale)) &&
                      cairo_image_surface_get_height(surface) == static_cast<int>(std::ceil(height * scale));
    if (!fits) throw ImageError(ImageError::Code::tooLarge, "not a surface of that size");
    // The extra reference is the context's own; the caller keeps theirs and still has to release
    // it.
    return onSurface(cairo_surface_reference(surface), width, height, scale, origin);
}

std::unique_ptr<CairoContext> CairoContext::createImageSurface(double width, double height, double scale,
                                                               Origin origin) {
    // Written as negated comparisons so that NaN fails them too.
    if (!(scale > 0) || !(width >= 0) || !(height >= 0) || !std::isfinite(width * scale) ||
        !std::isfinite(height * scale))
        throw ImageError(ImageError::Code::tooLarge, "surface size");
    // Part of a pixel counts as a whole one, and an empty size still gets a surface of 1 x 1.
    int pw = std::max(1, static_cast<int>(std::ceil(width * scale)));
    int ph = std::max(1, static_cast<int>(std::ceil(height * scale)));
    if (static_cast<std::int64_t>(pw) * ph > Bitmap::kMaxPixelCount || pw > 32767 || ph > 32767)
        throw ImageError(ImageError::Code::tooLarge, std::to_string(pw) + " x " + std::to_string(ph));
    return onSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph), width, height, scale, origin);
}

CairoContext::CairoContext(std::unique_ptr<Impl> impl, bool flipped)
    : GraphicsContext(flipped), m_impl(std::move(impl)) {}

// Stands here because destroying m_impl needs the complete Impl.
CairoContext::~CairoContext() = default;

Size CairoContext::size() const {
    return {m_impl->width, m_impl->height};
}

double CairoContext::scale() const {
    return m_impl->scale;
}

int CairoContext::pixelWidth() const {
    return cairo_image_surface_get_width(m_impl->surface);
}

int CairoContext::pixelHeight() const {
    return cairo_image_surface_get_height(m_impl->surface);
}

void CairoContext::clear(const Color& color) {
    cairo_t* cr = m_impl->cairo;
    cairo_save(cr);
    // Clip and matrix are set aside so that the whole surface is reached, and SOURCE replaces
    // pixels where the default would blend: a transparent colour really empties them. The restore
    // brings all three back.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setCairoColor(cr, color);
    cairo_paint(cr);
    cairo_restore(cr);
}

cairo_surface_t* CairoContext::cairoSurface() const {
    // The flush makes finished drawing visible to code that reads the pixels. The pointer is
    // borrowed and lasts as long as the context does, unless the caller takes a reference.
    cairo_surface_flush(m_impl->surface);
    return m_impl->surface;
}

Bitmap CairoContext::bitmap() const {
    return bitmapFromCairoSurface(m_impl->surface);
}

std::vector<std::uint8_t> CairoContext::pngData() const {
    return encodePNG(bitmap());
}

void CairoContext::writePNG(const std::string& path) const {
    std::vector<std::uint8_t> data = pngData();
    writeImageData(path, data);
}

void CairoContext::didSaveGState() {
    // A Cairo clip can only shrink, so restoring a saved state is what widens it again. Saves and
    // restores have to pair up: a restore without a save puts the Cairo context into an error
    // state.
    cairo_save(m_impl->cairo);
}

void CairoContext::didRestoreGState() {
    cairo_restore(m_impl->cairo);
}

namespace {

void applyMatrix(cairo_t* cr, const AffineTransform& userToDevice) {
    cairo_matrix_t matrix = cairoMatrix(userToDevice);
    cairo_set_matrix(cr, &matrix);
}

// How many blurred shapes a context keeps.
constexpr std::size_t shadowMasksKept = 8;

// Paints the path's shadow: its shape in device space, blurred, offset upward-positive, in the colour.
// Only what the clip lets through is made, with the blur's reach around it, so that the pixels shown
// are those of the whole shadow.
void paintShadow(cairo_t* cr, const Path& path, bool stroked, double lineWidth,
                 const AffineTransform& userToDevice, const Shadow& shadow, double scale, double alpha,
                 bool opaqueFillFollows, std::vector<ShadowMask>& kept) {
    // Blur and offset grow with the surface's scale but not with the current transform, so a
    // rotated shape keeps its shadow direction. A negative radius counts as 0.
    double blur = std::max(0.0, shadow.blurRadius) * scale;
    double dx = shadow.offset.width * scale;
    double dy = -shadow.offset.height * scale;
    Rect bounds = userToDevice.apply(path.bounds());
    // Must be at least the blur's reach, three times the rounded half of blur. For a fill with
    // blur 8 the reach is 3 * 4 = 12 and the margin 8 * 2 + 2 = 18.
    double margin = std::ceil(blur * 2 + (stroked ? lineWidth * scale : 0) + 2);
    Rect area = bounds.insetBy(-margin, -margin).integral();
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_save(cr);
    // Clip extents are reported in user space; under the identity matrix that is device pixels.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    // A shadow pixel shown at p comes from mask pixel p minus the offset, so the clip is moved
    // back by it. The margin brings in parts of the shape that lie outside but blur into view.
    Rect visible = area.intersection(Rect(x1 - dx, y1 - dy, x2 - x1, y2 - y1).insetBy(-margin, -margin));
    if (visible.isNull() || visible.isEmpty()) return;
    area = visible.integral();
    int mw = static_cast<int>(area.width());
    int mh = static_cast<int>(area.height());
    // A mask that is too large is skipped without an error: the shape is drawn with no shadow.
    if (mw <= 0 || mh <= 0 || static_cast<std::int64_t>(mw) * mh > Bitmap::kMaxPixelCount) return;
    ShadowMask wanted{path,    userToDevice.concatenating(AffineTransform::translation(-area.x(), -area.y())),
                      stroked, stroked ? lineWidth : 0,
                      blur,    mw,
                      mh,      nullptr};
    cairo_surface_t* mask = nullptr;
    const std::vector<MaskBand>* solid = nullptr;
    for (const auto& known : kept) {
        if (!known.sameShape(wanted)) continue;
        mask = known.surface;
        solid = &known.solid;
    }
    if (!mask) {
        mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
        cairo_t* mcr = cairo_create(mask);
        applyMatrix(mcr, wanted.toMask);
        appendCairoPath(mcr, path);
        cairo_set_source_rgba(mcr, 0, 0, 0, 1);
        if (stroked) {
            cairo_set_line_width(mcr, lineWidth);
            cairo_set_line_cap(mcr, cairoCap(path.lineCap()));
            cairo_set_line_join(mcr, cairoJoin(path.lineJoin()));
            cairo_stroke(mcr);
        } else {
            cairo_set_fill_rule(mcr, cairoRule(path.windingRule()));
            cairo_fill(mcr);
        }
        cairo_destroy(mcr);
        // The bands have to be found before the blur, which softens the covered pixels they are
        // read from.
        if (!stroked) {
            cairo_surface_flush(mask);
            wanted.solid =
                solidBands(cairo_image_surface_get_data(mask), mw, mh, cairo_image_surface_get_stride(mask));
        }
        blurShadowMask(mask, blur);
        if (kept.size() == shadowMasksKept) {
            cairo_surface_destroy(kept.front().surface);
            kept.erase(kept.begin());
        }
        // The mask now belongs to the cache. The eviction came first, so it cannot hit this entry,
        // and the pointer to the bands is taken after push_back, which may move the entries.
        wanted.surface = mask;
        kept.push_back(std::move(wanted));
        solid = &kept.back().solid;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (opaqueFillFollows && solid && !solid->empty()) {
        // The fill covers these pixels whole right after: their shadow would never show.
        const cairo_rectangle_int_t placed{static_cast<int>(std::floor(area.x() + dx)),
                                           static_cast<int>(std::floor(area.y() + dy)), mw + 2, mh + 2};
        // Starts from the pixels the shadow can reach; the 2 extra make up for rounding a
        // fractional offset down: from 10.5, 20 pixels end at 30.5, within 10...32.
        cairo_region_t* shown = cairo_region_create_rectangle(&placed);
        for (const MaskBand& band : *solid) {
            // Placed without the shadow's offset, because this is where the fill itself will lie.
            // A region copes with overlapping bands.
            const cairo_rectangle_int_t covered{static_cast<int>(area.x()) + band.x,
                                                static_cast<int>(area.y()) + band.y, band.width, band.height};
            cairo_region_subtract_rectangle(shown, &covered);
        }
        // If nothing is left, the empty path clips everything away, which is right: the fill hides
        // the whole shadow.
        for (int i = 0; i < cairo_region_num_rectangles(shown); ++i) {
            cairo_rectangle_int_t piece;
            cairo_region_get_rectangle(shown, i, &piece);
            cairo_rectangle(cr, piece.x, piece.y, piece.width, piece.height);
        }
        cairo_region_destroy(shown);
        cairo_clip(cr);
    }
    setCairoColor(cr, shadow.effectiveColor(), alpha);
    cairo_mask_surface(cr, mask, area.x() + dx, area.y() + dy);
    cairo_restore(cr);
}

} // namespace

void CairoContext::performClip(const Path& path) {
    cairo_t* cr = m_impl->cairo;
    applyMatrix(cr, ctm().concatenating(m_impl->baseToDevice()));
    appendCairoPath(cr, path);
    cairo_set_fill_rule(cr, cairoRule(path.windingRule()));
    // Intersects with the clip already in force and uses up the path, so the next drawing starts
    // with an empty one.
    cairo_clip(cr);
}

void CairoContext::performFill(const Path& path) {
    cairo_t* cr = m_impl->cairo;
    AffineTransform userToDevice = ctm().concatenating(m_impl->baseToDevice());
    // The shadow goes first, to lie beneath the shape. Its hidden part may be left out only when
    // alpha and fill colour are both fully opaque: at 0.5 it would show through.
    if (state().shadow)
        paintShadow(cr, path, false, 0, userToDevice, *state().shadow, m_impl->scale, state().alpha,
                    state().alpha >= 1 && state().fillColor.alpha >= 1, m_impl->shadowMasks);
    applyMatrix(cr, userToDevice);
    appendCairoPath(cr, path);
    cairo_set_fill_rule(cr, cairoRule(path.windingRule()));
    setCairoColor(cr, state().fillColor, state().alpha);
    cairo_fill(cr);
}

void CairoContext::performStroke(const Path& path, double lineWidth) {
    cairo_t* cr = m_impl->cairo;
    AffineTransform userToDevice = ctm().concatenating(m_impl->baseToDevice());
    // The flag is false because a stroke leaves the inside of the path open, where the shadow can
    // be seen.
    if (state().shadow)
        paintShadow(cr, path, true, lineWidth, userToDevice, *state().shadow, m_impl->scale, state().alpha,
                    false, m_impl->shadowMasks);
    applyMatrix(cr, userToDevice);
    appendCairoPath(cr, path);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, cairoCap(path.lineCap()));
    cairo_set_line_join(cr, cairoJoin(path.lineJoin()));
    setCairoColor(cr, state().strokeColor, state().alpha);
    cairo_stroke(cr);
}

void CairoContext::performDrawImage(const Image& image, const Rect& target, double opacity,
                                    const std::optional<Color>& tint) {
    Rect rect = target.standardized();
    if (rect.isEmpty()) return;
    cairo_t* cr = m_impl->cairo;
    cairo_save(cr);
    applyMatrix(cr, ctm().concatenating(m_impl->baseToDevice()));
    // Upright: the local space runs downward from the rectangle's visual top-left.
    if (isFlipped())
        cairo_translate(cr, rect.minX(), rect.minY());
    else {
        // With y upward, the visual top is maxY: for a rectangle from y 10 to 30, local 0 lies at
        // 30 and local 20 at 10.
        cairo_translate(cr, rect.minX(), rect.maxY());
        cairo_scale(cr, 1, -1);
    }
    double paintAlpha = opacity * state().alpha;
    Color tintColor = tint.value_or(Color::labelColor());
    if (image.isSymbol()) {
        SymbolDrawing drawing = symbolDrawing(image.symbolName(), image.symbolWeight());
        // The parts are drawn opaque into a group that is painted once with the combined alpha, so
        // overlapping parts do not look denser. Opacity 0.5 with a tint alpha of 0.5 gives 0.25.
        cairo_push_group(cr);
        cairo_translate(cr, 0, rect.height());
        // Symbol paths use a unit square with y upward, so the line width is a fraction of the
        // rectangle too.
        cairo_scale(cr, rect.width(), -rect.height());
        setCairoColor(cr, tintColor.withAlphaComponent(1));
        for (const SymbolPart& part : drawing.parts) {
            appendCairoPath(cr, part.path);
            if (part.filled) {
                cairo_fill(cr);
            } else {
                cairo_set_line_width(cr, drawing.lineWidth);
                cairo_set_line_cap(cr, cairoCap(part.path.lineCap()));
                cairo_set_line_join(cr, cairoJoin(part.path.lineJoin()));
                cairo_stroke(cr);
            }
        }
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, paintAlpha * tintColor.alpha);
    } else if (const Bitmap* bitmap = image.bitmap(); bitmap && !bitmap->isEmpty()) {
        // This call hands over a reference, released below once the pattern is done.
        cairo_surface_t* surface = m_impl->surfaceOf(image.sharedBitmap());
        cairo_rectangle(cr, 0, 0, rect.width(), rect.height());
        cairo_clip(cr);
        // One unit is now one bitmap pixel: 200 pixels across 50 units scale by 0.25. The clip
        // comes before this, as its rectangle is in unscaled units.
        cairo_scale(cr, rect.width() / bitmap->width, rect.height() / bitmap->height);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // Filtering at the border repeats the edge pixels and does not mix in transparency. As the
        // padding has no end, the clip above is what confines the image.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // A template gives only its alpha, as a stencil for the tint; its own colours are not
        // seen.
        if (image.isTemplate()) {
            setCairoColor(cr, tintColor, paintAlpha);
            cairo_mask(cr, pattern);
        } else {
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, paintAlpha);
        }
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(surface);
    }
    cairo_restore(cr);
}

void CairoContext::performDrawString(const AttributedString& string, const Rect& target,
                                     DrawingOptions options) {
    if (string.isEmpty()) return;
    Rect rect = target.standardized();
    cairo_t* cr = m_impl->cairo;
    cairo_save(cr);
    applyMatrix(cr, ctm().concatenating(m_impl->baseToDevice()));
    bool fragments = hasOption(options, DrawingOptions::usesLineFragmentOrigin);
    bool flipped = isFlipped();
    // With line fragments the text box hangs from the rectangle's visual top, which is maxY when y
    // runs upward. Otherwise the text starts at the rectangle's origin and the layout gets an
    // empty size.
    if (flipped || !fragments)
        cairo_translate(cr, rect.minX(), rect.minY());
    else
        cairo_translate(cr, rect.minX(), rect.maxY());
    // The layout draws with y downward, so an upward context is turned over once more.
    if (!flipped) cairo_scale(cr, 1, -1);
    // Translucent text is drawn into a group and faded as a whole, so that overlapping marks do
    // not add up; opaque text saves the extra surface.
    bool translucent = state().alpha < 1;
    if (translucent) cairo_push_group(cr);
    TextLayout::draw(cr, string, fragments ? rect.size : Size{}, options);
    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, state().alpha);
    }
    cairo_restore(cr);
}

} // namespace graphics
