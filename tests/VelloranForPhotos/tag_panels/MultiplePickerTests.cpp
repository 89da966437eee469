/*
 * Runs one set of typed tests against the two picker sheets that have an available list and a
 * chosen list, one for tag items and one for tag streams. A traits struct for each picker gives
 * its controller's accessors, action names and drag type bases common names. The fixture presents
 * the controller as a sheet, the tests click, type and drag in it, and the outcome is read back
 * from the controller's chosen list and the tables. A test calls open first, because the
 * controller, the sheet and both tables are null until then.
 */
#include <VelloranForPhotos/tag_panels/TagNamesPickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamsPickerWindowController.h>

#include "SheetTestSupport.h"

#include <appkit/ScrollView.h>
#include <appkit/SearchField.h>

#include <graphics/RecordingContext.h>

#include <algorithm>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;
using tagwright::TagItem;
using tagwright::TagStream;

namespace {

// The elements are pointers to catalogue items, so the helpers compare them by key. Here key and
// title differ: the key is the raw name, the title is the display name that the rows show.
struct NamesPicker {
    using Controller = velloran::TagNamesPickerWindowController;
    using Element = const TagItem*;
    static std::vector<Element> seeds() {
        return {&TagItem::itemEXIFOrientation(), &TagItem::itemEXIFDateTimeOriginal()};
    }
    static const std::vector<Element>& available(const Controller& c) { return c.searchEngine()->tagItems(); }
    static const std::vector<Element>& chosen(const Controller& c) { return c.selectedTagItems(); }
    static void seed(Controller& c, std::vector<Element> list) { c.setSelectedTagItems(std::move(list)); }
    static std::string title(Element e) { return e->displayName(); }
    static std::string key(Element e) { return e->name().rawValue(); }
    static constexpr const char* addAction = "addSelectedItems:";
    static constexpr const char* removeAction = "removeSelectedItems:";
    static constexpr const char* availableDragBase = "private.availableItemsTableViewRow";
    static constexpr const char* chosenDragBase = "private.chosenItemsTableViewRow";
};

// Streams are held by value and have no separate display name, so title and key both give the raw
// value.
struct StreamsPicker {
    using Controller = velloran::TagStreamsPickerWindowController;
    using Element = TagStream;
    static std::vector<Element> seeds() { return {TagStream("GPS"), TagStream("EXIF")}; }
    static const std::vector<Element>& available(const Controller& c) {
        return c.searchEngine()->tagStreams();
    }
    static const std::vector<Element>& chosen(const Controller& c) { return c.selectedTagStreams(); }
    static void seed(Controller& c, std::vector<Element> list) { c.setSelectedTagStreams(std::move(list)); }
    static std::string title(const Element& e) { return e.rawValue(); }
    static std::string key(const Element& e) { return e.rawValue(); }
    static constexpr const char* addAction = "addSelectedStreams:";
    static constexpr const char* removeAction = "removeSelectedStreams:";
    static constexpr const char* availableDragBase = "private.availableStreamsTableViewRow";
    static constexpr const char* chosenDragBase = "private.chosenStreamsTableViewRow";
};

template <class Picker> class MultiplePickerTest : public tagpanels_test::SheetTest {
protected:
    // The list is seeded before the sheet is presented, so the tables are first looked at with the
    // seeds in place. The assertion leaves only this method when it fails: the calling test goes
    // on with null tables.
    void open(std::vector<typename Picker::Element> seeded) {
        controller = make<typename Picker::Controller>();
        Picker::seed(*controller, std::move(seeded));
        present(controller);
        ASSERT_TRUE(settle());
        available = viewIn<appkit::TableView>("available");
        chosen = viewIn<appkit::TableView>("chosen");
    }
    // Returns the keys, not the texts drawn in the rows. For tag names, compare the result with
    // key(), never with title().
    std::vector<std::string> chosenTitles() {
        std::vector<std::string> titles;
        for (auto& e : Picker::chosen(*controller))
            titles.push_back(Picker::key(e));
        return titles;
    }
    // Rows index the engine's current result, so a row number means another element once a new
    // search has published. A row past the end throws from at().
    std::string availableTitle(std::size_t row) {
        return Picker::title(Picker::available(*controller).at(row));
    }
    std::string availableKey(std::size_t row) { return Picker::key(Picker::available(*controller).at(row)); }
    // The available row of an element, found in the engine's list.
    std::size_t rowOf(const typename Picker::Element& element) {
        auto& list = Picker::available(*controller);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (Picker::key(list[i]) == Picker::key(element)) return i;
        // The failure is recorded without stopping the test, and the 0 only gives the caller a
        // valid number to go on with.
        ADD_FAILURE() << "not listed: " << Picker::title(element);
        return 0;
    }
    // Apply is looked up in the touch bar on each call, so its state is the current one and not
    // that of an earlier bar.
    Ref<appkit::Button> applyButton() { return touchButton(*controller->dynamicTouchBar(), "Apply"); }

    Ref<typename Picker::Controller> controller;
    Ref<appkit::TableView> available;
    Ref<appkit::TableView> chosen;
};

using Pickers = ::testing::Types<NamesPicker, StreamsPicker>;
// Each body below is compiled and run once for each picker. The fixture is a dependent base class
// there, which is why its members need this->.
TYPED_TEST_SUITE(MultiplePickerTest, Pickers);

TYPED_TEST(MultiplePickerTest, aFreshSheetListsEverythingLeftAndTheSeededListRight) {
    auto seeds = TypeParam::seeds();
    this->open(seeds);
    // More than two rows, so the left list is not just a copy of the two seeds.
    EXPECT_GT(this->available->numberOfRows(), 2);
    auto right = this->rowTexts(*this->chosen);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0], "- " + TypeParam::title(seeds[0]));
    EXPECT_EQ(right[1], "- " + TypeParam::title(seeds[1]));
    EXPECT_EQ(this->rowTexts(*this->available).at(0), "- " + this->availableTitle(0));
    EXPECT_TRUE(this->applyButton()->isEnabled());
}

