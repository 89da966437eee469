/*
 * Checks ContentValueView by what it draws and what it measures. The helpers build a value, record
 * one drawing pass of the view and pick out the fills, strokes or texts, so that the tests can
 * compare text, colours, rectangles and drawing order without looking at pixels. Expected heights
 * are put together from the font's line height and fixed paddings. Drawing depends on the view's
 * bounds, so a frame has to be set before anything is recorded, while measuring takes its own
 * rectangle and works without one.
 */
#include <VelloranForPhotos/kit/ContentValueView.h>

#include <graphics/Font.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <string>

using foundation::make;
using graphics::DisplayItem;
using graphics::Rect;
using velloran::ContentValue;
using velloran::ContentValueView;

namespace {

ContentValue valueWith(ContentValue::Item item, ContentValue::Mode mode = {}) {
    ContentValue value("Title");
    value.item = std::move(item);
    value.mode = mode;
    return value;
}

// Passes the view's whole bounds as the area to draw. Each call uses a fresh context, so the items
// of one pass never mix with those of an earlier one.
std::vector<DisplayItem> drawn(ContentValueView& view) {
    graphics::RecordingContext context;
    view.draw(context, view.bounds());
    return context.drawingItems();
}

// Keeps the items in drawing order, and the tests rely on that when they index the result or take
// its last entry.
std::vector<DisplayItem> ofKind(const std::vector<DisplayItem>& items, DisplayItem::Kind kind) {
    std::vector<DisplayItem> result;
    for (const auto& item : items) {
        if (item.kind == kind) result.push_back(item);
    }
    return result;
}

// One line of words is this high. Asking the font for it keeps the expected sums right when the
// font's metrics differ from one system to another.
double wordHeight() {
    return graphics::Font::systemFont(graphics::ControlSize::regular).lineHeight();
}

} // namespace

// Secondary picks the colour, while italic both slants the text and wraps it in dashes. The two
// work independently, so a value with both flags shows "- X -" in the secondary colour.
TEST(ContentValueView, textModesChangeColourSlantAndFrame) {
    using Mode = ContentValue::Mode;
    struct Case {
        const char* name;
        Mode mode;
        const char* text;
        const char* colour;
        bool italic;
    } cases[] = {
        {"plain", Mode(), "X", "labelColor", false},
        {"secondary", Mode::secondary, "X", "secondaryLabelColor", false},
        {"italic placeholder", Mode::italic, "- X -", "labelColor", true},
        {"no value placeholder", Mode{Mode::secondary, Mode::italic}, "- X -", "secondaryLabelColor", true},
        {"unknown bit", Mode(8), "X", "labelColor", false},
        {"edited does not touch the value", Mode::edited, "X", "labelColor", false},
    };
    auto view = make<ContentValueView>(Rect(0, 0, 300, 40));
    for (const auto& c : cases) {
        // The same view serves every case, so styling left over from an earlier case would show up
        // here: the unknown bit comes right after the italic secondary case and must be plain
        // again.
        view->setContentValue(valueWith(ContentValue::text("X"), c.mode));
        auto texts = ofKind(drawn(*view), DisplayItem::Kind::text);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0].text(), c.text) << c.name;
        EXPECT_EQ(texts[0].textColor()->name, c.colour) << c.name;
        EXPECT_EQ(texts[0].font()->italic, c.italic) << c.name;
        EXPECT_EQ(texts[0].paragraphStyle()->alignment, graphics::TextAlignment::right) << c.name;
        EXPECT_EQ(texts[0].rect, view->bounds()) << c.name;
    }
}

// The flags style a text item only. An action and a word list are each drawn twice, without and
// with the flags, and both passes have to agree item by item.
TEST(ContentValueView, flagsLeaveActionsAndWordsAlone) {
    auto view = make<ContentValueView>(Rect(0, 0, 300, 60));
    for (auto item :
         {ContentValue::action("Shift", "Add 2 hours"), ContentValue::words("Keywords", {"sea", "sky"})}) {
        view->setContentValue(valueWith(item));
        auto plain = drawn(*view);
        view->setContentValue(
            valueWith(item, ContentValue::Mode{ContentValue::Mode::secondary, ContentValue::Mode::italic}));
        auto flagged = drawn(*view);
        // The loop uses one index for both lists, so a difference in length has to end the test
        // here.
        ASSERT_EQ(plain.size(), flagged.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(plain[i].text(), flagged[i].text());
            EXPECT_EQ(plain[i].color, flagged[i].color);
        }
    }
}

