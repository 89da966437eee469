/*
 * Checks the cells and row views of the comparison table one at a time, without a table view or a
 * window. A value cell is handed a record, and the tests read the text, font, alignment, opacity
 * and colours back from its text field. The static height functions are checked against the same
 * records, because a table asks for a row's height apart from the cell that fills it. The row
 * views are drawn into a recording context, so their fills can be compared as data.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>

#include <VelloranForPhotos/files/comparison/TagComparatorSearchValue.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using foundation::make;
using graphics::Rect;
using velloran::TagComparatorSearchValue;
using velloran::TagComparisonGroupTableCellView;
using velloran::TagComparisonValueTableCellView;

namespace {

// The components are added here, so a test can go straight on to setObjectValue() and the text
// field.
foundation::Ref<TagComparisonValueTableCellView> valueCell() {
    auto cell = make<TagComparisonValueTableCellView>(Rect(0, 0, 300, 30));
    cell->addComponentsToView();
    return cell;
}

TagComparatorSearchValue value(std::string text) {
    TagComparatorSearchValue value;
    value.rawText = std::move(text);
    return value;
}

// The background colour of the highlighted run, and where it lies.
std::optional<foundation::Range> highlighted(const appkit::TextField& field) {
    // Takes the first run that has a background colour, and returns nullopt when no run has one.
    const auto string = field.attributedStringValue();
    for (const auto& run : string.runs())
        if (run.attributes.backgroundColor) return foundation::Range{run.range.location, run.range.length};
    return std::nullopt;
}

} // namespace

TEST(TagComparisonValueTableCellView, weightAlignmentOpacityAndColourFollowTheValue) {
    struct Row {
        const char* name;
        bool isTag, isMultiValued, isShared, isEdited;
        bool bold;
        graphics::TextAlignment alignment;
        double alpha;
        std::optional<std::string> colour;
    };
    using graphics::TextAlignment;
    // Each case pins down one rule. isTag makes the text bold. Right alignment needs a label with
    // isMultiValued off. Half opacity needs isShared and isMultiValued together, which is why the
    // single-file case with isShared stays at 1. isEdited gives the accent colour, and the other
    // cases expect no text colour at all.
    const Row rows[] = {
        {"label of one file", true, false, false, false, true, TextAlignment::right, 1, std::nullopt},
        {"label of several files", true, true, false, false, true, TextAlignment::left, 1, std::nullopt},
        {"label of a row that differs", true, true, true, false, true, TextAlignment::left, 0.5,
         std::nullopt},
        {"value", false, true, false, false, false, TextAlignment::left, 1, std::nullopt},
        {"value of a row that differs", false, true, true, false, false, TextAlignment::left, 0.5,
         std::nullopt},
        {"differing value of one file", false, false, true, false, false, TextAlignment::left, 1,
         std::nullopt},
        {"edited value", false, true, false, true, false, TextAlignment::left, 1, "controlAccentColor"},
    };
    for (const auto& row : rows) {
        // A new cell for each case, so nothing carries over from the case before.
        auto cell = valueCell();
        TagComparatorSearchValue shown = value("Canon");
        shown.isTag = row.isTag;
        shown.isMultiValued = row.isMultiValued;
        shown.isShared = row.isShared;
        shown.isEdited = row.isEdited;
        cell->setObjectValue(shown);
        const auto& field = *cell->textTextField();
        EXPECT_EQ(field.stringValue(), "Canon") << row.name;
        EXPECT_EQ(field.font().isBold(), row.bold) << row.name;
        EXPECT_EQ(field.font().pointSize, 13) << row.name;
        EXPECT_EQ(field.alignment(), row.alignment) << row.name;
        EXPECT_EQ(field.alphaValue(), row.alpha) << row.name;
        // A field without a text colour is compared as nullopt, so "no colour set" is told apart
        // from any named colour.
        EXPECT_EQ(field.textColor() ? field.textColor()->name : std::optional<std::string>(), row.colour)
            << row.name;
        EXPECT_TRUE(field.isSelectable()) << row.name;
        EXPECT_FALSE(field.isEditable()) << row.name;
    }
}

TEST(TagComparisonValueTableCellView, highlightsOnlyTheFirstMatchOfTheSearch) {
    auto cell = valueCell();
    TagComparatorSearchValue shown = value("\U0001F600 NIGHT night");
    shown.search = "night";
    // The record is edited as well, so the highlight is checked on text that also has the edited
    // state.
    shown.isEdited = true;
    cell->setObjectValue(shown);
    // The search ignores case, since "night" finds "NIGHT". The range counts bytes: 4 for the
    // emoji and 1 for the space put the match at 5, with length 5. The second "night" would begin
    // at 11.
    EXPECT_EQ(highlighted(*cell->textTextField()), (foundation::Range{5, 5})); // after the 4-byte emoji
    const auto runs = cell->textTextField()->attributedStringValue().runs();
    for (const auto& run : runs) {
        // Runs without a background are the text around the match.
        if (!run.attributes.backgroundColor) continue;
        EXPECT_EQ(run.attributes.backgroundColor->alpha, 0.3);
        EXPECT_EQ(*run.attributes.foregroundColor, graphics::Color::controlAccentColor());
    }

    shown.search = "day";
    // The same cell is filled again with a search that finds nothing, so the highlight from the
    // first fill must be gone.
    cell->setObjectValue(shown);
    EXPECT_EQ(highlighted(*cell->textTextField()), std::nullopt);

    // Another kind of value, and reuse, empty the cell.
    cell->setObjectValue(std::string("not a record"));
    EXPECT_EQ(cell->textTextField()->stringValue(), "");
    // The cell is filled again first; otherwise the text would already be empty and
    // prepareForReuse() would prove nothing.
    cell->setObjectValue(shown);
    cell->prepareForReuse();
    EXPECT_EQ(cell->textTextField()->stringValue(), "");
}

TEST(TagComparisonValueTableCellView, heightsComeFromTheValueCutTo2000Characters) {
    // No value and a record without text both give 8, while a single short line gives 30, the
    // height that valueCell() uses for its frame.
    EXPECT_EQ(TagComparisonValueTableCellView::height(300, std::any()), 8);
    EXPECT_EQ(TagComparisonValueTableCellView::height(300, TagComparatorSearchValue()), 8);
    EXPECT_EQ(TagComparisonValueTableCellView::height(300, value("Canon")), 30);
    // 204 characters don't fit on one line at width 300, so the height must exceed 30. At width
    // 600 fewer lines are needed and the height must drop again.
    const double tall = TagComparisonValueTableCellView::height(300, value(std::string(200, 'w') + " end"));
    EXPECT_GT(tall, 30);
    EXPECT_LT(TagComparisonValueTableCellView::height(600, value(std::string(200, 'w') + " end")), tall);

    const std::string words = [] {
        std::string text;
        // Adds five bytes at a time and stops at exactly 5000, well past the cut.
        while (text.size() < 5000)
            text += "word ";
        return text;
    }();
    TagComparatorSearchValue cut = value(words);
    // The full record must measure the same as one made from its already cut text. If height()
    // measured the raw text instead, the row would be taller than what the cell shows.
    EXPECT_EQ(TagComparisonValueTableCellView::height(300, cut),
              TagComparisonValueTableCellView::height(300, value(*cut.text())));
    auto cell = valueCell();
    cell->setObjectValue(cut);
    EXPECT_EQ(cell->textTextField()->stringValue(), *cut.text());
    // size() counts bytes, which equal characters for these plain words. The limit leaves a little
    // room above 2000.
    EXPECT_LT(cell->textTextField()->stringValue().size(), 2010u);
}

TEST(TagComparisonGroupTableCellView, showsATagAndTheGroupNameInCapitals) {
    auto cell = make<TagComparisonGroupTableCellView>(Rect(0, 0, 300, 38));
    EXPECT_EQ(cell->identifier(), "TagComparisonGroupTableCellView");
    cell->addComponentsToView();
    cell->setObjectValue(std::string("xmp-dc"));
    // The name is set in small letters, so the capitals can only come from the cell.
    EXPECT_EQ(cell->textTextField()->stringValue(), "XMP-DC");
    EXPECT_TRUE(cell->textTextField()->font().isBold());
    const auto& button = *cell->selectionButton();
    // The checks below dereference the image, so the test stops here if there is none.
    ASSERT_TRUE(button.image());
    EXPECT_EQ(button.image()->symbolName(), "tag");
    EXPECT_EQ(button.image()->symbolPointSize(), 15);
    EXPECT_EQ(button.image()->symbolWeight(), graphics::FontWeight::bold);
    // The order matters as well: the button comes before the text.
    EXPECT_EQ(cell->stackView()->views(appkit::StackViewGravity::leading),
              (std::vector<foundation::Ref<appkit::View>>{cell->selectionButton(), cell->textTextField()}));
    // Neither the narrow width nor the missing value changes the height of a group row.
    EXPECT_EQ(TagComparisonGroupTableCellView::height(10, std::any()), 38);

    // An int isn't a group name, so the cell must drop the text it showed before.
    cell->setObjectValue(42);
    EXPECT_EQ(cell->textTextField()->stringValue(), "");
    EXPECT_EQ(TagComparisonGroupTableCellView::columnIdentifier(), "TagComparisonGroupTableColumn");
    EXPECT_EQ(TagComparisonValueTableCellView::columnIdentifier(), "TagComparisonValueTableColumn");
}

TEST(TagComparisonRowViews, theGroupRowPaintsItsBandAndAHairlineAndTheValueRowIsPlain) {
    auto row = make<velloran::TagComparisonGroupTableRowView>(Rect(0, 0, 400, 38));
    EXPECT_EQ(row->identifier(), "TagComparisonGroupTableRowView");
    graphics::RecordingContext context;
    row->displayHierarchy(context);
    const auto fills = context.items(graphics::DisplayItem::Kind::fill);
    // The checks below index both fills, so a different count has to end the test here.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, Rect(0, 0, 400, 38));
    EXPECT_EQ(fills[0].color, graphics::Color::alternatingContentBackgroundColors().back());
    // The hairline is filled after the band, so it lies on top of it. It is half a point high, at
    // y 0, and spans the whole row.
    EXPECT_EQ(fills[1].rect, Rect(0, 0, 400, 0.5));
    EXPECT_EQ(fills[1].color, graphics::Color::separatorColor());

    auto valueRow = make<velloran::TagComparisonValueTableRowView>(Rect(0, 0, 400, 30));
    EXPECT_EQ(valueRow->identifier(), "TagComparisonValueTableRowView");
    EXPECT_TRUE(valueRow->isSelectable());
}
