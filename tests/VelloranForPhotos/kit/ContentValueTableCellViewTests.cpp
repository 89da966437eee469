/*
 * Tests the cell that shows one row as a label column, with an optional notes button, beside a
 * value column. A row's height comes from the static cellHeight, which needs no cell, so several
 * tests compare it with the layout a real cell produces at the same width. Others follow the
 * object value through reloads and reuse, the popover opened by showNotes:, and the text read by
 * assistive technology. A value that isn't a ContentValue is treated as no value.
 */
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>

#include <VelloranForPhotos/kit/ContentLabelView.h>
#include <VelloranForPhotos/kit/ContentValueView.h>
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Popover.h>
#include <appkit/Registration.h>
#include <appkit/StackView.h>
#include <appkit/TableView.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>

#include <graphics/Font.h>
#include <graphics/RecordingContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using foundation::make;
using foundation::Ref;
using graphics::Rect;
using velloran::ContentValue;
using velloran::ContentValueTableCellView;

namespace {

// One line of the regular system font, as the pinned font lays it out.
double regularLine() {
    // Expected heights that depend on a number of lines are built from this instead of from a
    // fixed number.
    return graphics::Font::systemFont(graphics::ControlSize::regular).lineHeight();
}

// The default item is a short text, so that the title decides the height in the cases that leave
// the item out.
ContentValue row(std::string title, ContentValue::Item item = ContentValue::text("1/250")) {
    ContentValue value(std::move(title));
    value.item = std::move(item);
    return value;
}

// manyWords(3) gives "value0 value1 value2", with spaces only between words, so the text can wrap
// there.
std::string manyWords(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::string("value") + std::to_string(i);
    return text;
}

// Cells come from a table's interface file, as the system's tables obtain them.
Ref<ContentValueTableCellView> cellFromInterfaceFile() {
    // Both registrations come before the load, as the interface text names its classes by strings
    // that the loader has to resolve.
    appkit::registerClasses();
    velloran::registerKitClasses();
    auto contents = appkit::InterfaceLoader::loadString(R"({
        "format": 1,
        "objects": [
          { "class": "TableView", "id": "table",
            "tableColumns": [ { "class": "TableColumn", "identifier": "ContentValueTableColumn" } ],
            "prototypes": [ { "class": "ContentValueTableCellView", "identifier": "ContentValueTableCellView" } ] }
        ] })",
                                                        "ContentTable", nullptr);
    auto table = contents.object<appkit::TableView>("table");
    // The cast gives null if the view is of another class, which is why callers assert the cell
    // before they use it.
    return foundation::dynamicCast<ContentValueTableCellView>(
        table->makeView("ContentValueTableCellView", nullptr));
}

// The frame takes the height measured for the same value and width, and layout runs last. In
// another order the parts would be laid out for an earlier value or frame.
void layOut(ContentValueTableCellView& cell, double width, const ContentValue& value) {
    cell.setObjectValue(value);
    cell.setFrame(Rect(0, 0, width, ContentValueTableCellView::cellHeight(width, value)));
    cell.layoutSubtreeIfNeeded();
}

// Counts the calls to reloadComponents and passes each on to the base class, so the cell still
// behaves as usual.
class CountingCell : public ContentValueTableCellView {
    VL_OBJECT(CountingCell, ContentValueTableCellView)
public:
    void reloadComponents() override {
        ++reloads;
        ContentValueTableCellView::reloadComponents();
    }
    int reloads{0};

protected:
    explicit CountingCell(const Rect& frame) : ContentValueTableCellView(frame) {}
};

} // namespace

