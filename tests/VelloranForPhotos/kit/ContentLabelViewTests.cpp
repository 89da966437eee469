/*
 * Pins the colours, fonts, positions, size and tooltip of a view that shows a title with an
 * optional subtitle. A ContentValue goes in through setContentValue or modifyContentValue, and the
 * result is read from the text items a recording context collects, from the intrinsic size or from
 * the tooltip. Expected heights are built from the font's own line height and not from fixed
 * numbers.
 */
#include <VelloranForPhotos/kit/ContentLabelView.h>

#include <graphics/Font.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <cmath>

using foundation::make;
using graphics::DisplayItem;
using graphics::Rect;
using velloran::ContentLabelView;
using velloran::ContentValue;

namespace {

// Records drawing commands instead of pixels and returns the text items in drawing order: the
// title first, then the subtitle if there is one.
std::vector<DisplayItem> drawnTexts(ContentLabelView& view) {
    graphics::RecordingContext context;
    view.draw(context, view.bounds());
    return context.items(DisplayItem::Kind::text);
}

} // namespace

TEST(ContentLabelView, editedRowsTakeTheAccentColourAndAMediumTitle) {
    // The edited bit alone decides the look: secondary and italic leave the label as if unedited,
    // and the extra bit 8 changes nothing.
    struct Case {
        const char* name;
        ContentValue::Mode mode;
        const char* titleColour;
        graphics::FontWeight titleWeight;
        const char* subtitleColour;
    } cases[] = {
        {"unedited", {}, "labelColor", graphics::FontWeight::regular, "secondaryLabelColor"},
        {"edited", ContentValue::Mode::edited, "controlAccentColor", graphics::FontWeight::medium,
         "controlAccentColor"},
        {"value flags only", ContentValue::Mode{ContentValue::Mode::secondary, ContentValue::Mode::italic},
         "labelColor", graphics::FontWeight::regular, "secondaryLabelColor"},
        {"edited with unknown bits", ContentValue::Mode(1 | 8), "controlAccentColor",
         graphics::FontWeight::medium, "controlAccentColor"},
    };
    auto view = make<ContentLabelView>(Rect(0, 0, 220, 60));
    // One view serves all the cases, so a colour or weight left over from the edited case would
    // fail the case after it.
    for (const auto& c : cases) {
        ContentValue value("Make");
        value.subtitle = "EXIF";
        value.mode = c.mode;
        view->setContentValue(value);
        auto texts = drawnTexts(*view);
        ASSERT_EQ(texts.size(), 2u) << c.name;
        EXPECT_EQ(texts[0].text(), "Make");
        EXPECT_EQ(texts[0].textColor()->name, c.titleColour) << c.name;
        EXPECT_EQ(texts[0].font()->weight, c.titleWeight) << c.name;
        EXPECT_EQ(texts[0].font()->pointSize, 13);
        EXPECT_FALSE(texts[0].font()->italic);
        EXPECT_EQ(texts[1].textColor()->name, c.subtitleColour) << c.name;
        EXPECT_EQ(texts[1].font()->pointSize, 11);
        EXPECT_EQ(texts[1].font()->weight, graphics::FontWeight::regular);
        // Title at the top edge, the subtitle 2 points below it.
        EXPECT_DOUBLE_EQ(texts[0].rect.maxY(), 60) << c.name;
        // y grows upwards here, so the lower text has the smaller maxY.
        EXPECT_DOUBLE_EQ(texts[1].rect.maxY(), texts[0].rect.minY() - 2) << c.name;
    }
}

TEST(ContentLabelView, measuresTitleAndSubtitleRoundedUp) {
    auto view = make<ContentLabelView>();
    // With no value the view still reports a size but draws nothing.
    EXPECT_EQ(view->intrinsicContentSize(), graphics::Size(208, 1000000));
    EXPECT_TRUE(drawnTexts(*view).empty());

    ContentValue value("Make");
    view->setContentValue(value);
    graphics::Size title = view->intrinsicContentSize();
    EXPECT_EQ(title.height, std::ceil(graphics::Font::systemFont(13).lineHeight()));
    EXPECT_EQ(title, title.ceiled());

    value.subtitle = "";
    view->setContentValue(value);
    EXPECT_EQ(view->intrinsicContentSize().height, title.height + 2) << "an empty subtitle keeps its gap";

    value.subtitle = "A subtitle wider than the title";
    view->setContentValue(value);
    graphics::Size both = view->intrinsicContentSize();
    EXPECT_GT(both.width, title.width);
    // The sum is rounded up once. Lines of 15.3 and 13.3 would give 31 this way, but 32 if each
    // were rounded first.
    EXPECT_EQ(both.height, std::ceil(graphics::Font::systemFont(13).lineHeight() + 2 +
                                     graphics::Font::systemFont(11).lineHeight()));
}

TEST(ContentLabelView, showsTheAlternateTitleAsTooltip) {
    auto view = make<ContentLabelView>();
    ContentValue value("Make");
    view->setContentValue(value);
    EXPECT_EQ(view->toolTip(), "");
    // The callback gets the stored optional and dereferences it, so a value must have been set
    // before. The tooltip follows the change without another setContentValue.
    view->modifyContentValue([](auto& stored) { stored->alternateTitle = "EXIF:Make"; });
    EXPECT_EQ(view->toolTip(), "EXIF:Make");
    view->setContentValue(std::nullopt);
    EXPECT_EQ(view->toolTip(), "");
}