// Regression: the lists were drawn empty and borderless, and Remove was cut to "← Re…". A person who opens
// the sheet sees both lists, each in its bordered view, and both buttons' titles whole.
TYPED_TEST(MultiplePickerTest, aPersonWhoOpensItSeesBothListsAndBothTitlesWhole) {
    auto seeds = TypeParam::seeds();
    this->open(seeds);
    // The recording context keeps the texts that were drawn, so this sees what reaches the screen
    // and not only what the data source would answer.
    graphics::RecordingContext context;
    this->sheet->display(context);
    const auto texts = context.texts();
    // Only an equal text counts. A title cut to "← Re…" doesn't match "← Remove" and fails the
    // test.
    auto drawn = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(drawn("- " + this->availableTitle(0)));
    for (const auto& seed : seeds)
        EXPECT_TRUE(drawn("- " + TypeParam::title(seed))) << TypeParam::title(seed);
    for (const auto& table : {this->available, this->chosen}) {
        auto scroll = table->enclosingScrollView();
        // An assertion, because the next line dereferences the scroll view.
        ASSERT_TRUE(scroll);
        EXPECT_NE(scroll->borderType(), appkit::BorderType::none);
    }
    for (const char* title : {"Add →", "← Remove"})
        EXPECT_TRUE(drawn(title)) << title;
}