TEST(ContentValueTableCellView, rowHeightsFollowTheRealFont) {
    double line = regularLine();
    ContentValue withSubtitle = row("Exposure Time");
    withSubtitle.subtitle = "EXIF";
    // Fits the 220-point label column, but not the narrower one beside the notes button.
    ContentValue withNotes = row("Exposure Compensation Value");
    withNotes.notes = "Shown in a popover";
    // Of each height, 32 points are the margins above and below. Words that wrap add one further
    // line plus 2 points of spacing, and an empty word list gives the same 49 as a single line.
    // The 8000 line breaks would stand taller than 100000 points, where the content is capped, and
    // the margins make that 100032.
    struct Case {
        const char* name;
        ContentValue value;
        double width;
        double expected;
    } cases[] = {
        {"single line", row("Exposure Time"), 600, 49},
        {"subtitle", withSubtitle, 600, 62},
        {"title without notes", row("Exposure Compensation Value"), 600, 49},
        {"notes button narrows the label", withNotes, 600, 63},
        {"wrapping title", row("Exposure Compensation Value Set By The Camera Before The Shot"), 600, 78},
        {"one line of words", row("Keywords", ContentValue::words(std::nullopt, {"sea", "sky"})), 600,
         32 + 8 + line},
        {"words that wrap",
         row("Keywords", ContentValue::words(std::nullopt, {"mountain", "seashore", "harbour"})), 400,
         32 + 8 + line + (line + 2)},
        {"no words", row("Keywords", ContentValue::words(std::nullopt, {})), 600, 49},
        {"longest value is capped", row("Comment", ContentValue::text(std::string(8000, '\n'))), 600, 100032},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ContentValueTableCellView::cellHeight(c.width, c.value), c.expected) << c.name;
}

TEST(ContentValueTableCellView, rowHeightsGrowWithTheirContentAsTheTableNarrows) {
    auto longTitle = row("Exposure Compensation Value Set By The Camera Before The Shot");
    // The label column stops at 220 points, so the title wraps the same way in both tables and the
    // extra width goes to the value.
    EXPECT_EQ(ContentValueTableCellView::cellHeight(400, longTitle),
              ContentValueTableCellView::cellHeight(1200, longTitle));

    auto longValue = row("Comment", ContentValue::text(manyWords(40)));
    double wide = ContentValueTableCellView::cellHeight(1200, longValue);
    double narrow = ContentValueTableCellView::cellHeight(500, longValue);
    EXPECT_GT(wide, 49);
    EXPECT_GT(narrow, wide);
    // Whole lines of text between the margins.
    double lines = (narrow - 32) / regularLine();
    // A whole number means that the height is the margins plus full lines, with no part of a line
    // cut off or added.
    EXPECT_DOUBLE_EQ(lines, std::round(lines));

    // No value, or one of another type, gives the height of a single-line row instead of an error.
    EXPECT_EQ(ContentValueTableCellView::cellHeight(600, std::any()), 49);
    EXPECT_EQ(ContentValueTableCellView::cellHeight(600, std::any(std::string("not a content value"))), 49);
}

TEST(ContentValueTableCellView, laysItsColumnsOutAtTheWidthsItMeasured) {
    // Whatever a row holds, the cell gives each column at least the height its content needs.
    ContentValue withNotes =
        row("Exposure Compensation Value Set By The Camera", ContentValue::text(manyWords(30)));
    // Empty notes still count as notes, so the button stands beside the label and narrows it.
    withNotes.notes = "";
    // Eighty letters without a space are wider than the value column at either width, so the word
    // itself can't fit on one line.
    ContentValue widestWord = row("Keywords", ContentValue::words("Heading", {std::string(80, 'W'), "sea"}));
    ContentValue subtitle = row("Date", ContentValue::action("Shift", "Add 2 hours to every date"));
    subtitle.subtitle = std::string("Original date and time of the shot, as the camera wrote it");
    auto cell = cellFromInterfaceFile();
    ASSERT_TRUE(cell);
    // One cell takes all the values and widths in turn, so a height left over from the round
    // before would show up here.
    for (const auto& value : {withNotes, widestWord, subtitle}) {
        for (double width : {320.0, 600.0}) {
            layOut(*cell, width, value);
            auto label = cell->labelView();
            auto valueView = cell->valueView();
            EXPECT_LE(cell->labelStackView()->frame().maxX(), 8 + 220);
            // The label is measured again at the width it really got, with a height of 1e6 so that
            // nothing limits the result.
            EXPECT_GE(label->frame().height(),
                      label->contentSize(Rect(0, 0, label->frame().width(), 1e6)).height)
                << value.title;
            EXPECT_GE(valueView->frame().height(), valueView->contentSize(valueView->bounds()).height)
                << value.title;
            // The value column starts at 8 + 220 + 8 = 236 and ends 8 points before the right
            // edge, which leaves 76 points at a width of 320 and 356 at 600.
            EXPECT_EQ(valueView->frame().x(), 236);
            EXPECT_EQ(valueView->frame().maxX(), width - 8);
        }
    }
}

