/*
 * Stores images as four bytes per pixel with alpha last, and resizes, centres and reorients them.
 * Scaling first works out source weights for each axis, then runs a horizontal and a vertical pass
 * over premultiplied floats; fitted() and scaledToCanvas() only choose the target size for it.
 * Orientations are numbers from 1 to 8, with other values treated as 1. The switch in oriented()
 * and the matrix table behind composedOrientation() describe the same eight mappings and must be
 * changed together.
 */
#include "graphics/Bitmap.h"

#include "graphics/ImageError.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace graphics {

namespace {

struct Tap {
    int index;
    float weight;
};

// For each destination sample along one axis, the source samples and their weights: the covered area
// when shrinking, a tent between neighbours when growing.
std::vector<std::vector<Tap>> weights(int source, int destination) {
    std::vector<std::vector<Tap>> result(static_cast<std::size_t>(destination));
    double ratio = static_cast<double>(source) / destination;
    for (int d = 0; d < destination; ++d) {
        std::vector<Tap>& taps = result[static_cast<std::size_t>(d)];
        // Shrinking: each destination sample covers `ratio` source samples. From 3 to 2 the ratio
        // is 1.5, so the first one takes source 0 fully and half of source 1, giving weights 2/3
        // and 1/3.
        if (ratio > 1) {
            double begin = d * ratio;
            double end = begin + ratio;
            int first = static_cast<int>(std::floor(begin));
            // The ceiling less one leaves out a sample that starts exactly where the span ends;
            // the minimum keeps rounding from reaching past the last source sample.
            int last = std::min(source - 1, static_cast<int>(std::ceil(end)) - 1);
            double total = 0;
            for (int s = first; s <= last; ++s) {
                double coverage = std::min<double>(s + 1, end) - std::max<double>(s, begin);
                if (coverage > 0) {
                    taps.push_back({s, static_cast<float>(coverage)});
                    total += coverage;
                }
            }
            // Dividing by the sum makes the weights add up to 1, so a flat area keeps its
            // brightness.
            for (Tap& tap : taps)
                tap.weight = static_cast<float>(tap.weight / total);
        } else {
            // Sample centres are matched, not edges. From 2 to 4, destination 1 falls at 0.25 and
            // takes 0.75 of source 0 and 0.25 of source 1; destination 0 falls at -0.25, where
            // both neighbours clamp to source 0.
            double center = (d + 0.5) * ratio - 0.5;
            int left = static_cast<int>(std::floor(center));
            double t = center - left;
            int a = std::clamp(left, 0, source - 1);
            int b = std::clamp(left + 1, 0, source - 1);
            if (a == b)
                taps.push_back({a, 1.0f});
            else {
                taps.push_back({a, static_cast<float>(1 - t)});
                taps.push_back({b, static_cast<float>(t)});
            }
        }
    }
    return result;
}

// Adding a half before the cast rounds to nearest. The clamp comes first because converting an
// out-of-range float to an integer is undefined.
std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// A limit of 0 or less means no limit.
bool fitsAlready(const Bitmap& bitmap, int maxPixelSize) {
    return bitmap.isEmpty() || maxPixelSize <= 0 || std::max(bitmap.width, bitmap.height) <= maxPixelSize;
}

bool orientationChangesNothing(int orientation) {
    return orientation < 2 || orientation > 8;
}

} // namespace

Bitmap::Bitmap(int w, int h) {
    // Checked before anything is allocated, with the product taken in 64 bits so that large sides
    // cannot overflow int.
    if (w < 0 || h < 0 || static_cast<std::int64_t>(w) * h > kMaxPixelCount)
        throw ImageError(ImageError::Code::tooLarge, std::to_string(w) + " x " + std::to_string(h));
    width = w;
    height = h;
    // All zero bytes: a new bitmap starts fully transparent.
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
}

// Packs the first byte into the highest bits, so the value reads 0xRRGGBBAA whatever the machine's
// byte order; setRGBA() unpacks the same way.
std::uint32_t Bitmap::rgba(int x, int y) const {
    const std::uint8_t* p = pixel(x, y);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Bitmap::setRGBA(int x, int y, std::uint32_t value) {
    std::uint8_t* p = pixel(x, y);
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

void Bitmap::fill(std::uint32_t value) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            setRGBA(x, y, value);
    }
}

