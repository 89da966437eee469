/*
 * Draws each view into a recording context and checks the display items that come out, so no real
 * screen output is compared. The image view is given pictures of several proportions and then
 * none; the backdrop view is created by name through the class registry, which is why registration
 * comes first in that test.
 */
#include <VelloranForPhotos/viewer/PhotosImageView.h>
#include <VelloranForPhotos/viewer/PhotosRoundBlackView.h>
#include <VelloranForPhotos/viewer/ViewerRegistration.h>

#include <appkit/Registration.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <string>

using foundation::make;
using graphics::DisplayItem;
using velloran::PhotosImageView;

TEST(PhotosImageView, fitsThePictureInItsProportionsOnBlack) {
    struct Row {
        std::string name;
        graphics::Size picture;
        graphics::Rect bounds;
        graphics::Rect drawn;
    };
    // The expected rectangle uses the smaller of the two side ratios and centres the result:
    // 200x100 in 100x100 scales by 0.5 to 100x50, leaving 50 of height, so y is 25.
    const Row rows[] = {
        {"landscape in a square", {200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {"portrait in a landscape", {300, 600}, {0, 0, 400, 200}, {150, 0, 100, 200}},
        {"small picture grows to fit", {4, 3}, {0, 0, 80, 60}, {0, 0, 80, 60}},
    };
    for (const auto& row : rows) {
        auto view = make<PhotosImageView>(row.bounds);
        graphics::Bitmap pixels(static_cast<int>(row.picture.width), static_cast<int>(row.picture.height));
        view->setImage(graphics::Image(pixels));
        EXPECT_TRUE(view->needsDisplay());
        graphics::RecordingContext context;
        view->displayHierarchy(context);
        auto items = context.drawingItems("PhotosImageView");
        // Fatal, because both items are indexed below; the order matters too, as the black fill
        // must lie under the picture.
        ASSERT_EQ(items.size(), 2u) << row.name;
        EXPECT_EQ(items[0].kind, DisplayItem::Kind::fill);
        EXPECT_EQ(items[0].rect, view->bounds());
        EXPECT_EQ(items[0].color, graphics::Color::blackColor());
        EXPECT_EQ(items[1].kind, DisplayItem::Kind::image);
        EXPECT_EQ(items[1].rect, row.drawn) << row.name;
    }

    auto empty = make<PhotosImageView>(graphics::Rect(0, 0, 50, 40));
    graphics::RecordingContext context;
    empty->displayHierarchy(context);
    auto items = context.drawingItems("PhotosImageView");
    ASSERT_EQ(items.size(), 1u) << "no picture: only the black";
    EXPECT_EQ(items[0].color, graphics::Color::blackColor());
    EXPECT_EQ(items[0].rect, empty->bounds());
}

TEST(PhotosRoundBlackView, drawsADarkRoundedBackdropThatMovesTheWindow) {
    appkit::registerClasses();
    velloran::registerViewerClasses();
    // The cast gives null if the name is unregistered or makes another type, and the assertion
    // below stops before the view is used.
    auto view = std::dynamic_pointer_cast<velloran::PhotosRoundBlackView>(
        foundation::ClassRegistry::create("PhotosRoundBlackView"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(foundation::ClassRegistry::create("PhotosImageView"));
    // The registry takes no frame, so the size is set before drawing.
    view->setFrame({0, 0, 120, 40});
    EXPECT_TRUE(view->mouseDownCanMoveWindow());
    graphics::RecordingContext context;
    view->displayHierarchy(context);
    auto items = context.drawingItems("PhotosRoundBlackView");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].shapeKind(), graphics::Path::ShapeKind::roundedRect);
    EXPECT_EQ(items[0].cornerRadius(), 10);
    EXPECT_EQ(items[0].rect, view->bounds());
    EXPECT_EQ(items[0].color, graphics::Color::calibratedWhite(0.2, 0.9));
}
