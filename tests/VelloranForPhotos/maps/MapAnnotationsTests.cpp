/*
 * Checks the identifiers, places and texts of three map annotation classes, and the picture that a
 * direction annotation draws. The drawing tests go through drawingOf, which records the draw calls
 * as a list, so shapes, colours and line widths can be compared without reading pixels.
 * coneBearing then turns a recorded cone back into a compass angle. Cone geometry is measured from
 * (160, 160), the centre of the 320 by 320 image, with y pointing up.
 */
#include <VelloranForPhotos/kit/VlDateFormatter.h>
#include <VelloranForPhotos/maps/DirectionMapAnnotation.h>
#include <VelloranForPhotos/maps/PointMapAnnotation.h>
#include <VelloranForPhotos/maps/TitledMapAnnotation.h>

#include <ledgerine/model/TagEditor.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using foundation::make;
using graphics::DisplayItem;
using velloran::DirectionMapAnnotation;
using velloran::PointMapAnnotation;
using velloran::TitledMapAnnotation;

namespace {
const mapkit::Location chamonix(45.9237, 6.8694);

// Items come back in drawing order, so a lower index lies beneath a higher one. The context is new
// on each call and nothing carries over between annotations.
std::vector<DisplayItem> drawingOf(const DirectionMapAnnotation& annotation) {
    graphics::RecordingContext context;
    annotation.drawDirectionImage(context);
    return context.drawingItems();
}

// The direction of the cone's axis from the centre, in degrees clockwise from north (y up).
double coneBearing(const DisplayItem& cone) {
    // The cone is symmetric about its axis, so the mean of all its points (apex, rim, curve controls) lies
    // on the axis, however the arc is cut into curves.
    double x = 0, y = 0;
    int count = 0;
    for (const auto& element : cone.path.elements()) {
        using Kind = graphics::Path::ElementKind;
        // A curve holds two control points and an end point, a close holds none, and a move or a
        // line holds one.
        int points = element.kind == Kind::curveTo ? 3 : element.kind == Kind::close ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            x += element.points[i].x - 160;
            y += element.points[i].y - 160;
            ++count;
        }
    }
    // Passing x before y makes the angle run clockwise from north: a mean at (5, 0) gives 90,
    // which is east. atan2 gives western bearings as negative, so the return lifts them by 360 and
    // -90 becomes 270.
    double bearing = std::atan2(x / count, y / count) * 180 / M_PI;
    return bearing < 0 ? bearing + 360 : bearing;
}
} // namespace

TEST(MapAnnotations, eachKindHasItsIdentifierPlaceAndTexts) {
    auto point = make<PointMapAnnotation>(chamonix);
    EXPECT_EQ(PointMapAnnotation::defaultIdentifier(), "PointMapAnnotation");
    EXPECT_EQ(point->coordinate(), chamonix.coordinate());
    EXPECT_EQ(point->location(), chamonix);
    EXPECT_EQ(point->title(), std::nullopt);
    EXPECT_EQ(point->subtitle(), std::nullopt);
    point->setCoordinate({1, 2});
    EXPECT_EQ(point->coordinate(), (mapkit::LocationCoordinate2D{1, 2}));
    // Only coordinate() follows the move; location() still tells where the annotation was made.
    EXPECT_EQ(point->location()->coordinate(), chamonix.coordinate());

    auto direction = make<DirectionMapAnnotation>(chamonix);
    EXPECT_EQ(DirectionMapAnnotation::defaultIdentifier(), "DirectionMapAnnotation");
    EXPECT_EQ(direction->direction(), std::nullopt);
    EXPECT_EQ(direction->title(), std::nullopt);
    EXPECT_EQ(direction->subtitle(), std::nullopt);

    auto editor =
        make<ledgerine::TagEditor>(ledgerine::TagStorageSource("/photos/IMG_1.JPG"), ledgerine::TagStorage());
    // This one has a location but no date, and the dated one below has a date but no location, so
    // neither text depends on the other value being present.
    auto undated =
        make<TitledMapAnnotation>(editor, std::nullopt, chamonix, "IMG_1.JPG", chamonix.coordinate());
    EXPECT_EQ(TitledMapAnnotation::defaultIdentifier(), "TitledMapAnnotation");
    EXPECT_EQ(undated->title(), "IMG_1.JPG");
    EXPECT_EQ(undated->subtitle(), "") << "the empty text, not none";
    EXPECT_FALSE(undated->isSelected());
    undated->setFilename("renamed.jpg");
    EXPECT_EQ(undated->title(), "renamed.jpg");

    foundation::Date taken = foundation::Date::fromTimeIntervalSince1970(1'600'000'000);
    auto dated = make<TitledMapAnnotation>(editor, taken, std::nullopt, "IMG_1.JPG", chamonix.coordinate());
    // The wording of a date depends on locale and time zone, so the expected text is built with
    // the same two styles instead of being written out. The last check keeps two empty strings
    // from passing as a match.
    auto formatter = make<velloran::VlDateFormatter>();
    formatter->setDateStyle(foundation::DateFormatter::Style::medium);
    formatter->setTimeStyle(foundation::DateFormatter::Style::medium);
    EXPECT_EQ(dated->subtitle(), formatter->string(taken));
    EXPECT_FALSE(dated->subtitle()->empty());
}

TEST(DirectionMapAnnotation, withoutDirectionDrawsOnlyTheRingedDot) {
    auto annotation = make<DirectionMapAnnotation>(chamonix);
    auto items = drawingOf(*annotation);
    // Stops the test before the list is indexed. Both ovals share the image centre, 153 + 14 / 2 =
    // 155 + 10 / 2 = 160, which leaves a white ring 2 wide around the red.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].shapeKind(), graphics::Path::ShapeKind::oval);
    EXPECT_EQ(items[0].rect, graphics::Rect(153, 153, 14, 14));
    EXPECT_EQ(items[0].color, graphics::Color::whiteColor());
    EXPECT_EQ(items[1].rect, graphics::Rect(155, 155, 10, 10));
    EXPECT_EQ(items[1].color, graphics::Color::systemRedColor());

    auto image = annotation->nsImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (graphics::Size{320, 320}));
    auto pixels = annotation->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_GT(pixels->pixel(160, 160)[0], 200);
    // Rows count from the top here, so row 60 is 100 above the centre, and alpha 0 means
    // untouched.
    EXPECT_EQ(pixels->pixel(160, 60)[3], 0) << "nothing drawn above the dot";
}