TYPED_TEST(MultiplePickerTest, addingAppendsInListOrderAndSkipsWhatIsChosen) {
    auto seeds = TypeParam::seeds();
    this->open({seeds[0]});
    // The rows go in out of order, with the seed's own row among them. The expected list follows
    // the order in which the set is walked, not the order of insertion.
    IndexSet rows;
    rows.insert(5);
    rows.insert(this->rowOf(seeds[0]));
    rows.insert(1);
    this->available->selectRowIndexes(rows, false);
    ASSERT_TRUE(this->driver().clickControl(this->sheet, TypeParam::addAction));
    std::vector<std::string> expected{TypeParam::key(seeds[0])};
    for (auto row : rows)
        if (this->availableKey(row) != TypeParam::key(seeds[0])) expected.push_back(this->availableKey(row));
    EXPECT_EQ(this->chosenTitles(), expected);

    // The rows picked above are all in the chosen list by now, so the second click has nothing to
    // append and must leave the table's content alone.
    auto generation = this->chosen->contentGeneration();
    ASSERT_TRUE(this->driver().clickControl(this->sheet, TypeParam::addAction));
    EXPECT_EQ(this->chosen->contentGeneration(), generation) << "adding only chosen elements reloads nothing";
}

TYPED_TEST(MultiplePickerTest, removingClearsTheChosenSelection) {
    // Regression: the selection stayed on the row indexes, now other elements, so a second Remove
    // removed elements the user had not selected.
    auto seeds = TypeParam::seeds();
    this->open({seeds[0], seeds[1]});
    ASSERT_TRUE(this->driver().clickRow(this->chosen, 0));
    ASSERT_TRUE(this->driver().clickControl(this->sheet, TypeParam::removeAction));
    // The second seed has moved up to row 0, the very index that was selected for the removal.
    EXPECT_EQ(this->chosenTitles(), std::vector<std::string>{TypeParam::key(seeds[1])});
    EXPECT_TRUE(this->chosen->selectedRowIndexes().isEmpty());
    EXPECT_FALSE(this->controller->validateAction(TypeParam::removeAction));
}

TYPED_TEST(MultiplePickerTest, draggedAvailableRowsAreInsertedBetweenRowsOnly) {
    auto seeds = TypeParam::seeds();
    this->open(seeds);
    IndexSet rows;
    rows.insert(3);
    rows.insert(4);
    // Two refused drops come first: onto a row of the chosen table, and into the available table
    // itself. The chosen list must still have its two seeds after them.
    EXPECT_FALSE(
        this->driver().dragRows(this->available, rows, this->chosen, 1, appkit::TableViewDropOperation::on));
    EXPECT_FALSE(this->driver().dragRows(this->available, rows, this->available, 1,
                                         appkit::TableViewDropOperation::above));
    EXPECT_EQ(this->chosenTitles().size(), 2u);
    // Dropping above row 1 puts both rows between the seeds: seed 0, available 3, available 4,
    // seed 1. The new rows then sit at 1 and 2 and are selected.
    ASSERT_TRUE(this->driver().dragRows(this->available, rows, this->chosen, 1,
                                        appkit::TableViewDropOperation::above));
    EXPECT_EQ(this->chosenTitles(),
              (std::vector<std::string>{TypeParam::key(seeds[0]), this->availableKey(3),
                                        this->availableKey(4), TypeParam::key(seeds[1])}));
    EXPECT_EQ(this->selected(*this->chosen), (std::vector<std::size_t>{1, 2}));
}

TYPED_TEST(MultiplePickerTest, reorderingKeepsTheListAndTheSelectionFollowsTheMovedRows) {
    auto seeds = TypeParam::seeds();
    this->open(seeds);
    IndexSet more;
    // Rows 6, 7 and 8. None of them may be a seed, since adding skips chosen elements and the list
    // would then fall short of the five asserted below.
    more.insert(foundation::Range{6, 3});
    this->available->selectRowIndexes(more, false);
    ASSERT_TRUE(this->driver().clickControl(this->sheet, TypeParam::addAction));
    auto before = this->chosenTitles();
    ASSERT_EQ(before.size(), 5u);
    IndexSet dragged;
    dragged.insert(0);
    dragged.insert(2);
    ASSERT_TRUE(this->driver().dragRows(this->chosen, dragged, this->chosen, 4,
                                        appkit::TableViewDropOperation::above));
    // The target row counts the list before the move. Taking out rows 0 and 2 leaves 1, 3, 4, and
    // both were above row 4, so the insertion point drops from 4 to 2. The result is 1, 3, 0, 2,
    // 4, with the moved rows at 2 and 3.
    EXPECT_EQ(this->chosenTitles(),
              (std::vector<std::string>{before[1], before[3], before[0], before[2], before[4]}));
    EXPECT_EQ(this->selected(*this->chosen), (std::vector<std::size_t>{2, 3}));
}

