// The viewer's commands as the user reaches them: its buttons open the three tag sheets, its Actions menu
// queues the copies.
#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include "ViewerTestSupport.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/ScrollView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>

#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/tables/TagValueTableFilter.h>
#include <ledgerine/tasks/EditionTask.h>

#include <quillet/TypedUserDefaults.h>

#include <foundation/NotificationCenter.h>

#include <cmath>

using foundation::Ref;
using ledgerine::TagValueTableFilter;
using Constraint = TagValueTableFilter::StringConstraint;

namespace {

// Every test here begins with the sample photo loaded and the keyboard focus on the select button,
// so tableIsFocused() turns true only once something has moved the focus. The helpers drive the
// sheets through the driver and then compare three places that must agree: the stored settings,
// the table model and the table view.
class ViewerActionsTest : public viewer_test::PhotoEditingViewControllerTest {
protected:
    void SetUp() override {
        PhotoEditingViewControllerTest::SetUp();
        start(sample());
        // Somewhere other than the table, so that a sheet's focus on it shows.
        window->makeFirstResponder(controller->selectButton.get());
    }

    // Clicks the viewer's button; the sheet it opens.
    Ref<appkit::Window> openSheet(const Ref<appkit::Button>& button) {
        // These checks do not stop the test, so the result can be null. Callers assert it before
        // they use the sheet.
        EXPECT_TRUE(driver().click(button));
        settle();
        auto sheet = window->attachedSheet();
        EXPECT_TRUE(sheet);
        return sheet;
    }
    Ref<appkit::TextField> nameField(const Ref<appkit::Window>& sheet) {
        return foundation::dynamicCast<appkit::TextField>(driver().view(sheet->contentView(), "tagName"));
    }
    void end(const Ref<appkit::Window>& sheet, const char* action) {
        // A failed ASSERT leaves this helper, not the test that called it, so the test's own
        // expectations still run afterwards.
        ASSERT_TRUE(driver().clickControl(sheet, action));
        settle();
        EXPECT_FALSE(window->attachedSheet());
    }
    // Opens the select or filter sheet, types the tag name text and applies it (or cancels).
    void filterNames(const Ref<appkit::Button>& button, const std::string& text,
                     const char* action = "validateSheet:") {
        auto sheet = openSheet(button);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(driver().type(nameField(sheet), text));
        end(sheet, action);
    }

    // Works out the expected rows from the model, by running the filter over each entry's value.
    // Section headers have no row value and are skipped, but they still take up a row number,
    // which keeps the result comparable with the view's indexes.
    foundation::IndexSet rowsAccepted(const TagValueTableFilter& filter) {
        foundation::IndexSet rows;
        auto content = controller->valueTable()->content();
        for (std::size_t row = 0; row < content.entries.size(); ++row)
            if (auto* value = content.entries[row].rowValue(); value && filter.filter(*value))
                rows.insert(row);
        return rows;
    }
    bool tableIsFocused() const { return window->firstResponder() == controller->valueTableView.get(); }
    // The middle of what the table shows between its insets.
    double visibleMiddle() const {
        // The visible rect includes the strips the insets cover, so they are taken off first. With
        // minY 100, height 200, top -4 and bottom 6, the middle is 100 - 4 + (200 + 4 - 6) / 2 =
        // 195.
        auto visible = controller->valueTableView->visibleRect();
        auto insets = controller->scrollTableView->contentView()->contentInsets();
        return visible.minY() + insets.top + (visible.height() - insets.top - insets.bottom) / 2;
    }
    double rowMiddle(std::size_t row) const {
        return controller->valueTableView->rectOfRow(static_cast<int>(row)).midY();
    }

