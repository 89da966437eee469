/*
 * Checks drawing from two sides: RecordingContext, whose list of display items is compared with
 * the calls made, and CairoContext, whose pixels are read back. Pixels are packed as red, green,
 * blue and alpha from the highest byte down, with row 0 at the top, while a Cairo surface's own y
 * grows upward unless it is created with a top left origin; many coordinates below are converted
 * between the two. Symbol images are checked in between for their names, sizes and equality. Some
 * tests compare two whole pictures, drawn in different ways, for exact equality.
 */
#include <graphics/CairoContext.h>
#include <graphics/Image.h>
#include <graphics/ImageCodec.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace context_tests {

using namespace graphics;

namespace {

using Kind = DisplayItem::Kind;

// The folder is emptied first, so a picture left by an earlier run cannot pass for one that this
// run failed to write. Each test needs a name of its own, or it would delete another's files.
std::filesystem::path freshFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(VL_TEST_TMP) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

AttributedString label(std::string_view text, double size = 13) {
    return AttributedString(text, {.font = Font::systemFont(size), .foregroundColor = Color::labelColor()});
}

// Red, green and blue must each be under half. Alpha is not looked at, so an untouched clear pixel
// counts as dark; tests that count dark pixels first clear the surface to white.
bool isDark(std::uint32_t rgba) {
    return (rgba >> 24) < 128 && ((rgba >> 16) & 0xFF) < 128 && ((rgba >> 8) & 0xFF) < 128;
}

// Edges are cut to whole pixels and the far edge is left out: an area from x = 20 to 93.7 counts
// columns 20 to 92. The area must lie within the bitmap, as nothing here clips it.
int darkPixels(const Bitmap& bitmap, const Rect& area) {
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            count += isDark(bitmap.rgba(x, y));
    }
    return count;
}

} // namespace

TEST(RecordingContext, RecordsOperationsInOrderWithTheirState) {
    RecordingContext context;
    context.beginGroup("Card");
    context.saveGState();
    // Setting a shadow or a colour adds no item of its own. It shows up in the state that the next
    // drawing item carries.
    context.setShadow(Shadow{{0, -1}, 2, Color::calibratedWhite(0.5, 0.3)});
    context.setFillColor(Color::controlBackgroundColor());
    context.fillRoundedRect({4, 4, 92, 40}, 8, 8);
    context.restoreGState();
    context.setStrokeColor(Color::controlAccentColor());
    Path border = Path::roundedRect({4.5, 4.5, 91, 39}, 8, 8);
    border.setLineWidth(2);
    border.stroke(context);
    // The move is recorded as a concat item. No save surrounds it, so it stays in force for both
    // the text and the image.
    context.translateBy(10, 20);
    context.drawString(label("Title"), Rect{0, 0, 200, 20});
    context.drawImage(*Image::systemSymbol("info.circle", 15, FontWeight::bold), {0, 0, 18, 18});
    context.endGroup();

    std::vector<Kind> kinds;
    for (const DisplayItem& item : context.items())
        kinds.push_back(item.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::beginGroup, Kind::save, Kind::fill, Kind::restore, Kind::stroke,
                                        Kind::concat, Kind::text, Kind::image, Kind::endGroup}));

    // Of the nine items in the group, the ones that draw remain: fill, stroke, text and image. The
    // count is asserted because the lines below index into the list.
    std::vector<DisplayItem> drawn = context.drawingItems("Card");
    ASSERT_EQ(drawn.size(), 4u);
    const DisplayItem& fill = drawn[0];
    EXPECT_EQ(fill.color.name, "controlBackgroundColor");
    EXPECT_EQ(fill.shapeKind(), Path::ShapeKind::roundedRect);
    EXPECT_EQ(fill.cornerRadius(), 8);
    EXPECT_EQ(fill.rect, Rect(4, 4, 92, 40));
    ASSERT_TRUE(fill.shadow);
    EXPECT_EQ(fill.shadow->offset, Size(0, -1));

    const DisplayItem& stroke = drawn[1];
    EXPECT_EQ(stroke.color.name, "controlAccentColor");
    EXPECT_EQ(stroke.lineWidth, 2);
    EXPECT_FALSE(stroke.shadow) << "restore dropped the shadow";

    const DisplayItem& text = drawn[2];
    EXPECT_EQ(text.text(), "Title");
    EXPECT_EQ(text.font(), Font::systemFont(13));
    EXPECT_EQ(text.textColor()->name, "labelColor");
    // The base rectangle is the one passed in, taken through the transform: origin 0, 0 moved by
    // 10, 20.
    EXPECT_EQ(text.baseRect(), Rect(10, 20, 200, 20));

    EXPECT_EQ(drawn[3].symbolName(), "info.circle");
    EXPECT_EQ(drawn[3].image.symbolWeight(), FontWeight::bold);
    EXPECT_EQ(context.texts(), std::vector<std::string>{"Title"});
}