TYPED_TEST(MultiplePickerTest, aDragFromAnotherPickerIsRefused) {
    this->open(TypeParam::seeds());
    auto other = make<typename TypeParam::Controller>();
    // Both pickers have the same class and the same two elements, so neither can tell the foreign
    // drag from one of the sheet's own.
    TypeParam::seed(*other, TypeParam::seeds());
    // The returned window is not needed. The call comes before the drag because the other picker
    // is never presented, and its chosen table is the drag's source.
    other->window();
    ASSERT_TRUE(this->settle());
    IndexSet rows(0);
    EXPECT_FALSE(this->driver().dragRows(other->chosenTableView(), rows, this->chosen, 0,
                                         appkit::TableViewDropOperation::above));
    EXPECT_EQ(this->chosenTitles().size(), 2u);
}

TYPED_TEST(MultiplePickerTest, anEmptyListCannotBeApplied) {
    this->open({});
    EXPECT_FALSE(this->applyButton()->isEnabled());
    EXPECT_FALSE(this->controller->validateAction("applySheet:"));
    // Neither the sheet nor the search being typed ends.
    auto search = this->template viewIn<appkit::SearchField>("search");
    // The field is left in editing on purpose, so that the check below can notice an apply that
    // ends the edit.
    ASSERT_TRUE(this->driver().type(search, "x", testkit::Driver::Editing::keepEditing));
    // Called directly, past the disabled button, to show that the method itself refuses an empty
    // list.
    this->controller->applySheet(nullptr);
    ASSERT_TRUE(this->settle());
    // The result is set only when the sheet ends, so an empty optional means that it is still
    // open.
    EXPECT_FALSE(this->result);
    EXPECT_TRUE(search->isEditing());
    // Moves the focus out of the search field and lets the loop settle before the double click, so
    // that the row clicked and the key read for row 0 afterwards belong to the same list.
    this->sheet->makeFirstResponder(this->available);
    ASSERT_TRUE(this->settle());
    ASSERT_TRUE(this->driver().doubleClickRow(this->available, 0));
    EXPECT_EQ(this->chosenTitles(), std::vector<std::string>{this->availableKey(0)});
    EXPECT_TRUE(this->applyButton()->isEnabled());
    ASSERT_TRUE(this->driver().clickControl(this->sheet, "applySheet:"));
    ASSERT_TRUE(this->settle());
    EXPECT_EQ(this->result, appkit::modalResponseOK);
}

TYPED_TEST(MultiplePickerTest, anEqualListReloadsNothingAndEachTableHasItsOwnDragType) {
    this->open(TypeParam::seeds());
    auto generation = this->chosen->contentGeneration();
    // An equal list in the same order leaves the table's generation as it was. The reversed one
    // below has the same elements and must still reload, so order is part of the comparison.
    TypeParam::seed(*this->controller, TypeParam::seeds());
    EXPECT_EQ(this->chosen->contentGeneration(), generation);
    auto reversed = TypeParam::seeds();
    std::reverse(reversed.begin(), reversed.end());
    TypeParam::seed(*this->controller, reversed);
    EXPECT_GT(this->chosen->contentGeneration(), generation);

    // Both accessors are static functions, so they can be passed without a controller. Each must
    // return its base followed by a 36-character UUID, and the same text on a second read.
    this->expectPrivateDragType(&TypeParam::Controller::availableRowType, TypeParam::availableDragBase);
    this->expectPrivateDragType(&TypeParam::Controller::chosenRowType, TypeParam::chosenDragBase);
}

} // namespace
