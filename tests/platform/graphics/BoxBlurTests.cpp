#include <graphics/BoxBlur_p.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// The blur by its definition: each pass a box 2 * box + 1 wide over every line, nothing beyond the ends.
void blurEveryLine(std::vector<unsigned char>& pixels, int width, int height, int box) {
    auto pass = [&](int count, int step, unsigned char* start) {
        std::vector<int> line(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            line[static_cast<std::size_t>(i)] = start[i * step];
        for (int i = 0; i < count; ++i) {
            int sum = 0;
            for (int j = i - box; j <= i + box; ++j)
                if (j >= 0 && j < count) sum += line[static_cast<std::size_t>(j)];
            start[i * step] = static_cast<unsigned char>(sum / (2 * box + 1));
        }
    };
    for (int iteration = 0; iteration < 3; ++iteration) {
        for (int y = 0; y < height; ++y)
            pass(width, 1, pixels.data() + y * width);
        for (int x = 0; x < width; ++x)
            pass(height, width, pixels.data() + x);
    }
}

// A rounded rectangle's coverage, its edges at fractions of a pixel as a card's are.
std::function<int(int, int)> roundedRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](int x, int y) {
        const double cx = std::clamp(x + 0.5, x0 + radius, x1 - radius);
        const double cy = std::clamp(y + 0.5, y0 + radius, y1 - radius);
        const double inside = radius + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const double edges = std::min({x + 1 - x0, x1 - x, y + 1 - y0, y1 - y, 1.0});
        return static_cast<int>(std::lround(255 * std::clamp(std::min(inside, edges), 0.0, 1.0)));
    };
}

} // namespace

TEST(BoxBlur, GivesThePixelsOfTheWholeBlurWhateverRunsItCutsShort) {
    // A shadow's shape is blurred with its long straight middle cut short; the pixels must be those of
    // the blur over every pixel, at the runs' ends, through their middles and where nothing repeats.
    struct Case {
        std::string name;
        int width;
        int height;
        int box;
        std::function<int(int, int)> shape;
    };
    const int kept = 3 * 2 + 1;
    const std::vector<Case> cases{
        {"a table row's card", 1284, 108, 2, roundedRect(10.3, 10.6, 1273.7, 97.2, 16)},
        {"a tall card", 60, 700, 2, roundedRect(10.5, 10.5, 49.5, 689.5, 8)},
        {"a run just too short to cut", 2 * kept + 20, 40, 2, roundedRect(10, 10, 10 + 2 * kept, 30, 0)},
        {"a run cut by one", 2 * kept + 21, 40, 2, roundedRect(10, 10, 11 + 2 * kept, 30, 0)},
        {"a shape running off the edges", 300, 80, 2, roundedRect(-5, 20.25, 305, 90, 12)},
        {"a wider box", 400, 120, 5, roundedRect(20.5, 20.5, 380.5, 99.5, 10)},
        {"the narrowest box", 200, 50, 1, roundedRect(4.2, 4.7, 195.1, 45.9, 6)},
        {"nothing repeating", 90, 70, 2, [](int x, int y) { return (x * 37 + y * 101 + x * y * 7) % 256; }},
        {"one value everywhere", 120, 90, 3, [](int, int) { return 255; }},
        {"one row", 500, 1, 2, roundedRect(3, -1, 497, 2, 0)},
        {"one column", 1, 500, 2, roundedRect(-1, 3, 2, 497, 0)},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> expected(static_cast<std::size_t>(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                expected[static_cast<std::size_t>(y * c.width + x)] =
                    static_cast<unsigned char>(c.shape(x, y));
        // In a mask whose rows are wider than its pixels, as an image's rows are.
        const int stride = c.width + 13;
        std::vector<unsigned char> blurred(static_cast<std::size_t>(stride * c.height), 0xAB);
        for (int y = 0; y < c.height; ++y)
            std::copy_n(expected.begin() + y * c.width, c.width, blurred.begin() + y * stride);
        blurEveryLine(expected, c.width, c.height, c.box);
        graphics::blurMask(blurred.data(), c.width, c.height, stride, c.box);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x)
                wrong += blurred[static_cast<std::size_t>(y * stride + x)] !=
                         expected[static_cast<std::size_t>(y * c.width + x)];
            for (int x = c.width; x < stride; ++x)
                wrong += blurred[static_cast<std::size_t>(y * stride + x)] != 0xAB;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}