// A value of megabytes (one word with no space, or many words) once took minutes and gigabytes to measure.
// A row now measures and draws what it can show, the value's beginning and an ellipsis, so that twice the
// text makes the row no taller; the value itself stays whole for copies and exports.
TEST(ContentValueTableCellView, aHugeValueIsMeasuredAndDrawnByItsBeginning) {
    const std::string ellipsis = "\u2026";
    auto words = [](int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back("w" + std::to_string(i));
        return list;
    };
    // The member twice holds double the amount of the same content, so equal heights show that
    // measuring depends only on a beginning both share.
    struct Case {
        const char* name;
        ContentValue value;
        ContentValue twice;
    };
    ContentValue title = row(std::string(1 << 20, 'T'));
    ContentValue titleTwice = row(std::string(2 << 20, 'T'));
    // 1 << 20 is 1048576 characters with no space to wrap at. The word cases are large in number
    // instead, with 100000 short words.
    const Case cases[] = {
        {"a text without spaces", row("Comment", ContentValue::text(std::string(1 << 20, 'x'))),
         row("Comment", ContentValue::text(std::string(2 << 20, 'x')))},
        {"a text of words", row("Comment", ContentValue::text(manyWords(100000))),
         row("Comment", ContentValue::text(manyWords(200000)))},
        {"an action", row("Edit", ContentValue::action(std::string(1 << 20, 'h'), std::string(1 << 20, 'a'))),
         row("Edit", ContentValue::action(std::string(2 << 20, 'h'), std::string(2 << 20, 'a')))},
        {"a list of words", row("Keywords", ContentValue::words(std::nullopt, words(100000))),
         row("Keywords", ContentValue::words(std::nullopt, words(200000)))},
        {"a title", title, titleTwice},
    };
    auto cell = cellFromInterfaceFile();
    ASSERT_TRUE(cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double height = ContentValueTableCellView::cellHeight(600, c.value);
        EXPECT_EQ(ContentValueTableCellView::cellHeight(600, c.twice), height);
        // Two equal heights could still both be huge, so the height itself is bounded too.
        EXPECT_LT(height, 5000);

        layOut(*cell, 600, c.value);
        graphics::RecordingContext context;
        cell->displayHierarchy(context);
        // The bytes of all drawn texts are summed, so a long value split into many pieces would
        // still be noticed. One text with the ellipsis is enough, since short texts beside it are
        // drawn whole.
        std::size_t drawnBytes = 0;
        bool endsWithEllipsis = false;
        for (const auto& text : context.texts()) {
            drawnBytes += text.size();
            endsWithEllipsis = endsWithEllipsis || text.ends_with(ellipsis);
        }
        EXPECT_LT(drawnBytes, 20000u);
        EXPECT_TRUE(endsWithEllipsis);
        EXPECT_EQ(cell->contentValue()->searchDescription(), c.value.searchDescription())
            << "the row's value stays whole";
    }
}

TEST(ContentValueTableCellView, followsItsObjectValue) {
    auto cell = make<CountingCell>(Rect(0, 0, 600, 49));
    cell->awakeFromNib();
    EXPECT_EQ(cell->identifier(), "ContentValueTableCellView");
    EXPECT_EQ(cell->notesButton()->action(), foundation::Selector("showNotes:"));

    ContentValue value = row("Make");
    value.notes = "";
    cell->setObjectValue(value);
    // Setting an equal value again still reloads, so the cell doesn't skip the work when nothing
    // has changed.
    cell->setObjectValue(value);
    EXPECT_EQ(cell->reloads, 2);
    EXPECT_FALSE(cell->notesButton()->isHidden()) << "empty notes still show the button";
    ASSERT_TRUE(cell->labelView()->contentValue());
    EXPECT_EQ(cell->valueView()->contentValue()->title, "Make");

    // The third reload: the parts are emptied instead of going on showing Make.
    cell->setObjectValue(std::string("not a content value"));
    EXPECT_FALSE(cell->contentValue());
    EXPECT_FALSE(cell->labelView()->contentValue());
    EXPECT_TRUE(cell->notesButton()->isHidden());

    cell->setObjectValue(value);
    cell->prepareForReuse();
    // Two reloads for the pair, one for the wrong type, one for the value set again and one from
    // prepareForReuse make five.
    EXPECT_EQ(cell->reloads, 5);
    EXPECT_FALSE(cell->objectValue().has_value());
    EXPECT_FALSE(cell->valueView()->contentValue());
    EXPECT_TRUE(cell->notesButton()->isHidden());
    EXPECT_FALSE(cell->isMouseHover());
}