TEST(DirectionMapAnnotation, coneOpensThirtySixDegreesAroundTheDirection) {
    struct Row {
        double direction;
        double bearing;
    };
    // A full turn of 360 must draw the same cone as 0.
    const Row rows[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {360, 0}, {45, 45}};
    for (const auto& row : rows) {
        auto annotation = make<DirectionMapAnnotation>(chamonix);
        annotation->setDirection(row.direction);
        auto items = drawingOf(*annotation);
        // Cone fill, ray stroke, cone stroke, then the dot.
        ASSERT_EQ(items.size(), 5u) << row.direction;
        EXPECT_EQ(items[0].kind, DisplayItem::Kind::fill);
        EXPECT_EQ(items[0].color, graphics::Color::calibratedWhite(0.7, 0.3));
        EXPECT_EQ(items[1].kind, DisplayItem::Kind::stroke);
        EXPECT_EQ(items[1].lineWidth, 1);
        EXPECT_EQ(items[1].color, graphics::Color::calibratedWhite(0.3, 0.6));
        EXPECT_EQ(items[2].kind, DisplayItem::Kind::stroke);
        EXPECT_EQ(items[2].lineWidth, 2);
        EXPECT_EQ(items[2].color, graphics::Color::systemRedColor());

        double bearing = coneBearing(items[0]);
        // Folds the difference across north: a measured 359.9999999 against 0 gives 539.9999999,
        // then 179.9999999, then -0.0000001 instead of nearly 360.
        double off = std::fmod(std::abs(bearing - row.bearing) + 180, 360) - 180;
        EXPECT_NEAR(off, 0, 1e-6) << row.direction;

        // The rim lies 128 from the centre and its edges 18 degrees either side of the axis.
        const auto& elements = items[0].path.elements();
        // Element 0 starts the path at the apex, so element 1 ends at the first corner of the rim.
        graphics::Point edge = elements[1].points[0];
        EXPECT_NEAR(std::hypot(edge.x - 160, edge.y - 160), 128, 1e-9);
        double edgeBearing = std::atan2(edge.x - 160, edge.y - 160) * 180 / M_PI;
        // edgeBearing is not lifted to 0..360, hence the fold: for 270 an edge at -108 gives 378 +
        // 540 = 918, then 198, then 18. The other edge would give -18, so the sign is dropped
        // below.
        double spread = std::fmod(std::abs(edgeBearing - row.bearing) + 540, 360) - 180;
        EXPECT_NEAR(std::abs(spread), 18, 1e-6) << row.direction;
        // The ray runs from the centre to the rim along the axis.
        auto rayEnd = items[1].path.elements()[1].points[0];
        // The raw atan2 result is compared, so 270 is expected as -90.
        EXPECT_NEAR(std::atan2(rayEnd.x - 160, rayEnd.y - 160) * 180 / M_PI,
                    row.bearing > 180 ? row.bearing - 360 : row.bearing, 1e-6);
    }
}