    static TagValueTableFilter names(const std::string& text) {
        // Sets the tag name constraint and leaves the rest at its defaults, so comparing a stored
        // filter with this one also shows that the sheet filled in nothing else.
        TagValueTableFilter filter;
        filter.tagNameConstraint = Constraint::contains(text);
        return filter;
    }
    static TagValueTableFilter stored(const quillet::UserDefaultsKeys::JSONKey<TagValueTableFilter>& key) {
        return quillet::standardUserDefaults().get(key);
    }
};

// These point at the key functions, so a test calls selectionKey() or filterKey() each time it
// reads a setting.
const auto selectionKey = &quillet::UserDefaultsKeys::lastTagSelection;
const auto filterKey = &quillet::UserDefaultsKeys::lastTagFilter;

} // namespace

TEST_F(ViewerActionsTest, theSelectSheetSelectsTheMatchingRowsAndCentresTheFirstAMomentLater) {
    filterNames(controller->selectButton.get(), "GPS");
    EXPECT_EQ(stored(selectionKey()), names("GPS"));
    auto expected = rowsAccepted(names("GPS"));
    // With a single match the first and last rows would be the same, and the centring check below
    // could not tell them apart.
    ASSERT_GE(expected.count(), 2u);
    EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), expected);
    EXPECT_EQ(controller->valueTable()->content().selectedRows, expected);

    // The two steps bracket the delay: after 0.29 seconds the focus has not moved, and after 0.31
    // it has.
    advance(0.29);
    EXPECT_FALSE(tableIsFocused());
    advance(0.02);
    EXPECT_TRUE(tableIsFocused());
    // Regression: the last selected row was centred; the user looks for the first.
    const auto first = *expected.first();
    const auto last = *expected.last();
    // The centring check allows 1 point either way, so the two rows' middles must lie more than 2
    // points apart. Otherwise one scroll position could pass for both.
    ASSERT_GT(std::fabs(rowMiddle(last) - rowMiddle(first)), 2.0);
    EXPECT_NEAR(visibleMiddle(), rowMiddle(first), 1.0);

    // The next sheet starts from what was confirmed.
    auto sheet = openSheet(controller->selectButton.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(nameField(sheet)->stringValue(), "GPS");
    end(sheet, "cancelSheet:");
}

TEST_F(ViewerActionsTest, aSelectionThatMatchesNoRowSelectsNothingAndIsStoredAllTheSame) {
    // A row is selected beforehand, so the empty selection later on proves that the old one was
    // replaced and not merely that none was ever made.
    ASSERT_TRUE(driver().clickRow(controller->valueTableView.get(), rowOf("EXIF:Make")));
    // Taken after the click, so that any scrolling the click itself causes is not counted as a
    // change.
    auto origin = controller->scrollTableView->contentView()->bounds().origin;
    filterNames(controller->selectButton.get(), "NoTagIsCalledThis");
    EXPECT_EQ(stored(selectionKey()), names("NoTagIsCalledThis"));
    EXPECT_TRUE(controller->valueTableView->selectedRowIndexes().isEmpty());
    advance(0.3);
    EXPECT_TRUE(tableIsFocused());
    EXPECT_EQ(controller->scrollTableView->contentView()->bounds().origin, origin) << "nothing to centre";
}

TEST_F(ViewerActionsTest, cancellingASheetChangesNeitherTheSettingsNorTheTable) {
    const int make = rowOf("EXIF:Make");
    ASSERT_TRUE(driver().clickRow(controller->valueTableView.get(), make));
    // The click on the row may have focused the table. Putting the focus back on the button gives
    // the check at the end of the loop its meaning.
    window->makeFirstResponder(controller->selectButton.get());
    const auto entries = controller->valueTable()->content().entries.size();
    for (const auto& button : {controller->selectButton.get(), controller->filterButton.get()}) {
        filterNames(button, "GPS", "cancelSheet:");
        // A confirmed selection focuses the table about 0.3 seconds later, so the test waits that
        // long to catch a cancelled sheet that does the same.
        advance(0.3);
        EXPECT_EQ(stored(selectionKey()), TagValueTableFilter{});
        EXPECT_EQ(stored(filterKey()), TagValueTableFilter{});
        EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), foundation::IndexSet(make));
        EXPECT_EQ(controller->valueTable()->content().entries.size(), entries);
        EXPECT_TRUE(controller->valueTable()->request().filter.isEmpty());
        EXPECT_FALSE(tableIsFocused());
    }
}