namespace {

// The canvas size in whole pixels, or none when a side cuts to less than a pixel or cannot be held.
std::optional<std::pair<int, int>> wholePixels(Size canvas) {
    // Must come first: NaN fails each of the comparisons below and would otherwise reach the casts
    // to int.
    if (!std::isfinite(canvas.width) || !std::isfinite(canvas.height)) return std::nullopt;
    if (canvas.width < 1 || canvas.height < 1) return std::nullopt;
    double width = std::trunc(canvas.width);
    double height = std::trunc(canvas.height);
    if (width * height > static_cast<double>(Bitmap::kMaxPixelCount)) return std::nullopt;
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

// Pads or crops without scaling; the uncovered part of the canvas stays transparent. An empty
// bitmap or an unusable canvas size gives back an unchanged copy.
Bitmap Bitmap::centredInCanvas(Size canvas) const {
    auto pixels = wholePixels(canvas);
    if (!pixels || isEmpty()) return *this;
    auto [newWidth, newHeight] = *pixels;
    Bitmap result(newWidth, newHeight);
    // Where the bitmap's left and top edges fall in the canvas; an odd difference puts the extra pixel
    // at the right and bottom.
    int left = (newWidth - width) / 2;
    int top = (newHeight - height) / 2;
    // A negative left means the canvas is narrower and the source is cropped: width 10 in a canvas
    // of 6 gives left -2, so columns 2 to 7 are copied to 0 to 5.
    int firstX = std::max(0, -left);
    int lastX = std::min(width, newWidth - left);
    for (int y = std::max(0, -top); y < std::min(height, newHeight - top); ++y) {
        if (lastX <= firstX) break;
        std::copy(pixel(firstX, y), pixel(firstX, y) + static_cast<std::ptrdiff_t>(lastX - firstX) * 4,
                  result.pixel(firstX + left, y + top));
    }
    return result;
}

// Stretches each axis on its own, so the proportions change when the canvas has a different shape.
Bitmap Bitmap::scaledToCanvas(Size canvas) const {
    auto pixels = wholePixels(canvas);
    if (!pixels || isEmpty()) return *this;
    return scaled(pixels->first, pixels->second);
}

// Sides below 1 are raised to 1. An empty source yields a transparent bitmap of the requested
// size.
Bitmap Bitmap::scaled(int newWidth, int newHeight) const {
    newWidth = std::max(1, newWidth);
    newHeight = std::max(1, newHeight);
    Bitmap result(newWidth, newHeight);
    if (isEmpty()) return result;
    auto columns = weights(width, newWidth);
    auto rows = weights(height, newHeight);

    // Horizontal pass into premultiplied floats, then vertical; premultiplying keeps transparent
    // pixels from bleeding their colour into opaque ones. The rows an output row takes follow each other
    // and move down with it, so only those rows of the horizontal pass are kept, not a whole image of
    // floats, which would cost more to allocate than to compute.
    std::size_t window = 1;
    for (const auto& taps : rows)
        if (!taps.empty())
            window = std::max<std::size_t>(
                window, static_cast<std::size_t>(taps.back().index - taps.front().index + 1));
    const std::size_t rowFloats = static_cast<std::size_t>(newWidth) * 4;
    std::vector<float> kept(window * rowFloats);
    // Which source row each slot holds; -1 matches no row, so the first use of a slot computes it.
    std::vector<int> keptRow(window, -1);
    // Returns the horizontally scaled source row y, computing it only if its slot holds another
    // row. Slots are y modulo the window, and the rows one output row needs span at most the
    // window, so they never share a slot. A returned pointer holds good only until its slot is
    // reused, which is why `sources` is refilled for each output row.
    auto horizontal = [&](int y) -> const float* {
        const std::size_t slot = static_cast<std::size_t>(y) % window;
        float* row = kept.data() + slot * rowFloats;
        if (keptRow[slot] == y) return row;
        keptRow[slot] = y;
        for (int x = 0; x < newWidth; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& tap : columns[static_cast<std::size_t>(x)]) {
                const std::uint8_t* p = pixel(tap.index, y);
                float alpha = p[3] / 255.0f;
                acc[0] += p[0] * alpha * tap.weight;
                acc[1] += p[1] * alpha * tap.weight;
                acc[2] += p[2] * alpha * tap.weight;
                acc[3] += p[3] * tap.weight;
            }
            std::copy(acc, acc + 4, row + static_cast<std::ptrdiff_t>(x) * 4);
        }
        return row;
    };
    std::vector<const float*> sources;
    for (int y = 0; y < newHeight; ++y) {
        const auto& taps = rows[static_cast<std::size_t>(y)];
        sources.clear();
        for (const Tap& tap : taps)
            sources.push_back(horizontal(tap.index));
        for (int x = 0; x < newWidth; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t t = 0; t < taps.size(); ++t) {
                const float* p = sources[t] + static_cast<std::size_t>(x) * 4;
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * taps[t].weight;
            }
            std::uint8_t* out = result.pixel(x, y);
            // Undoes the premultiplying: colour 200 at alpha 128 was carried as about 100.4, and
            // times 255/128 it is 200 again. Zero alpha gives zero colour instead of a division by
            // zero.
            float inverse = acc[3] > 0 ? 255.0f / acc[3] : 0.0f;
            for (int c = 0; c < 3; ++c)
                out[c] = toByte(acc[c] * inverse);
            out[3] = toByte(acc[3]);
        }
    }
    return result;
}

