/*
 * Checks the date editor, in which a calendar picker, a text picker and a preview all show one
 * edited date. The kinds of the loaded tags decide which parts the pickers offer and how the
 * preview reads, while the written text is the full date, time and offset. A date without an
 * offset is taken as the wall clock of the user's zone, and one with an offset keeps it. A loaded
 * tag value writes nothing until the date changes; a preset row gives its value at once. The
 * current time is fixed, because it is the starting date when no usable value is loaded.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/DateTimeEditionViewController.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <appkit/Event.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/Date.h>

#include <algorithm>
#include <string>
#include <vector>

namespace date_time_edition_view_controller_tests {

using namespace editors_test;
using velloran::DateTimeEditionViewController;

namespace {

// 2024-06-21 19:14:05 UTC: 21:14:05 in Paris, in summer time.
const foundation::Date editionSummerEvening = foundation::Date::fromTimeIntervalSince1970(1718997245);

class DateTimeEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Fixed before the editor opens, so that each date that falls back to now can be compared
        // exactly.
        foundation::Date::setNowForTesting(editionSummerEvening);
        editor =
            open<DateTimeEditionViewController>(velloran::EditorClasses::DateTimeEditionViewController());
        graphical = editor->graphicalDatePicker();
        text = editor->textDatePicker();
    }
    std::string preview() const { return editor->resultTextField()->stringValue(); }

    Ref<DateTimeEditionViewController> editor;
    Ref<velloran::VlDatePicker> graphical;
    Ref<velloran::VlDatePicker> text;
};

} // namespace

TEST_F(DateTimeEditorTest, thePickersAndThePreviewFollowTheKindsOfTheTags) {
    const auto& dateTime = catalogueItem("EXIF:ModifyDate");
    const auto& date = catalogueItem("IPTC:DateCreated");
    const auto& digitsTime = catalogueItem("IPTC:TimeCreated");
    const auto& partialTime = catalogueItem("GPS:GPSTimeStamp");
    // One case: the tags edited together, the parts each picker should offer for them, and the
    // preview.
    struct Row {
        const char* name;
        std::vector<const tagwright::TagItem*> items;
        appkit::DatePickerElements graphical;
        appkit::DatePickerElements text;
        const char* preview;
    };
    // The date parts are 224, the time parts 14, and both together 224 + 14 = 238. A tag with a
    // date leaves the calendar at 224 while the text picker may add the time. With two tags the
    // preview shows the text of each in its own form, one after the other, so the time appears
    // twice in the last row.
    const Row rows[] = {
        {"date and time", {&dateTime}, 224, 238, "2024:06:21 21:14:05"},
        {"date", {&date}, 224, 224, "2024:06:21"},
        {"time without zone", {&partialTime}, 14, 14, "21:14:05"},
        {"time with zone", {&digitsTime}, 14, 14, "21:14:05+02:00"},
        {"date and a time", {&date, &digitsTime}, 224, 238, "2024:06:21 21:14:05 21:14:05+02:00"},
    };
    for (const auto& row : rows) {
        // No value is loaded, so the editor starts from now, 19:14:05 UTC, which the preview shows
        // as 21:14:05.
        auto set = valueSet(row.items, {std::nullopt});
        editor->setTagValueSet(&set);
        EXPECT_EQ(graphical->datePickerElements(), row.graphical) << row.name;
        EXPECT_EQ(text->datePickerElements(), row.text) << row.name;
        EXPECT_EQ(preview(), row.preview) << row.name << ": no value starts from now";
    }
}

TEST_F(DateTimeEditorTest, aStoredDateShowsInTheUsersZoneAndAZonelessOneAsItsWallClock) {
    const auto& dateTime = catalogueItem("EXIF:ModifyDate");
    // A zoneless winter date is that wall clock in Paris; writing it back gives Paris's offset.
    auto winter = oneValue(dateTime, "2024:01:02 10:00:00");
    editor->setTagValueSet(&winter);
    EXPECT_EQ(preview(), "2024:01:02 10:00:00");
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "untouched, nothing is written";
    // The picker reports an action, but with the date it already has, and this must not count as
    // an edit.
    text->userSetDate(text->dateValue());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "the picker's action with the shown date";
    // 60 seconds later the text reads 10:01:00. The offset is +01:00 because the date lies in
    // winter; in June it would be +02:00.
    text->userSetDate(text->dateValue().addingTimeInterval(60));
    EXPECT_EQ(editor->getEditedStringValue(), "2024:01:02 10:01:00+01:00");

    // 12:00 at -05:00 is 17:00 UTC and 19:00 in Paris. The preview has to show 12, not 19.
    auto zoned = oneValue(dateTime, "2024:06:21 12:00:00-05:00");
    editor->setTagValueSet(&zoned);
    EXPECT_EQ(preview(), "2024:06:21 12:00:00") << "the value's own wall clock";
    // Both pickers hold the same moment, whichever offset it is shown in.
    EXPECT_EQ(graphical->dateValue(), text->dateValue());
}

// A value with its own offset shows and keeps its wall clock in that offset, whatever the user's zone
// (Paris here): a minute stepped up moves it by that minute and no more (at the hour's end it comes round
// and the hour stays, as the person sees it), and the preview is what is stored.
TEST_F(DateTimeEditorTest, aZonedValueKeepsItsOwnOffsetThroughAMinuteEdit) {
    // The offsets lie on both sides of the user's zone, and one is not a whole number of hours.
    // The rows at minute 59 show the wrap: 23:59 becomes 23:00, with neither the hour nor the day
    // moving. The blank at the start of a time tag's ending makes sure that the whole hour is
    // compared.
    const struct {
        const char* tag;
        const char* value;
        const char* shown;
        const char* edited; // how the written value ends: a time tag's day is the converter's own
        const char* preview;
    } rows[] = {
        {"IPTC:TimeCreated", "00:30:00+02:00", "00:30:00+02:00", " 00:31:00+02:00", "00:31:00+02:00"},
        {"IPTC:TimeCreated", "23:59:00-08:00", "23:59:00-08:00", " 23:00:00-08:00", "23:00:00-08:00"},
        {"IPTC:TimeCreated", "12:00:00+05:45", "12:00:00+05:45", " 12:01:00+05:45", "12:01:00+05:45"},
        {"XMP-xmp:CreateDate", "2024:06:21 00:30:00+09:00", "2024:06:21 00:30:00",
         "2024:06:21 00:31:00+09:00", "2024:06:21 00:31:00"},
        {"XMP-xmp:CreateDate", "2024:01:02 23:30:00-05:00", "2024:01:02 23:30:00",
         "2024:01:02 23:31:00-05:00", "2024:01:02 23:31:00"},
        {"XMP-xmp:CreateDate", "2024:01:02 23:59:00-05:00", "2024:01:02 23:59:00",
         "2024:01:02 23:00:00-05:00", "2024:01:02 23:00:00"},
    };
    for (const auto& row : rows) {
        // Names the row in each failure below, since all the rows run through the same checks.
        SCOPED_TRACE(std::string(row.tag) + " " + row.value);
        auto set = oneValue(catalogueItem(row.tag), row.value);
        editor->setTagValueSet(&set);
        EXPECT_EQ(preview(), row.shown);
        // The person clicks the minute in the text and presses the up arrow.
        const auto elements = text->elements();
        // The iterator points into the local list of elements, which therefore has to outlive its
        // use below.
        const auto minute = std::find_if(elements.begin(), elements.end(), [](const auto& element) {
            return element.unit == appkit::DatePicker::Unit::minute;
        });
        ASSERT_NE(minute, elements.end());
        // The element's rectangle is in the picker's own coordinates, but the events go to the
        // window, so the point is converted first.
        const auto point = text->convertPointTo(minute->rect.center(), nullptr);
        window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseDown, point));
        window->sendEvent(appkit::Event::mouse(appkit::EventType::leftMouseUp, point));
        ASSERT_TRUE(driver().pressUp(window));
        const auto edited = editor->getEditedStringValue();
        // Stops here if nothing was edited, because the next line dereferences the optional.
        ASSERT_TRUE(edited);
        EXPECT_TRUE(edited->ends_with(row.edited)) << *edited << " for " << row.edited;
        EXPECT_EQ(preview(), row.preview);
    }
}

TEST_F(DateTimeEditorTest, severalValuesOrAValueThatIsNoDateStartFromNow) {
    const auto& dateTime = catalogueItem("EXIF:ModifyDate");
    // The list of sets lives until the loop ends, so the pointer given to the editor stays valid
    // in each round.
    for (const auto& set : {severalValues(dateTime, "2020:01:01 00:00:00", "2021:01:01 00:00:00"),
                            oneValue(dateTime, "soon")}) {
        editor->setTagValueSet(&set);
        EXPECT_EQ(text->dateValue(), editionSummerEvening);
    }
}

TEST_F(DateTimeEditorTest, aSetThatCannotBeEditedDisablesBothPickers) {
    // The last argument makes the set one that cannot be edited. Both pickers have to be off, as
    // either could change the date.
    auto set = oneValue(catalogueItem("EXIF:ModifyDate"), "2024:01:02 10:00:00", false);
    editor->setTagValueSet(&set);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_FALSE(graphical->isEnabled());
}

TEST_F(DateTimeEditorTest, thePickersAreBoundAndEitherChangesTheEditedDate) {
    auto set = valueSet({&catalogueItem("IPTC:DateCreated")}, {"2024:01:02"});
    editor->setTagValueSet(&set);
    auto picked = foundation::Date::fromTimeIntervalSince1970(1704279600); // 2024-01-03 12:00 in Paris
    // Only the calendar is changed here; the text picker, the preview and the written value must
    // follow it.
    graphical->userSetDate(picked);
    EXPECT_EQ(text->dateValue(), picked);
    EXPECT_EQ(preview(), "2024:01:03");
    EXPECT_EQ(editor->getEditedStringValue(), "2024:01:03 12:00:00+01:00")
        << "the full form, even for a date";
}

TEST_F(DateTimeEditorTest, setTodayNeedsATagAndSetsTheCurrentDate) {
    // No tag has been loaded yet, so there is nothing a date could be set for, and the call below
    // must leave the pickers alone.
    EXPECT_FALSE(editor->canSetTodayDate());
    auto before = text->dateValue();
    editor->setTodayDate(nullptr);
    EXPECT_EQ(text->dateValue(), before);

    // The loaded date lies in January, so the jump to now is visible and the written offset
    // changes to the one of summer.
    auto set = oneValue(catalogueItem("EXIF:ModifyDate"), "2024:01:02 10:00:00");
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().clickControl(window, "setTodayDate:"));
    EXPECT_EQ(text->dateValue(), editionSummerEvening);
    EXPECT_EQ(editor->getEditedStringValue(), "2024:06:21 21:14:05+02:00");
}

TEST_F(DateTimeEditorTest, aPresetRowShowsItsDateAndACompactLayoutHidesTheCalendar) {
    auto row = customValueRow(catalogueItem("EXIF:ModifyDate"), "2023:05:01 14:30:00+02:00");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(preview(), "2023:05:01 14:30:00");
    // The preset's value comes back unchanged without any edit, offset included, although the
    // preview leaves the offset out.
    EXPECT_EQ(editor->getEditedStringValue(), "2023:05:01 14:30:00+02:00");
    editor->setShouldShrinkContent(true);
    EXPECT_TRUE(graphical->isHidden());
    // Only the calendar goes. The text picker has to stay, or the date could no longer be changed.
    EXPECT_FALSE(text->isHidden());
}

} // namespace date_time_edition_view_controller_tests
