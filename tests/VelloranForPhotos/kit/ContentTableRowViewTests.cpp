/*
 * Records what a table row draws for each mix of header, selection and emphasis, and checks which
 * subviews it shows. A header row draws nothing; other rows draw one rounded, shadowed fill, and a
 * selected one adds a border. Emphasis picks the border's colour and the fill of a selected row,
 * so without selection it changes nothing.
 */
#include <VelloranForPhotos/kit/ContentTableRowView.h>

#include <VelloranForPhotos/kit/ContentValueTableCellView.h>

#include <appkit/Button.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using foundation::make;
using graphics::DisplayItem;
using graphics::Rect;
using velloran::ContentTableRowView;

TEST(ContentTableRowView, fillAndBorderFollowHeaderSelectionAndEmphasis) {
    auto blended = graphics::Color::unemphasizedSelectedTextBackgroundColor()
                       .blended(0.5, graphics::Color::controlBackgroundColor())
                       .value();
    // An absent fill means that the row must draw nothing at all. An absent border means no
    // stroke, with the fill still checked.
    struct Case {
        const char* name;
        bool header;
        bool selected;
        bool emphasized;
        std::optional<graphics::Color> fill;
        std::optional<std::string> border;
    } cases[] = {
        {"header", true, false, false, std::nullopt, std::nullopt},
        {"selected header", true, true, true, std::nullopt, std::nullopt},
        {"not selected", false, false, false, graphics::Color::controlBackgroundColor(), std::nullopt},
        {"not selected in a focused table", false, false, true, graphics::Color::controlBackgroundColor(),
         std::nullopt},
        {"selected, not emphasized", false, true, false, blended, "secondaryLabelColor"},
        {"selected, emphasized", false, true, true, graphics::Color::controlBackgroundColor(),
         "controlAccentColor"},
    };
    for (const auto& c : cases) {
        // Each case gets a new row, so no flag carries over from the case before.
        auto row = make<ContentTableRowView>(Rect(0, 0, 400, 60));
        row->setHeader(c.header);
        row->setSelected(c.selected);
        row->setEmphasized(c.emphasized);
        graphics::RecordingContext context;
        row->displayHierarchy(context);
        auto fills = context.items(DisplayItem::Kind::fill);
        auto strokes = context.items(DisplayItem::Kind::stroke);
        if (!c.fill) {
            EXPECT_TRUE(context.drawingItems().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_EQ(fills[0].color, *c.fill) << c.name;
        EXPECT_EQ(fills[0].shapeKind(), graphics::Path::ShapeKind::roundedRect) << c.name;
        EXPECT_EQ(fills[0].cornerRadius(), 8);
        // The fill is inset by 4 points on each side: 400 - 8 = 392 wide and 60 - 8 = 52 high.
        EXPECT_EQ(fills[0].rect, Rect(4, 4, 392, 52)) << c.name;
        ASSERT_TRUE(fills[0].shadow) << c.name;
        EXPECT_EQ(fills[0].shadow->offset, graphics::Size(0, -1));
        EXPECT_EQ(fills[0].shadow->blurRadius, 2);
        EXPECT_EQ(*fills[0].shadow->color, graphics::Color::calibratedWhite(0.5, 0.3));
        if (!c.border) {
            EXPECT_TRUE(strokes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        EXPECT_EQ(strokes[0].color.name, *c.border) << c.name;
        EXPECT_EQ(strokes[0].lineWidth, 2) << c.name;
        // The border's path lies half a point inside the edge of the fill, which leaves 391 by 51.
        // At a width of 2 the line reaches one point to either side of that path, so on the left
        // it covers 3.5 to 5.5.
        EXPECT_EQ(strokes[0].rect, Rect(4.5, 4.5, 391, 51)) << c.name;
        EXPECT_FALSE(strokes[0].shadow) << "the shadow is for the fill only";
    }
}

TEST(ContentTableRowView, showsOnlyItsCells) {
    auto row = make<ContentTableRowView>();
    EXPECT_EQ(row->identifier(), "ContentItemTableRowView");
    EXPECT_FALSE(row->isHeader());
    EXPECT_TRUE(row->isSelectable());
    EXPECT_EQ(row->interiorBackgroundStyle(), appkit::BackgroundStyle::raised);
    auto disclosure = make<appkit::Button>();
    auto cell = make<velloran::ContentValueTableCellView>();
    // The test hides neither view itself: being added to the row is what hides the button, while
    // the cell stays visible.
    row->addSubview(disclosure);
    row->addSubview(cell);
    EXPECT_TRUE(disclosure->isHidden());
    EXPECT_FALSE(cell->isHidden());
}
