/*
 * Checks the arithmetic behind map regions and distances: which centres and spans count as valid,
 * how clampedToWorld repairs a region or refuses it, how a region is written as JSON, and how far
 * apart two locations are. The first two tests run tables of named rows, and the row's name is
 * printed with a failure. Validity and clamping belong together, since whatever clamping returns
 * must pass isValid.
 */
#include <mapkit/CoordinateRegion.h>
#include <mapkit/Location.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using mapkit::CoordinateRegion;
using mapkit::CoordinateSpan;
using mapkit::LocationCoordinate2D;

namespace {
// Compares false with everything, itself included, so a range check written as "refuse if below or
// above" would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(CoordinateRegion, validityFollowsFinitenessAndTheWorldsRanges) {
    struct Row {
        std::string name;
        CoordinateRegion region;
        bool centreValid;
        bool spanValid;
    };
    // A region is written as {{latitude, longitude}, {latitude delta, longitude delta}}. The
    // limits themselves are valid, as the second row shows with -90, 180 and a span of 180 by 360,
    // but a span of zero is not.
    const Row rows[] = {
        {"ordinary", {{48.85, 2.35}, {0.2, 0.2}}, true, true},
        {"poles and antimeridian", {{-90, 180}, {180, 360}}, true, true},
        {"latitude past the pole", {{90.5, 0}, {1, 1}}, false, true},
        {"longitude past the antimeridian", {{0, -180.1}, {1, 1}}, false, true},
        {"centre not a number", {{notANumber, 0}, {1, 1}}, false, true},
        {"centre infinite", {{0, infinity}, {1, 1}}, false, true},
        {"span zero", {{0, 0}, {0, 1}}, true, false},
        {"span negative", {{0, 0}, {1, -1}}, true, false},
        {"span wider than the world", {{0, 0}, {180.5, 1}}, true, false},
        {"span longer than the world", {{0, 0}, {1, 361}}, true, false},
        {"span not a number", {{0, 0}, {notANumber, 1}}, true, false},
        {"span infinite", {{0, 0}, {1, infinity}}, true, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.region.center.isValid(), row.centreValid) << row.name;
        EXPECT_EQ(row.region.span.isValid(), row.spanValid) << row.name;
        // The region has no rule of its own beyond its parts: it is valid exactly when both are.
        EXPECT_EQ(row.region.isValid(), row.centreValid && row.spanValid) << row.name;
    }
    EXPECT_FALSE(mapkit::invalidCoordinate.isValid());
}

TEST(CoordinateRegion, clampingRefusesWhatIsNotANumberAndBringsTheRestIntoRange) {
    struct Row {
        std::string name;
        CoordinateRegion given;
        std::optional<CoordinateRegion> shown;
    };
    // The smallest span clamping gives out; zero and negative deltas are raised to it, since a
    // valid span must be above zero.
    const double least = CoordinateSpan::minimumDelta;
    // Latitude stops at the pole, while longitude goes round by whole turns: 190 - 360 = -170, and
    // 725 - 2 * 360 = 5. Each delta is held on its own, so {-3, 2} becomes {least, 2}. A value
    // that is infinite or not a number has no nearest sound value, so the whole region is refused.
    const Row rows[] = {
        {"sound region unchanged", {{48.85, 2.35}, {0.2, 0.3}}, CoordinateRegion{{48.85, 2.35}, {0.2, 0.3}}},
        {"latitude held at the pole", {{95, 10}, {1, 1}}, CoordinateRegion{{90, 10}, {1, 1}}},
        {"latitude held at the south pole", {{-1000, 10}, {1, 1}}, CoordinateRegion{{-90, 10}, {1, 1}}},
        {"longitude wrapped east", {{0, 190}, {1, 1}}, CoordinateRegion{{0, -170}, {1, 1}}},
        {"longitude wrapped west", {{0, -190}, {1, 1}}, CoordinateRegion{{0, 170}, {1, 1}}},
        {"longitude wrapped many turns", {{0, 725}, {1, 1}}, CoordinateRegion{{0, 5}, {1, 1}}},
        {"zero span gets the least", {{0, 0}, {0, 0}}, CoordinateRegion{{0, 0}, {least, least}}},
        {"negative span gets the least", {{0, 0}, {-3, 2}}, CoordinateRegion{{0, 0}, {least, 2}}},
        {"span held to the world", {{0, 0}, {500, 900}}, CoordinateRegion{{0, 0}, {180, 360}}},
        {"centre not a number", {{notANumber, 0}, {1, 1}}, std::nullopt},
        {"longitude infinite", {{0, -infinity}, {1, 1}}, std::nullopt},
        {"span not a number", {{0, 0}, {1, notANumber}}, std::nullopt},
        {"span infinite", {{0, 0}, {infinity, 1}}, std::nullopt},
    };
    for (const auto& row : rows) {
        auto shown = row.given.clampedToWorld();
        // Has to stop the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(shown.has_value(), row.shown.has_value()) << row.name;
        if (!shown) continue;
        // Wrapping a longitude can leave a rounding error, so the centre gets a tolerance; the
        // span is compared exactly.
        EXPECT_NEAR(shown->center.latitude, row.shown->center.latitude, 1e-9) << row.name;
        EXPECT_NEAR(shown->center.longitude, row.shown->center.longitude, 1e-9) << row.name;
        EXPECT_EQ(shown->span, row.shown->span) << row.name;
        EXPECT_TRUE(shown->isValid()) << row.name;
    }
}

TEST(CoordinateRegion, jsonCodingHasOneKeyPerFieldAndReadsBack) {
    CoordinateRegion region{{-33.8568, 151.2153}, {0.25, 0.5}};
    nlohmann::json json = region;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"center":{"latitude":-33.8568,"longitude":151.2153},
                                              "span":{"latitudeDelta":0.25,"longitudeDelta":0.5}})"));
    EXPECT_EQ(json.get<CoordinateRegion>(), region);
    // Neither the longitude nor the span is given; a region is not filled up with defaults.
    EXPECT_THROW(nlohmann::json::parse(R"({"center":{"latitude":1}})").get<CoordinateRegion>(),
                 nlohmann::json::exception);
}

TEST(Location, measuresGreatCircleDistancesInMetres) {
    mapkit::Location paris(48.8566, 2.3522);
    mapkit::Location london(51.5074, -0.1278);
    // The distance is about 343.5 km, and the kilometre of slack leaves room for the choice of
    // earth model.
    EXPECT_NEAR(paris.distance(london), 343'500, 1'000);
    EXPECT_NEAR(london.distance(paris), paris.distance(london), 1e-6);
    EXPECT_EQ(paris.distance(paris), 0);
    // Half the globe apart: half the circumference, without the rounding blowing up.
    EXPECT_NEAR(mapkit::greatCircleDistance({0, 0}, {0, 180}), M_PI * 6'371'008.8, 1);
    EXPECT_EQ(paris.coordinate(), (LocationCoordinate2D{48.8566, 2.3522}));
    // A location made from a coordinate alone knows no altitude, which a negative accuracy marks.
    EXPECT_LT(paris.verticalAccuracy(), 0);
}