TEST(RecordingContext, FlippednessFollowsTheTransform) {
    RecordingContext context;
    EXPECT_FALSE(context.isFlipped());
    context.saveGState();
    context.translateBy(0, 100);
    context.scaleBy(1, -1);
    EXPECT_TRUE(context.isFlipped());
    // The later call applies to the point first: y = 10 is scaled to -10, then moved by 100 to 90.
    // In the other order the result would be -110.
    EXPECT_EQ(context.ctm().apply(Point{0, 10}), Point(0, 90));
    context.restoreGState();
    EXPECT_FALSE(context.isFlipped());
    context.restoreGState(); // unbalanced: ignored
    EXPECT_EQ(context.stateDepth(), 0u);
    // A context can also start out flipped, with no transform applied.
    EXPECT_TRUE(RecordingContext(true).isFlipped());
}

TEST(SymbolImages, KnownAndUnknownNames) {
    for (const char* name :
         {"checkmark.circle", "circle", "ellipsis", "info.circle", "tag", "folder", "plus", "minus",
          "doc.on.clipboard", "doc.badge.ellipsis", "folder.badge.plus", "heart.fill",
          "exclamationmark.circle", "xmark.circle", "bolt", "mappin", "pin.fill"}) {
        std::optional<Image> image = Image::systemSymbol(name, 15, FontWeight::bold);
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->isTemplate());
        EXPECT_EQ(image->symbolName(), name);
        // A symbol's box is 1.2 times its point size at the medium scale: 15 * 1.2 = 18.
        EXPECT_EQ(image->size(), Size(18, 18));
        Bitmap pixels = image->rasterized(2, Color::blackColor());
        int inked = 0;
        // Starting at 3 and stepping by 4 visits the alpha bytes. More than 20 pixels over half
        // opaque rules out a symbol that is known by name but draws nothing.
        for (std::size_t i = 3; i < pixels.pixels.size(); i += 4)
            inked += pixels.pixels[i] > 128;
        EXPECT_GT(inked, 20) << name << " draws something";
    }
    EXPECT_FALSE(Image::systemSymbol("no.such.symbol"));
    EXPECT_FALSE(Image::systemSymbol(""));
    // Two images made separately from the same settings are equal, so equality does not depend on
    // being the same object. A different point size is enough to make them differ.
    EXPECT_EQ(*Image::systemSymbol("circle", 15, FontWeight::bold),
              *Image::systemSymbol("circle", 15, FontWeight::bold));
    EXPECT_NE(*Image::systemSymbol("circle", 15), *Image::systemSymbol("circle", 13));
    EXPECT_EQ(Image::systemSymbol("tag")->withSymbolConfiguration(15, FontWeight::bold).symbolPointSize(),
              15);
}

TEST(SymbolImages, ConfigurationByTextStyleTakesTheStylesFontAndTheScale) {
    const Image heart = *Image::systemSymbol("heart.fill");
    const Image body = heart.withSymbolConfiguration(FontTextStyle::body, SymbolScale::large);
    EXPECT_EQ(body.symbolName(), "heart.fill");
    EXPECT_EQ(body.symbolPointSize(), 13);
    EXPECT_EQ(body.symbolScale(), SymbolScale::large);
    // The body style's 13 points, the box factor 1.2 and the large scale's 1.3 give a width of
    // 20.28.
    EXPECT_NEAR(body.size().width, 13 * 1.2 * 1.3, 1e-9);
    const Image medium = heart.withSymbolConfiguration(FontTextStyle::body, SymbolScale::medium);
    // The medium scale adds no factor, so body at medium has the same size as 13 points in the
    // regular weight.
    EXPECT_EQ(medium.size(), heart.withSymbolConfiguration(13, FontWeight::regular).size());
    EXPECT_NE(medium, body);
    EXPECT_LT(heart.withSymbolConfiguration(FontTextStyle::body, SymbolScale::small).size().width,
              medium.size().width);
    EXPECT_EQ(heart.withSymbolConfiguration(FontTextStyle::headline, SymbolScale::medium).symbolWeight(),
              FontWeight::bold);
    EXPECT_EQ(heart.withSymbolConfiguration(FontTextStyle::largeTitle, SymbolScale::medium).symbolPointSize(),
              26);
    // The scale has to reach the pixels too, not just the reported size.
    EXPECT_GT(body.rasterized(2).width, medium.rasterized(2).width);
}