TEST_F(ViewerActionsTest, theFilterSheetNarrowsTheTableAndFocusesItAtOnce) {
    filterNames(controller->filterButton.get(), "GPS");
    EXPECT_EQ(stored(filterKey()), names("GPS"));
    // The filter must arrive in two places: the settings, which the sheet reads next time, and the
    // table's current request, which decides the rows.
    EXPECT_EQ(controller->valueTable()->request().filter, names("GPS"));
    EXPECT_TRUE(tableIsFocused()) << "without waiting";
    // rowOf() gives -1 for a tag that has no row, so this shows that the filter removed it.
    EXPECT_EQ(rowOf("EXIF:Make"), -1);
    EXPECT_GE(rowOf("GPS:GPSLatitude"), 0);
    EXPECT_EQ(jumpTitles().at(0), "Filter Enabled");
    EXPECT_EQ(controller->valueTableView->numberOfRows(),
              static_cast<int>(controller->valueTable()->content().entries.size()));
}

// The user selects tags with the select sheet and then narrows the table with the filter sheet: what stays
// selected, and what Copy Selected Tags copies, is the chosen tags still shown, never the rows that came
// to stand where they stood.
TEST_F(ViewerActionsTest, aFilterKeepsSelectedTheChosenTagsItStillShowsAndNoOthers) {
    // Reads the selection as tag names, because row numbers shift whenever the filter changes.
    // Each call also checks that the view and the model agree on the selected rows.
    auto selectedNames = [&] {
        auto content = controller->valueTable()->content();
        EXPECT_EQ(controller->valueTableView->selectedRowIndexes(), content.selectedRows);
        std::vector<std::string> names;
        for (const auto& name : content.names(content.selectedRows))
            names.push_back(name.rawValue());
        return names;
    };
    const struct {
        const char* selected;
        const char* filter;
        std::vector<std::string> kept;
        const char* copied; // none: the kept rows hold no value
    } cases[] = {
        // The GPS date is a date: the one row both chose, which the photo holds no value for.
        {"Date", "GPS", {"GPS:GPSDateStamp"}, nullptr},
        {"GPS", "Latitude", {"GPS:GPSLatitudeRef", "GPS:GPSLatitude", "PLIST:GPSLatitude"}, "GPSLatitude"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // Lifts the filter the previous case left, so that the selection is made over the whole
        // table.
        filterNames(controller->filterButton.get(), "");
        filterNames(controller->selectButton.get(), c.selected);
        // More than one tag must be selected at first, or the filter would have nothing to drop
        // from the selection.
        ASSERT_GE(selectedNames().size(), 2u);
        filterNames(controller->filterButton.get(), c.filter);
        EXPECT_EQ(selectedNames(), c.kept);

        // Emptied so that text copied in the previous case cannot satisfy this one.
        ledgerine::TagPasteboard::shared().clear();
        ASSERT_TRUE(driver().choosePopUpItem(controller->actionsPopUpButton.get(), "Copy Selected Tags"));
        ledgerine::TaskManager::shared().runNow();
        const std::string copied = viewer_test::pasteboardText();
        if (c.copied) {
            EXPECT_NE(copied.find(c.copied), std::string::npos) << copied;
        }
        // Names the first selection could have picked but the filter hides: selecting "GPS" takes
        // in longitude and altitude, which the "Latitude" filter then drops. A copy that still
        // held the wider selection would show them.
        for (const char* never : {"Longitude", "Altitude", "DateTimeOriginal"})
            EXPECT_EQ(copied.find(never), std::string::npos) << copied;

        // Without the filter the same tags stay selected where they now stand.
        filterNames(controller->filterButton.get(), "");
        EXPECT_EQ(selectedNames(), c.kept);
    }
}

TEST_F(ViewerActionsTest, theTagSetSheetEditsTheSetTheTableShows) {
    auto sheet = openSheet(controller->manageButton.get());
    ASSERT_TRUE(sheet);
    auto displayed =
        foundation::dynamicCast<appkit::TableView>(driver().view(sheet->contentView(), "displayed"));
    ASSERT_TRUE(displayed);
    // The deletion below proves something only if the table opens with a header.
    ASSERT_TRUE(controller->valueTable()->content().entries.front().isSection());
    // The user deletes the first section's header: its tags now open the table without one.
    ASSERT_TRUE(driver().clickRow(displayed, 0));
    ASSERT_TRUE(driver().clickControl(sheet, "deleteSelectedEntries:"));
    settle();
    // Checked while the sheet is still open: the edit reaches the table at once and does not wait
    // for closeSheet:.
    EXPECT_TRUE(controller->valueTable()->content().entries.front().isRow());
    EXPECT_EQ(controller->valueTableView->numberOfRows(),
              static_cast<int>(controller->valueTable()->content().entries.size()));
    end(sheet, "closeSheet:");
    EXPECT_TRUE(tableIsFocused());
}

TEST_F(ViewerActionsTest, eachCopyCommandAddsOneTaskThatCopies) {
    ASSERT_TRUE(driver().clickRow(controller->valueTableView.get(), rowOf("EXIF:Make")));
    struct Case {
        const char* menuTitle;
        const char* copied;
    };
    // Each text is one the command's own content must hold, such as part of the coordinate for the
    // first and a tag that is not selected for the last, so a command that copied the wrong thing
    // would fail.
    const Case cases[] = {
        {"Copy GPS Coordinate", "43.2951"},
        {"Copy IPTC Location", "City"},
        {"Copy Selected Tags", "Make"},
        {"Copy Displayed Tags", "Model"},
    };
    std::vector<Ref<ledgerine::AbstractTask>> added;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        ledgerine::TaskManager::didAddTaskNotification, nullptr, nullptr,
        [&](const foundation::Notification& note) { added.push_back(ledgerine::TaskManager::task(note)); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuTitle);
        // Both the task list and the pasteboard are emptied for each command, so the count of one
        // and the text found belong to this command alone.
        added.clear();
        ledgerine::TagPasteboard::shared().clear();
        ASSERT_TRUE(driver().choosePopUpItem(controller->actionsPopUpButton.get(), c.menuTitle));
        settle();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_TRUE(foundation::dynamicCast<ledgerine::EditionTask>(added[0]));
        // The command only queues the copy. The pasteboard is read after the queue has been run.
        ledgerine::TaskManager::shared().runNow();
        const std::string copied = viewer_test::pasteboardText();
        EXPECT_NE(copied.find(c.copied), std::string::npos) << copied;
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
}

// The copy must hold on to the tags chosen when the command ran. If it read the selection when the
// task runs, it would find IPTC:City selected and EXIF:Make filtered out, the reverse of what is
// checked at the end.
TEST_F(ViewerActionsTest, aQueuedCopyCopiesTheTagsSelectedWhenTheCommandRan) {
    ASSERT_TRUE(driver().clickRow(controller->valueTableView.get(), rowOf("EXIF:Make")));
    ASSERT_TRUE(driver().choosePopUpItem(controller->actionsPopUpButton.get(), "Copy Selected Tags"));
    // Before the task runs, the user selects another row and narrows the table.
    ASSERT_TRUE(driver().clickRow(controller->valueTableView.get(), rowOf("IPTC:City")));
    filterNames(controller->filterButton.get(), "City");
    ledgerine::TaskManager::shared().runNow();
    const std::string copied = viewer_test::pasteboardText();
    EXPECT_NE(copied.find("Make"), std::string::npos) << copied;
    EXPECT_EQ(copied.find("City"), std::string::npos) << copied;
}