TEST(ContentValueTableCellView, showsNotesInAPopoverUnderTheButton) {
    appkit::registerClasses();
    auto window = make<appkit::Window>(Rect(0, 0, 700, 200), appkit::windowStyle::titled);
    auto cell = make<ContentValueTableCellView>(Rect(0, 0, 600, 60));
    cell->awakeFromNib();
    window->contentView()->addSubview(cell);
    struct Case {
        const char* name;
        std::string notes;
        bool capped;
    } cases[] = {
        {"a few lines", "First line\nSecond line\nThird line", false},
        {"very long notes", std::string(200, '\n'), true},
    };
    for (const auto& c : cases) {
        ContentValue value = row("Make");
        value.notes = c.notes;
        cell->setObjectValue(value);
        // Sent by selector, the same way the button's action names it, so a renamed handler would
        // fail here.
        cell->perform("showNotes:", cell->notesButton());
        auto shown = appkit::Popover::shownPopovers();
        // Exactly one is expected, so each round has to close its popover at the end or the next
        // would find two.
        ASSERT_EQ(shown.size(), 1u) << c.name;
        auto popover = shown.front();
        EXPECT_EQ(popover->behavior(), appkit::PopoverBehavior::transient);
        EXPECT_EQ(popover->positioningView(), cell->notesButton());
        auto container = popover->contentViewController()->view();
        EXPECT_EQ(container->frame().width(), 400);
        // -1 stays if the container has no height constraint of its own, and then neither expected
        // height matches.
        double height = -1;
        for (const auto& constraint : container->constraints()) {
            if (constraint->firstItem() == container &&
                constraint->firstAttribute() == appkit::LayoutAttribute::height)
                height = constraint->constant();
        }
        if (c.capped) {
            EXPECT_EQ(height, 600) << c.name;
        } else {
            // Three lines of text plus 42 points around them. The 200 line breaks of the other
            // case would go far past 600, where the height stops.
            EXPECT_DOUBLE_EQ(height, 3 * regularLine() + 42) << c.name;
        }
        popover->close();
    }

    // No notes: nothing opens.
    cell->setObjectValue(row("Make"));
    // Calling the handler directly bypasses the button, so this shows that the handler itself
    // looks for notes before it opens anything.
    cell->perform("showNotes:", nullptr);
    EXPECT_TRUE(appkit::Popover::shownPopovers().empty());
}

TEST(ContentValueTableCellView, readsToAnAssistiveTechnologyAsItsTitleItsValueAndThenItsSubtitle) {
    // A screen reader reads a row as a person does: the tag's label, what it holds, then the line below
    // the label; empty parts are left out.
    auto cell = cellFromInterfaceFile();
    ASSERT_TRUE(cell);
    struct Case {
        const char* what;
        ContentValue value;
        const char* reads;
    };
    auto withSubtitle = row("Make", ContentValue::text("Velloran"));
    withSubtitle.subtitle = "IFD0";
    // Parts are joined with a comma and a space. An empty part takes its separator with it: an
    // empty text leaves just Artist, and words without a heading go straight from the title to
    // sea.
    const Case cases[] = {
        {"a text", row("Make", ContentValue::text("Velloran")), "Make, Velloran"},
        {"a text and a subtitle", withSubtitle, "Make, Velloran, IFD0"},
        {"an empty text", row("Artist", ContentValue::text("")), "Artist"},
        {"an action", row("Location", ContentValue::action("Lyon", "Show on the map")),
         "Location, Lyon, Show on the map"},
        {"words without a heading", row("Keywords", ContentValue::words(std::nullopt, {"sea", "sky"})),
         "Keywords, sea, sky"},
    };
    for (const auto& entry : cases) {
        cell->setObjectValue(entry.value);
        EXPECT_EQ(cell->accessibilityLabel(), entry.reads) << entry.what;
    }
    // The cell still holds the Keywords row at this point, so an empty label shows that the old
    // one was dropped.
    cell->setObjectValue(std::string("not a content value"));
    EXPECT_EQ(cell->accessibilityLabel(), "") << "a cell without a content value names nothing";
}
