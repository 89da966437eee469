/*
 * Checks the flip between the drawing area, whose y grows downwards, and the base, whose y grows
 * upwards. baseFromArea turns a point and areaFromBase a rectangle, both given the area's height,
 * here 300.
 */
#include <screen/ScreenCoordinates.h>

#include <gtest/gtest.h>

namespace screen_coordinates_tests {

using graphics::Point;
using graphics::Rect;

TEST(ScreenCoordinates, aPointOfTheDrawingAreaIsAsFarAboveTheBaseBottomAsItIsBelowTheTop) {
    struct Case {
        const char* what;
        double x;
        double y;
        Point base;
    };
    const Case cases[] = {
        {"the top-left corner", 0, 0, {0, 300}},
        {"the bottom-left corner", 0, 300, {0, 0}},
        {"a point inside", 40, 100, {40, 200}},
        {"a point below the area, as a drag past it gives", 10, 320, {10, -20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flip is height minus y with no clamping: y 320 in an area 300 high gives -20, below
        // the base's bottom.
        EXPECT_EQ(screen::baseFromArea(300, c.x, c.y), c.base);
    }
}

TEST(ScreenCoordinates, aRectangleOfTheBaseTurnsIntoTheAreaAndBackWhole) {
    struct Case {
        const char* what;
        Rect base;
        Rect area;
    };
    // A rectangle's height counts in its flip, because the origin moves to the opposite edge: 300
    // - (10.25 + 4.5) = 285.25. Halves and quarters are exact in a double, so plain equality
    // works.
    const Case cases[] = {
        {"along the bottom", {0, 0, 100, 20}, {0, 280, 100, 20}},
        {"along the top", {10, 280, 50, 20}, {10, 0, 50, 20}},
        {"the whole area", {0, 0, 200, 300}, {0, 0, 200, 300}},
        {"in points between pixels", {0.5, 10.25, 3.5, 4.5}, {0.5, 285.25, 3.5, 4.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto area = screen::areaFromBase(300, c.base);
        EXPECT_EQ(area, c.area);
        // The turn is its own inverse: what a test clicks where the dump says is where the view is.
        EXPECT_EQ(screen::areaFromBase(300, area), c.base);
        // The largest y of the area rectangle is its lower edge, which is where the base rectangle
        // has its origin.
        EXPECT_EQ(screen::baseFromArea(300, area.minX(), area.maxY()), c.base.origin);
    }
}

} // namespace screen_coordinates_tests
