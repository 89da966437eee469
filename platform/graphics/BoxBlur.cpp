/*
 * Blurs 8-bit masks and finds the fully covered bands in them, in both cases by first looking for
 * runs of equal rows and columns. blurMask takes the longest run each way, lets cutOf decide how
 * much of its middle can go, blurs a smaller copy with blurWhole and maps the result back through
 * the same Cut. If neither run is long enough, it blurs in place. solidBands counts only 255 as
 * covered, so it has to see the mask before the blur softens it.
 */
#include "graphics/BoxBlur_p.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace graphics {

namespace {

// cutOf derives from this how far the blur reaches, so the two have to agree.
constexpr int passes = 3;

// sum / window, for every sum a pass can reach.
std::vector<unsigned char> quotients(int window) {
    // The largest sum is a window full of 255. With box 1 the window is 3, the table has 766
    // entries and sum 400 gives 133. Lookups replace a division for each pixel.
    std::vector<unsigned char> quotient(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < quotient.size(); ++sum)
        quotient[sum] = static_cast<unsigned char>(sum / static_cast<std::size_t>(window));
    return quotient;
}

void blurRows(unsigned char* data, int width, int height, std::ptrdiff_t stride, int box,
              const unsigned char* quotient, std::vector<int>& line) {
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + y * stride;
        // The row is overwritten as it is blurred, while the window still needs the old values on
        // its left.
        for (int x = 0; x < width; ++x)
            line[static_cast<std::size_t>(x)] = row[x];
        // Starts with the window around pixel 0, whose left half lies outside and counts as 0. The
        // divisor stays the full window, so edges fade: with box 1, a row of 255 begins with 510 /
        // 3 = 170.
        int sum = 0;
        for (int x = 0; x <= std::min(box, width - 1); ++x)
            sum += line[static_cast<std::size_t>(x)];
        for (int x = 0; x < width; ++x) {
            row[x] = quotient[sum];
            if (x - box >= 0) sum -= line[static_cast<std::size_t>(x - box)];
            if (x + box + 1 < width) sum += line[static_cast<std::size_t>(x + box + 1)];
        }
    }
}

// Down the columns a row at a time, every column's sum running side by side.
void blurColumns(unsigned char* data, int width, int height, std::ptrdiff_t stride, int box,
                 const unsigned char* quotient, std::vector<unsigned char>& before, std::vector<int>& sums) {
    const auto w = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(before.data() + static_cast<std::size_t>(y) * w, data + y * stride, w);
    // The buffer is shared by the passes and still holds the sums of the last one.
    std::fill(sums.begin(), sums.begin() + width, 0);
    for (int y = 0; y <= std::min(box, height - 1); ++y) {
        const unsigned char* row = before.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* out = data + y * stride;
        for (std::size_t x = 0; x < w; ++x)
            out[x] = quotient[sums[x]];
        if (y - box >= 0) {
            const unsigned char* leaving = before.data() + static_cast<std::size_t>(y - box) * w;
            for (std::size_t x = 0; x < w; ++x)
                sums[x] -= leaving[x];
        }
        if (y + box + 1 < height) {
            const unsigned char* entering = before.data() + static_cast<std::size_t>(y + box + 1) * w;
            for (std::size_t x = 0; x < w; ++x)
                sums[x] += entering[x];
        }
    }
}

void blurWhole(unsigned char* data, int width, int height, std::ptrdiff_t stride, int box) {
    // One table serves both directions, as the window is the same across and down.
    const auto quotient = quotients(2 * box + 1);
    std::vector<int> line(static_cast<std::size_t>(width));
    std::vector<unsigned char> before(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<int> sums(static_cast<std::size_t>(width));
    for (int pass = 0; pass < passes; ++pass) {
        blurRows(data, width, height, stride, box, quotient.data(), line);
        blurColumns(data, width, height, stride, box, quotient.data(), before, sums);
    }
}

// The default is a run of one line, since a single row or column equals itself.
struct Run {
    int start{0};
    int length{1};
};

// Flag i says that line i equals line i + 1, so n lines give n - 1 flags. Flags 0, 1, 1, 0 stand
// for five lines and give start 1, length 3. The first of equally long runs wins, and no flags
// give {0, 1}.
Run longestRun(const std::vector<unsigned char>& sameAsNext) {
    Run longest;
    Run current;
    for (std::size_t i = 0; i < sameAsNext.size(); ++i) {
        if (sameAsNext[i]) {
            ++current.length;
        } else {
            current = {static_cast<int>(i) + 1, 1};
        }
        if (current.length > longest.length) longest = current;
    }
    return longest;
}

// Compares width bytes and not the stride, as padding may differ between equal rows.
Run longestRunOfRows(const unsigned char* data, int width, int height, std::ptrdiff_t stride) {
    std::vector<unsigned char> same(static_cast<std::size_t>(std::max(0, height - 1)));
    for (int y = 0; y + 1 < height; ++y)
        same[static_cast<std::size_t>(y)] =
            std::memcmp(data + y * stride, data + (y + 1) * stride, static_cast<std::size_t>(width)) == 0;
    return longestRun(same);
}

Run longestRunOfColumns(const unsigned char* data, int width, int height, std::ptrdiff_t stride) {
    // Each pair of neighbouring columns counts as equal until some row shows a difference.
    std::vector<unsigned char> same(static_cast<std::size_t>(std::max(0, width - 1)), 1);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + y * stride;
        for (std::size_t x = 0; x < same.size(); ++x)
            same[x] &= static_cast<unsigned char>(row[x] == row[x + 1]);
    }
    return longestRun(same);
}