// The heading band and the body are each filled only when their text is not empty, and a missing
// heading counts the same as an empty one. The band comes before the body in drawing order.
TEST(ContentValueView, actionBoxDrawsOnlyTheBandAndBodyItHas) {
    struct Case {
        const char* name;
        ContentValue::Item item;
        std::vector<std::string> fills; // colour names, in order
        std::vector<std::string> texts;
    } cases[] = {
        {"heading and text",
         ContentValue::action("Shift", "Add 2 hours"),
         {"windowBackgroundColor", "controlBackgroundColor"},
         {"Shift", "Add 2 hours"}},
        {"empty heading",
         ContentValue::action("", "Add 2 hours"),
         {"controlBackgroundColor"},
         {"Add 2 hours"}},
        {"no heading",
         ContentValue::action(std::nullopt, "Add 2 hours"),
         {"controlBackgroundColor"},
         {"Add 2 hours"}},
        {"empty text", ContentValue::action("Shift", ""), {"windowBackgroundColor"}, {"Shift"}},
        {"neither", ContentValue::action(std::nullopt, ""), {}, {}},
    };
    auto view = make<ContentValueView>(Rect(0, 0, 300, 60));
    for (const auto& c : cases) {
        view->setContentValue(valueWith(c.item));
        auto items = drawn(*view);
        std::vector<std::string> fills, texts;
        for (const auto& item : ofKind(items, DisplayItem::Kind::fill))
            fills.push_back(item.color.name);
        for (const auto& item : ofKind(items, DisplayItem::Kind::text))
            texts.push_back(item.text());
        EXPECT_EQ(fills, c.fills) << c.name;
        EXPECT_EQ(texts, c.texts) << c.name;
        // The border always; the separator under a band only.
        auto strokes = ofKind(items, DisplayItem::Kind::stroke);
        // This has to stop the test, because calling back() on an empty vector is undefined. Even
        // the case with neither heading nor text must get past it, since its border is still
        // drawn.
        ASSERT_FALSE(strokes.empty()) << c.name;
        EXPECT_EQ(strokes.back().shapeKind(), graphics::Path::ShapeKind::roundedRect) << c.name;
        // The 300 by 60 box is inset by half a point on each side, which leaves 299 by 59. The
        // border is also the last stroke, after the separator.
        EXPECT_EQ(strokes.back().rect, Rect(0.5, 0.5, 299, 59)) << c.name;
        // The size is tested first because the last case has no fills, and reading c.fills[0]
        // there would run past the end. A band gives two strokes, the separator and the border.
        EXPECT_EQ(strokes.size(), c.fills.size() && c.fills[0] == "windowBackgroundColor" ? 2u : 1u)
            << c.name;
    }
}

