/*
 * Pins down the arithmetic of rectangles, sizes, points, affine transforms and paths with values
 * small enough to work out by hand. A Rect is written as x, y, width, height, and its far edges
 * follow from these. Results are compared exactly where doubles hold them exactly, and within a
 * tolerance after an inversion, a rotation or an arc. The tests share no state.
 */
#include <graphics/AffineTransform.h>
#include <graphics/Geometry.h>
#include <graphics/Path.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace geometry_tests {

using namespace graphics;

TEST(Geometry, RectEdgesAndOperations) {
    Rect r{10, 20, 30, 40};
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);

    struct Case {
        const char* name;
        Rect actual;
        Rect expected;
    };
    // An inset counts on both sides: 10 + 4 = 14 and 30 - 2 * 4 = 22. Integral rounds outwards:
    // 0.5 to 2.5 becomes 0 to 3, and 1.2 to 3.3 becomes 1 to 4. The edge insets are top, left,
    // bottom, right; y moves by the bottom one (20 + 3) unflipped and by the top one (20 + 1)
    // flipped.
    const Case cases[] = {
        {"inset", r.insetBy(4, 8), {14, 28, 22, 24}},
        {"negative inset grows", r.insetBy(-1, -2), {9, 18, 32, 44}},
        {"offset", r.offsetBy(-10, 5), {0, 25, 30, 40}},
        {"union", r.unionWith({0, 0, 5, 5}), {0, 0, 40, 60}},
        {"union with null", r.unionWith(Rect::null()), r},
        {"intersection", r.intersection({30, 50, 100, 100}), {30, 50, 10, 10}},
        {"standardized", Rect(10, 10, -5, -4).standardized(), {5, 6, 5, 4}},
        {"integral", Rect(0.5, 1.2, 2, 2.1).integral(), {0, 1, 3, 3}},
        {"centered", Rect(0, 0, 10, 4).centered({0, 0, 20, 20}), {5, 8, 10, 4}},
        {"edge insets unflipped", r.insetBy(EdgeInsets{1, 2, 3, 4}), {12, 23, 24, 36}},
        {"edge insets flipped", r.insetBy(EdgeInsets{1, 2, 3, 4}, true), {12, 21, 24, 36}},
        {"spanning", Rect::spanning({5, 9}, {1, 2}), {1, 2, 4, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // Rectangles that do not meet give the null rectangle, which the union above ignores.
    EXPECT_TRUE(r.intersection({100, 100, 1, 1}).isNull());
    EXPECT_TRUE(r.insetBy(20, 0).isNull()) << "insetting past the middle leaves nothing";
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{40, 20})) << "the maximum edge is outside";
    EXPECT_TRUE(r.contains(Rect{11, 21, 5, 5}));
    // This one starts at x = 40, where r ends: sharing an edge is not intersecting.
    EXPECT_FALSE(r.intersects({40, 20, 5, 5}));
}

TEST(Geometry, FittingAndFillingKeepProportions) {
    Rect bounds{0, 0, 200, 100};
    // Fitting takes the smaller ratio, min(200 / 400, 100 / 400) = 0.25, and centres the result:
    // (200 - 100) / 2 = 50.
    EXPECT_EQ(Size(400, 400).fitting(bounds), Rect(50, 0, 100, 100));
    EXPECT_EQ(Size(40, 10).fitting(bounds), Rect(0, 25, 200, 50));
    // Filling takes the larger ratio, 0.5, so the height overflows evenly: (100 - 200) / 2 = -50.
    EXPECT_EQ(Size(400, 400).filling(bounds), Rect(0, -50, 200, 200));
    // A side of zero gives no usable ratio; the result is an empty rectangle at the centre of the
    // bounds.
    EXPECT_EQ(Size(0, 10).fitting(bounds), Rect(100, 50, 0, 0));
    EXPECT_EQ(Size(4000, 3000).fittedWithin({400, 400}), Size(400, 300));
    EXPECT_EQ(Size(40, 30).fittedWithin({400, 400}), Size(40, 30)) << "never scales up";
    EXPECT_EQ(Size(1.2, 3.01).ceiled(), Size(2, 4));
    EXPECT_DOUBLE_EQ(Point(0, 0).distance({3, 4}), 5);
}

TEST(Geometry, JsonCodingRoundTrips) {
    Rect r{1.5, -2, 3, 4};
    nlohmann::json json = r;
    // Comparing parsed values keeps key order and number formatting out of the test.
    EXPECT_EQ(json,
              nlohmann::json::parse(R"({"origin":{"x":1.5,"y":-2.0},"size":{"width":3.0,"height":4.0}})"));
    EXPECT_EQ(json.get<Rect>(), r);
    // Equal rectangles must hash alike, or unordered containers would not find them.
    EXPECT_EQ(std::hash<Rect>{}(r), std::hash<Rect>{}(Rect{1.5, -2, 3, 4}));
}

TEST(AffineTransform, ConcatenationOrderAndInverse) {
    // Scale first, then move: (1, 1) -> (2, 2) -> (12, 2).
    AffineTransform t = AffineTransform::scale(2, 2).concatenating(AffineTransform::translation(10, 0));
    EXPECT_EQ(t.apply(Point{1, 1}), Point(12, 2));
    // translatedBy moves in the transform's own input space, before it.
    EXPECT_EQ(AffineTransform::scale(2, 2).translatedBy(10, 0).apply(Point{1, 1}), Point(22, 2));
    Point back = t.inverted().apply(Point{12, 2});
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    // M_PI / 2 is rounded, so its cosine is not exactly 0 and the comparison needs a tolerance.
    Point turned = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    // The flip sends y from 0..10 to -10..0; the result starts at the new minimum and keeps a
    // positive height.
    EXPECT_EQ(AffineTransform::scale(1, -1).apply(Rect{0, 0, 10, 10}), Rect(0, -10, 10, 10));
    // A scale of zero has no inverse, and the identity comes back in its place.
    EXPECT_TRUE(AffineTransform::scale(0, 0).inverted().isIdentity());
}

TEST(Path, ShapesRememberTheirGeometry) {
    Path rounded = Path::roundedRect({0, 0, 100, 40}, 8, 8);
    EXPECT_EQ(rounded.shape().kind, Path::ShapeKind::roundedRect);
    EXPECT_EQ(rounded.shape().xRadius, 8);
    EXPECT_EQ(rounded.bounds(), Rect(0, 0, 100, 40));

    Path oval = Path::oval({10, 10, 20, 10});
    EXPECT_EQ(oval.bounds(), Rect(10, 10, 20, 10));

    Path arc;
    // The angles are in degrees and grow from the x axis towards positive y, so 90 ends at (0,
    // 10).
    arc.appendArc({0, 0}, 10, 0, 90);
    Point end = arc.currentPoint();
    EXPECT_NEAR(end.x, 0, 1e-9);
    EXPECT_NEAR(end.y, 10, 1e-9);
    EXPECT_EQ(arc.shape().kind, Path::ShapeKind::general);

    Path changed = Path::rect({0, 0, 5, 5});
    changed.lineTo({9, 9});
    EXPECT_EQ(changed.shape().kind, Path::ShapeKind::general) << "a changed shape is a plain path";

    Path moved = Path::rect({0, 0, 5, 5});
    moved.transform(AffineTransform::translation(3, 4));
    // Unlike an added line, a translation keeps the remembered rectangle up to date.
    EXPECT_EQ(moved.shape().rect, Rect(3, 4, 5, 5));
}

} // namespace geometry_tests
