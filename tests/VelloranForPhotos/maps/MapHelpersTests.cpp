/*
 * Checks the free functions that compute with map regions, each a centre plus a full span in
 * degrees. The edges come first, then containment and emptiness, and last the region that fits a
 * list of places. The larger cases are tables whose row name is printed on failure.
 */
#include <VelloranForPhotos/maps/MapHelpers.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace map_helpers_tests {

using mapkit::CoordinateRegion;
using mapkit::LocationCoordinate2D;
using namespace velloran;

TEST(MapHelpers, boundsLieHalfASpanEitherSideUnclamped) {
    // Half the span goes to each side: 89 ± 2 passes the pole and 179 ± 3 passes the antimeridian,
    // and both stay as computed, without clamping or wrapping.
    CoordinateRegion region{{89, 179}, {4, 6}};
    EXPECT_EQ(minLatitude(region), 87);
    EXPECT_EQ(maxLatitude(region), 91);
    EXPECT_EQ(minLongitude(region), 176);
    EXPECT_EQ(maxLongitude(region), 182);
}

TEST(MapHelpers, containmentCountsEqualEdgesAsInsideAndFailsOnNotANumber) {
    CoordinateRegion base{{10, 20}, {2, 4}};
    struct Row {
        std::string name;
        CoordinateRegion other;
        bool contained;
    };
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // The base covers latitude 9 to 11 and longitude 18 to 22. Each "beyond" row crosses just one
    // edge, such as 17.5 in the west, so a missing comparison shows up by name. Comparisons with a
    // NaN are false, so containment has to be a set of conditions that must hold.
    const Row rows[] = {
        {"itself", base, true},
        {"smaller inside", {{10.5, 21}, {0.5, 1}}, true},
        {"east edge beyond by a hair", {{10, 20.000001}, {2, 4}}, false},
        {"west edge beyond", {{10, 19.5}, {2, 4}}, false},
        {"north edge beyond", {{10.5, 20}, {2, 4}}, false},
        {"south edge beyond", {{9.9, 20}, {2, 4}}, false},
        {"larger around it", {{10, 20}, {3, 5}}, false},
        {"not a number", {{notANumber, 20}, {1, 1}}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(contains(base, row.other), row.contained) << row.name;
}

TEST(MapHelpers, onlyTheAllZeroRegionIsEmpty) {
    // The rows below set one field at a time; a centre without a span already counts as a region.
    EXPECT_TRUE(isEmpty(CoordinateRegion{}));
    EXPECT_FALSE(isEmpty(CoordinateRegion{{0, 0}, {0.1, 0}}));
    EXPECT_FALSE(isEmpty(CoordinateRegion{{0, 0}, {0, 0.1}}));
    EXPECT_FALSE(isEmpty(CoordinateRegion{{0.1, 0}, {0, 0}}));
    EXPECT_FALSE(isEmpty(CoordinateRegion{{0, -0.1}, {0, 0}}));
}

TEST(MapHelpers, fittingRegionHoldsThePlacesWithTheMarginRule) {
    struct Row {
        std::string name;
        std::vector<LocationCoordinate2D> coordinates;
        bool useMargin;
        CoordinateRegion expected;
    };
    // With the margin a span is the extent times 1.4, but at least 0.2: an extent of 0.1 gives
    // 0.14 and is raised to 0.2. The centre is the middle of the extremes, not the mean of the
    // places: longitudes 30, 32 and 29 give 30.5.
    const Row rows[] = {
        {"one place with the margin", {{45.5, 6.25}}, true, {{45.5, 6.25}, {0.2, 0.2}}},
        {"one degree apart in latitude", {{10, 20}, {11, 20}}, true, {{10.5, 20}, {1.4, 0.2}}},
        {"several places", {{-2, 30}, {4, 32}, {1, 29}}, true, {{1, 30.5}, {6 * 1.4, 3 * 1.4}}},
        {"close places keep the minimum", {{0, 0}, {0.1, 0.05}}, true, {{0.05, 0.025}, {0.2, 0.2}}},
        {"without the margin the extents", {{-2, 30}, {4, 32}}, false, {{1, 31}, {6, 2}}},
        {"empty list with the margin", {}, true, {{0, 0}, {0.2, 0.2}}},
        {"empty list without the margin", {}, false, {}},
    };
    for (const auto& row : rows) {
        auto region = regionFitting(row.coordinates, row.useMargin);
        EXPECT_NEAR(region.center.latitude, row.expected.center.latitude, 1e-12) << row.name;
        EXPECT_NEAR(region.center.longitude, row.expected.center.longitude, 1e-12) << row.name;
        EXPECT_NEAR(region.span.latitudeDelta, row.expected.span.latitudeDelta, 1e-12) << row.name;
        EXPECT_NEAR(region.span.longitudeDelta, row.expected.span.longitudeDelta, 1e-12) << row.name;
    }
}

} // namespace map_helpers_tests