TEST(CairoContext, RendersFillsUprightAndWritesPng) {
    auto context = CairoContext::createImageSurface(40, 30, 2);
    ASSERT_EQ(context->pixelWidth(), 80);
    ASSERT_EQ(context->pixelHeight(), 60);
    context->clear(Color::whiteColor());
    context->setFillColor(Color::rgb(1, 0, 0));
    context->fill(Rect{0, 0, 20, 15}); // bottom-left quarter: y grows upward
    context->setFillColor(Color::rgb(0, 0, 1, 0.5));
    context->fillEllipse(Rect{20, 15, 20, 15});

    std::filesystem::path folder = freshFolder("graphics-cairo-fill");
    std::string path = (folder / "fill.png").string();
    context->writePNG(path);
    // The pixels are read back from the written file, so the check covers the PNG's channel order
    // and row order as well as the drawing.
    Bitmap decoded = decodeImageFile(path);
    ASSERT_EQ(decoded.width, 80);
    ASSERT_EQ(decoded.height, 60);
    // At two pixels per point, the centre of pixel row 55 lies 27.75 points below the top, which
    // is y = 2.25 in the upward space and inside the red rectangle.
    EXPECT_EQ(decoded.rgba(5, 55), 0xFF0000FFu) << "bottom left is red";
    EXPECT_EQ(decoded.rgba(5, 5), 0xFFFFFFFFu) << "top left stays white";
    // This pixel is next to the oval's centre at 30, 22.5. Half blue over white leaves red at
    // about 128 and blue at 255; the tolerance of 2 allows for rounding.
    std::uint32_t middleOfOval = decoded.rgba(60, 15);
    EXPECT_NEAR(static_cast<int>(middleOfOval >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((middleOfOval >> 8) & 0xFF), 255, 2);
    // The corner lies inside the oval's bounding box, so filling the box instead of the oval would
    // colour it.
    EXPECT_EQ(decoded.rgba(79, 0), 0xFFFFFFFFu) << "outside the oval";
}

TEST(CairoContext, ClipShadowAndImages) {
    auto context = CairoContext::createImageSurface(60, 40, 1, CairoContext::Origin::topLeft);
    EXPECT_TRUE(context->isFlipped());
    context->clear(Color::whiteColor());

    context->saveGState();
    // The fill below is 60 wide, but the clip lets 10 columns show. Restoring the state lifts the
    // clip before the shadow is drawn.
    context->clip(Rect{0, 0, 10, 40});
    context->setFillColor(Color::blackColor());
    context->fill(Rect{0, 0, 60, 5});
    context->restoreGState();
    Bitmap pixels = context->bitmap();
    EXPECT_EQ(pixels.rgba(5, 2), 0x000000FFu);
    EXPECT_EQ(pixels.rgba(30, 2), 0xFFFFFFFFu) << "clipped away";

    context->saveGState();
    // A negative offset moves the shadow down the picture even though y grows downward here. The
    // shape covers rows 10 to 19 and its shadow is shifted 3 lower, so row 22 is darkened and row
    // 5 stays out of reach.
    context->setShadow(Shadow{{0, -3}, 2, Color::blackColor()});
    context->setFillColor(Color::whiteColor());
    context->fill(Rect{20, 10, 20, 10});
    context->restoreGState();
    pixels = context->bitmap();
    EXPECT_EQ(pixels.rgba(30, 15), 0xFFFFFFFFu);
    EXPECT_LT(pixels.rgba(30, 22) >> 24, 200u) << "the shadow falls below the shape";
    EXPECT_EQ(pixels.rgba(30, 5), 0xFFFFFFFFu) << "and not above it";

    // A 2 x 2 image keeps its top row on top in both orientations of the space.
    Bitmap quad(2, 2);
    quad.setRGBA(0, 0, 0xFF0000FF);
    quad.setRGBA(1, 0, 0x00FF00FF);
    quad.setRGBA(0, 1, 0x0000FFFF);
    quad.setRGBA(1, 1, 0x000000FF);
    Image image(quad);
    // Each source pixel becomes a 10 by 10 block, so 2, 2 and 17, 17 read the top left and bottom
    // right ones well away from the seams.
    auto unflipped = CairoContext::createImageSurface(20, 20);
    unflipped->drawImage(image, {0, 0, 20, 20});
    Bitmap up = unflipped->bitmap();
    EXPECT_EQ(up.rgba(2, 2), 0xFF0000FFu);
    EXPECT_EQ(up.rgba(17, 17), 0x000000FFu);
    context->drawImage(image, {40, 0, 20, 20}, 0.5);
    Bitmap down = context->bitmap();
    // The outermost pixel is read on purpose: if the enlarged image faded towards its edge, red
    // would come out well above 128.
    std::uint32_t topRight = down.rgba(59, 0);
    EXPECT_NEAR(static_cast<int>(topRight >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((topRight >> 16) & 0xFF), 255, 2) << "half opacity over white";
}

TEST(CairoContext, ShadowsDrawnPieceByPieceShowThePixelsOfTheWholeShadow) {
    // The screen draws a window again in the rectangles that changed: each shadow is made only where the
    // clip lets it show, and cards of one shape share one blurred shape. Drawn in strips that cut
    // through the cards and their shadows, the picture is the picture drawn at once.
    auto cards = [](GraphicsContext& context) {
        // The cards are 16 points apart, 32 whole pixels at this scale, so their edges fall on
        // pixels in the same way and one blurred shape can serve them all.
        for (int row = 0; row < 6; ++row) {
            context.saveGState();
            context.setShadow(Shadow{{0, -1}, 2, Color::calibratedWhite(0.5, 0.3)});
            context.setFillColor(Color::whiteColor());
            context.fillRoundedRect(Rect{6, 4.0 + row * 16, 60, 12}, 4, 4);
            context.restoreGState();
        }
        context.saveGState();
        context.setShadow(Shadow{{2, -2}, 3, Color::blackColor()});
        context.setStrokeColor(Color::systemBlueColor());
        context.setLineWidth(2);
        context.strokeEllipse(Rect{70, 20, 20, 40});
        context.restoreGState();
    };
    auto whole = CairoContext::createImageSurface(100, 104, 2);
    whole->clear(Color::windowBackgroundColor());
    cards(*whole);
    auto pieces = CairoContext::createImageSurface(100, 104, 2);
    pieces->clear(Color::windowBackgroundColor());
    // The strips cover the surface exactly once: heights 9 + 31 + 64 = 104 and widths 37 + 63 =
    // 100. An overlap would lay the translucent shadows down twice, and a gap would leave
    // background. The cuts at y = 9, y = 40 and x = 37 go through cards.
    for (const Rect& strip :
         {Rect{0, 0, 100, 9}, Rect{0, 9, 100, 31}, Rect{0, 40, 37, 64}, Rect{37, 40, 63, 64}}) {
        pieces->saveGState();
        pieces->clip(strip);
        cards(*pieces);
        pieces->restoreGState();
    }
    EXPECT_TRUE(pieces->bitmap() == whole->bitmap());
}

TEST(CairoContext, AnOpaqueShapeOverItsShadowShowsWhatTheShadowAndTheShapeDrawnApartShow) {
    // Where an opaque card covers its own shadow the shadow is left out: the picture must be that of the
    // whole shadow (cast by a clear shape) with the card filled over it.
    struct Shape {
        Rect rect;
        double radius;
        Shadow shadow;
    };
    // The second shape's top, 40.25, falls at pixel 80.5, so its edge pixels are partly covered
    // and the shadow must still show through them. The third, with a radius of half its side, is a
    // circle with no straight edges.
    const Shape shapes[] = {
        {Rect{6, 4, 160, 22}, 8, Shadow{{0, -1}, 2, Color::calibratedWhite(0.5, 0.3)}},
        {Rect{10.5, 40.25, 150.5, 30.5}, 4, Shadow{{1.5, -2.5}, 3, Color::blackColor()}},
        {Rect{20, 80, 24, 24}, 12, Shadow{{0, -1}, 2, Color::blackColor()}},
    };
    auto together = CairoContext::createImageSurface(180, 110, 2);
    auto apart = CairoContext::createImageSurface(180, 110, 2);
    for (auto* context : {together.get(), apart.get()})
        context->clear(Color::windowBackgroundColor());
    for (const Shape& shape : shapes) {
        together->saveGState();
        together->setShadow(shape.shadow);
        together->setFillColor(Color::whiteColor());
        together->fillRoundedRect(shape.rect, shape.radius, shape.radius);
        together->restoreGState();

        apart->saveGState();
        apart->setShadow(shape.shadow);
        apart->setFillColor(Color::clearColor());
        apart->fillRoundedRect(shape.rect, shape.radius, shape.radius);
        apart->restoreGState();
        // The state is restored first so that this fill casts no shadow; otherwise a second one
        // would be laid over the first.
        apart->setFillColor(Color::whiteColor());
        apart->fillRoundedRect(shape.rect, shape.radius, shape.radius);
    }
    EXPECT_TRUE(together->bitmap() == apart->bitmap());
}

TEST(CairoContext, DrawsEachImageWithItsOwnPixelsThoughItDrewAnotherBefore) {
    // A context keeps what it made of the images it drew; a new image, even one made where a gone one
    // was, shows its own pixels.
    auto context = CairoContext::createImageSurface(4, 4, 1);
    // Red comes back after green, so a context that kept showing an earlier image's pixels would
    // fail at the second or third step.
    for (std::uint32_t colour : {0xFF0000FFu, 0x00FF00FFu, 0xFF0000FFu}) {
        Bitmap pixels(4, 4);
        pixels.fill(colour);
        // The image is a temporary that is gone when the statement ends, so the next one may be
        // given the same memory. Its address alone cannot tell the two apart.
        context->drawImage(Image(std::move(pixels)), Rect{0, 0, 4, 4});
        EXPECT_EQ(context->bitmap().rgba(1, 1), colour);
    }
    Bitmap blue(4, 4);
    blue.fill(0x0000FFFFu);
    const Image kept(std::move(blue));
    // The same image is drawn twice, so that a second drawing, which may use what the context kept
    // from the first, is checked too.
    for (int time = 0; time < 2; ++time) {
        context->drawImage(kept, Rect{0, 0, 4, 4});
        EXPECT_EQ(context->bitmap().rgba(2, 2), 0x0000FFFFu);
    }
}

TEST(CairoContext, DrawsTextWhereItWasMeasured) {
    auto context = CairoContext::createImageSurface(200, 60, 2);
    context->clear(Color::whiteColor());
    AttributedString title = label("Hello World", 13);
    Rect box{10, 10, 180, 40};
    Rect used = title.boundingRect(box.size, DrawingOptions::usesLineFragmentOrigin);
    context->drawString(title, box);
    std::filesystem::path folder = freshFolder("graphics-cairo-text");
    context->writePNG((folder / "text.png").string());

    Bitmap pixels = context->bitmap();
    // Pixel rows grow downward; the box's top is at y = 50 points.
    Rect inked{box.minX() * 2, (60 - box.maxY()) * 2, used.width() * 2, used.height() * 2};
    EXPECT_GT(darkPixels(pixels, inked), 100);
    // The areas below and to the right start a pixel or two past the measured box, which leaves
    // room for edges that fall between pixels, and run to the surface's far sides.
    EXPECT_EQ(darkPixels(pixels, {0, inked.maxY() + 1, 400, 120 - inked.maxY() - 1}), 0)
        << "nothing below the line";
    EXPECT_EQ(darkPixels(pixels, {inked.maxX() + 2, 0, 400 - inked.maxX() - 2, 120}), 0)
        << "nothing right of it";

    // Tail truncation draws within the width.
    auto narrow = CairoContext::createImageSurface(60, 20, 1, CairoContext::Origin::topLeft);
    narrow->clear(Color::whiteColor());
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::byTruncatingTail;
    AttributedString longWord("Extraordinarily long word",
                              {.font = Font::systemFont(13), .paragraphStyle = style});
    // The box is 40 wide on a surface of 60, so text that ran past it would land in columns 41 to
    // 59 and be counted.
    narrow->drawString(longWord, Rect{0, 0, 40, 20});
    EXPECT_EQ(darkPixels(narrow->bitmap(), {41, 0, 19, 20}), 0);
    // Without this check, a context that drew no text at all would pass the one above.
    EXPECT_GT(darkPixels(narrow->bitmap(), {0, 0, 40, 20}), 20);
}

} // namespace context_tests