// On a temporary, an image that already fits is moved out rather than copied; otherwise the const
// overload does the work.
Bitmap Bitmap::fitted(int maxPixelSize) && {
    if (fitsAlready(*this, maxPixelSize)) return std::move(*this);
    return std::as_const(*this).fitted(maxPixelSize);
}

Bitmap Bitmap::oriented(int orientation) && {
    if (orientationChangesNothing(orientation)) return std::move(*this);
    return std::as_const(*this).oriented(orientation);
}

Bitmap Bitmap::fitted(int maxPixelSize) const& {
    if (fitsAlready(*this, maxPixelSize)) return *this;
    double scale = static_cast<double>(maxPixelSize) / std::max(width, height);
    // The longer side lands on the limit and the other follows in proportion: 4000 x 3000 with
    // limit 1000 gives 1000 x 750. The floor of 1 keeps a very thin image from rounding to
    // nothing, as 1000 x 1 with limit 100 would.
    int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    return scaled(std::min(w, maxPixelSize), std::min(h, maxPixelSize));
}

Bitmap Bitmap::oriented(int orientation) const& {
    if (orientationChangesNothing(orientation)) return *this;
    // Orientations 5 to 8 exchange rows and columns, so the result's sides swap.
    bool swaps = orientation >= 5;
    Bitmap result(swaps ? height : width, swaps ? width : height);
    const int W = width, H = height;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            int sx = x, sy = y;
            // Maps backwards, from a result pixel to the stored pixel it shows, so each result
            // pixel is written exactly once. For 6, the result's top-left comes from the stored
            // bottom-left (0, H - 1), a quarter turn clockwise.
            switch (orientation) {
            case 2:
                sx = W - 1 - x;
                sy = y;
                break;
            case 3:
                sx = W - 1 - x;
                sy = H - 1 - y;
                break;
            case 4:
                sx = x;
                sy = H - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = H - 1 - x;
                break;
            case 7:
                sx = W - 1 - y;
                sy = H - 1 - x;
                break;
            case 8:
                sx = W - 1 - y;
                sy = x;
                break;
            }
            std::copy_n(pixel(sx, sy), 4, result.pixel(x, y));
        }
    }
    return result;
}

Bitmap Bitmap::unoriented(int orientation) const {
    return oriented(inverseOrientation(orientation));
}

// The quarter turns 6 and 8 undo each other. The flips, the half turn and the two diagonal mirrors
// are their own inverses, and values outside the range pass through for oriented() to ignore.
int inverseOrientation(int orientation) {
    switch (orientation) {
    case 6:
        return 8;
    case 8:
        return 6;
    default:
        return orientation;
    }
}

namespace {

// Each orientation as the matrix that takes a stored pixel's offset from the centre to the shown one's,
// rows (a, b) and (c, d): x' = a x + b y, y' = c x + d y, with y downward.
struct OrientationMatrix {
    int a, b, c, d;
    bool operator==(const OrientationMatrix&) const = default;
};

// Entry n - 1 belongs to orientation n. Offsets from the centre leave out the W - 1 and H - 1
// terms of oriented(), so image size plays no part.
constexpr OrientationMatrix kOrientationMatrices[8] = {
    {1, 0, 0, 1}, {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
    {0, 1, 1, 0}, {0, -1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0},
};

} // namespace

// The orientation equal to applying `first`, then `second`. Order matters: 2 then 6 gives 7, while
// 6 then 2 gives 5.
int composedOrientation(int first, int second) {
    auto matrix = [](int orientation) {
        return kOrientationMatrices[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
    };
    // The later step stands on the left of the product. Two quarter turns, 6 and 6, multiply to
    // (-1, 0, 0, -1), which is orientation 3.
    const OrientationMatrix f = matrix(first), s = matrix(second);
    const OrientationMatrix product{s.a * f.a + s.b * f.c, s.a * f.b + s.b * f.d, s.c * f.a + s.d * f.c,
                                    s.c * f.b + s.d * f.d};
    // The eight matrices are closed under multiplication, so the search finds a match for every
    // pair of inputs.
    for (int orientation = 1; orientation <= 8; ++orientation)
        if (kOrientationMatrices[orientation - 1] == product) return orientation;
    return 1;
}

} // namespace graphics