// The flow of words has 4 points of padding above and below, and its lines are 2 points apart. One
// line takes h + 8 and two take 4 + h + 2 + h + 4, which is 2 * h + 10. A heading adds its own
// height and 8 more.
TEST(ContentValueView, measuresWordsLineByLine) {
    double h = wordHeight();
    auto view = make<ContentValueView>();
    // The heading's height is measured, not assumed. With no words the total is heading + 8 for
    // the band and 8 for the empty flow, so taking away 16 leaves the heading alone.
    auto heading = [&] {
        view->setContentValue(valueWith(ContentValue::words("Keywords", {})));
        return view->wordsSize(Rect(0, 0, 300, 1e6)).height - 16;
    }();
    EXPECT_GT(heading, 0);
    struct Case {
        const char* name;
        ContentValue::Item item;
        double width;
        double expected;
    } cases[] = {
        {"empty list", ContentValue::words(std::nullopt, {}), 300, 8},
        {"empty list with heading", ContentValue::words("Keywords", {}), 300, heading + 16},
        {"one word", ContentValue::words(std::nullopt, {"sea"}), 300, h + 8},
        {"two words on one line", ContentValue::words(std::nullopt, {"sea", "sky"}), 300, h + 8},
        {"a second line", ContentValue::words(std::nullopt, {"mountain", "seashore", "harbour"}), 156,
         2 * h + 10},
        {"heading over one line", ContentValue::words("Keywords", {"sea"}), 300, heading + 8 + h + 8},
        {"word wider than the flow", ContentValue::words(std::nullopt, {std::string(60, 'W'), "sea"}), 156,
         2 * h + 10},
    };
    for (const auto& c : cases) {
        view->setContentValue(valueWith(c.item));
        // The height is a sum of fractions and may carry rounding, so it is compared with a
        // tolerance. The width is handed back exactly as given. The rectangle is a million points
        // high so that its height cannot limit the result.
        EXPECT_DOUBLE_EQ(view->contentSize(Rect(0, 0, c.width, 1e6)).height, c.expected) << c.name;
        EXPECT_EQ(view->contentSize(Rect(0, 0, c.width, 1e6)).width, c.width) << c.name;
    }
    view->setContentValue(valueWith(ContentValue::text("x")));
    // For an item that is not a word list, wordsSize gives the same as an empty list without a
    // heading: the given width and 8 points of padding.
    EXPECT_EQ(view->wordsSize(Rect(0, 0, 300, 1e6)), graphics::Size(300, 8));
    view->setContentValue(std::nullopt);
    // With no value at all the size is zero in both directions, so the width that was offered is
    // not returned either.
    EXPECT_EQ(view->contentSize(Rect(0, 0, 300, 1e6)), graphics::Size());
}

TEST(ContentValueView, drawsEveryWordInsideTheHeightItMeasured) {
    // A word wider than the whole flow opens the first line rather than leaving it empty, and is cut
    // short; the next word starts a new line. Nothing falls outside the measured box.
    auto view = make<ContentValueView>();
    view->setContentValue(valueWith(ContentValue::words("Keywords", {std::string(60, 'W'), "sea", "sky"})));
    double height = view->contentSize(Rect(0, 0, 156, 1e6)).height;
    // The frame gets exactly the measured height, so any disagreement between measuring and
    // drawing pushes a chip out of the box.
    view->setFrame(Rect(0, 0, 156, height));
    auto items = drawn(*view);
    auto chips = ofKind(items, DisplayItem::Kind::fill);
    auto texts = ofKind(items, DisplayItem::Kind::text);
    ASSERT_EQ(texts.size(), 4u); // heading and three words
    ASSERT_EQ(chips.size(), 4u); // band and three chips
    EXPECT_EQ(chips[0].color.name, "windowBackgroundColor");
    // The y axis points up here, so the band's lower edge is its minY, and each further line of
    // words has a smaller y.
    double bandBottom = chips[0].rect.minY();
    const auto& firstChip = chips[1];
    EXPECT_EQ(firstChip.color.name, "selectedControlColor");
    EXPECT_DOUBLE_EQ(firstChip.rect.maxY(), bandBottom - 4) << "the first line opens at the top of the flow";
    EXPECT_EQ(firstChip.rect.x(), 4);
    EXPECT_LE(firstChip.rect.maxX(), 156 - 4 + 4) << "cut to the line's width";
    // The step from one line to the next is the line height plus the gap of 2 points.
    EXPECT_DOUBLE_EQ(chips[2].rect.maxY(), firstChip.rect.maxY() - wordHeight() - 2);
    EXPECT_EQ(chips[2].rect.maxY(), chips[3].rect.maxY()) << "sea and sky share the second line";
    EXPECT_GT(chips[3].rect.x(), chips[2].rect.maxX());
    // Counting starts at 1 to skip the band. The tiny tolerance absorbs rounding in the summed
    // heights; the 4 is the padding at the bottom.
    for (std::size_t i = 1; i < chips.size(); ++i)
        EXPECT_GE(chips[i].rect.minY(), 4 - 1e-9) << "chip " << i << " inside the box";
    // Index 0 is the heading among the texts and the band among the fills, so equal indexes belong
    // to the same word.
    EXPECT_EQ(texts[1].rect.x(), firstChip.rect.x() + 4) << "text sits 4 points inside its chip";
}