// Where a run is cut: what of it is kept at each end, and what the cut version's index of a full one is.
struct Cut {
    // For a run from 10 with length 100 and kept 7, removed is 86: full indices up to 16 stay,
    // 17...102 map to 16, and 103 becomes 17. fullIndex(17) leads back to 103.
    Run run;
    int kept{0};
    int removed{0};

    bool cuts() const { return removed > 0; }
    // The cut index of a full one; every index in the removed middle takes the kept one before it.
    int cutIndex(int full) const {
        if (!cuts() || full < run.start + kept) return full;
        if (full >= run.start + run.length - kept) return full - removed;
        return run.start + kept - 1;
    }
    // The full index of a cut one.
    int fullIndex(int cut) const { return cuts() && cut >= run.start + kept ? cut + removed : cut; }
};

// A run no longer than both kept ends gives removed 0, and nothing is cut. Box 2 keeps 3 * 2 + 1 =
// 7 at each end.
Cut cutOf(Run run, int box) {
    // Each pass across reaches `box` further along; after all of them a pixel further than this from the
    // run's ends has seen nothing but the run.
    const int kept = passes * box + 1;
    return {run, kept, std::max(0, run.length - 2 * kept)};
}

// The longest stretch of wholly covered pixels along a line.
Run longestSolidRun(const unsigned char* line, int count, std::ptrdiff_t step) {
    // Length 0 and not Run's default 1, as a line may have no covered pixel at all.
    Run longest{0, 0};
    Run current{0, 0};
    for (int i = 0; i < count; ++i) {
        if (line[i * step] != 255) {
            current = {i + 1, 0};
            continue;
        }
        if (++current.length > longest.length) longest = current;
    }
    return longest;
}

} // namespace

std::vector<MaskBand> solidBands(const unsigned char* data, int width, int height, int stride) {
    std::vector<MaskBand> bands;
    // Taking a pixel off each side leaves nothing of a stretch of 2 or less.
    auto add = [&](MaskBand band) {
        if (band.width > 0 && band.height > 0) bands.push_back(band);
    };
    // Every row of the run is the same row: where it is covered, the whole run is.
    const Run rows = longestRunOfRows(data, width, height, stride);
    const Run across = longestSolidRun(data + static_cast<std::ptrdiff_t>(rows.start) * stride, width, 1);
    add({across.start + 1, rows.start + 1, across.length - 2, rows.length - 2});
    const Run columns = longestRunOfColumns(data, width, height, stride);
    const Run down = longestSolidRun(data + columns.start, height, stride);
    add({columns.start + 1, down.start + 1, columns.length - 2, down.length - 2});
    return bands;
}

void blurMask(unsigned char* data, int width, int height, int stride, int box) {
    if (box <= 0 || width <= 0 || height <= 0) return;
    // Both runs are measured on the untouched mask, before anything is written to data.
    const Cut columns = cutOf(longestRunOfColumns(data, width, height, stride), box);
    const Cut rows = cutOf(longestRunOfRows(data, width, height, stride), box);
    if (!columns.cuts() && !rows.cuts()) {
        blurWhole(data, width, height, stride, box);
        return;
    }
    const int cutWidth = width - columns.removed;
    const int cutHeight = height - rows.removed;
    const auto cutStride = static_cast<std::size_t>(cutWidth);
    std::vector<unsigned char> cut(cutStride * static_cast<std::size_t>(cutHeight));
    for (int y = 0; y < cutHeight; ++y) {
        const unsigned char* from = data + static_cast<std::ptrdiff_t>(rows.fullIndex(y)) * stride;
        unsigned char* to = cut.data() + static_cast<std::size_t>(y) * cutStride;
        for (int x = 0; x < cutWidth; ++x)
            to[x] = from[columns.fullIndex(x)];
    }
    blurWhole(cut.data(), cutWidth, cutHeight, static_cast<std::ptrdiff_t>(cutStride), box);
    // Stretched back: the kept ends as they are, the middle of the run the same pixel over again.
    const int left = columns.cuts() ? columns.run.start + columns.kept : cutWidth;
    const int middle = columns.removed;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = cut.data() + static_cast<std::size_t>(rows.cutIndex(y)) * cutStride;
        unsigned char* to = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::memcpy(to, from, static_cast<std::size_t>(left));
        if (middle > 0) {
            std::memset(to + left, from[left - 1], static_cast<std::size_t>(middle));
            std::memcpy(to + left + middle, from + left, static_cast<std::size_t>(cutWidth - left));
        }
    }
}

} // namespace graphics
