/*
 * Runs one set of typed tests over two single-choice picker sheets, one for tag items and one for
 * tag streams. The traits structs hide how the controllers differ, and the fixture opens the
 * sheet, waits for its list and keeps the table for the test bodies. The tests tell apart three
 * things that can disagree: the controller's pick, the table's selection and the mark drawn in a
 * row's cell. A test must call open() before it uses the table, the controller or the search
 * helper. A last test covers an extra filter of the tag item picker.
 */
#include <VelloranForPhotos/tag_panels/TagNamePickerWindowController.h>
#include <VelloranForPhotos/tag_panels/TagStreamPickerWindowController.h>

#include "SheetTestSupport.h"

#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/SearchField.h>

#include <algorithm>

using foundation::make;
using foundation::Ref;
using tagwright::TagItem;
using tagwright::TagStream;

namespace {

// Traits for the picker whose elements are pointers into the tag catalogue. Both traits structs
// must offer the same member names, since the typed tests reach the controllers through them.
struct NamePicker {
    using Controller = velloran::TagNamePickerWindowController;
    using Cell = velloran::TagNamePickerNameTableCellView;
    using Element = const TagItem*;
    static Element sample() { return &TagItem::itemEXIFDateTimeOriginal(); }
    static Element other() { return &TagItem::itemEXIFOrientation(); }
    // The text must filter out sample(), or the test that hides the pick behind a search would
    // prove nothing.
    static const char* searchWithoutSample() { return "orientation"; }
    static std::size_t catalogueSize() { return TagItem::allCases().size(); }
    // This controller reports "nothing picked" as a null pointer. Turning null into an empty
    // optional gives the tests the same shape as the stream picker, whose result is used as it
    // comes.
    static std::optional<Element> pick(const Controller& c) {
        return c.selectedTagItem() ? std::optional<Element>(c.selectedTagItem()) : std::nullopt;
    }
    static void preselect(Controller& c, Element e) { c.setSelectedTagItem(e); }
    static std::string title(Element e) { return e->displayName(); }
};

struct StreamPicker {
    using Controller = velloran::TagStreamPickerWindowController;
    using Cell = velloran::TagStreamPickerNameTableCellView;
    using Element = TagStream;
    static Element sample() { return TagStream("GPS"); }
    static Element other() { return TagStream("IPTC"); }
    static const char* searchWithoutSample() { return "iptc"; }
    static std::size_t catalogueSize() { return TagStream::allCases().size(); }
    static std::optional<Element> pick(const Controller& c) { return c.selectedTagStream(); }
    static void preselect(Controller& c, Element e) { c.setSelectedTagStream(e); }
    static std::string title(const Element& e) { return e.rawValue(); }
};

// The typed tests derive from this class through their type parameter, so their bodies must write
// this-> to reach its members.
template <class Picker> class SinglePickerTest : public tagpanels_test::SheetTest {
protected:
    using Element = typename Picker::Element;

    // The pick is set before the sheet is presented, so the list arrives with a pick already
    // waiting to be shown. The table is looked up after settle(), when the list has loaded. The
    // helper returns void because the ASSERT macros need that.
    void open(std::optional<Element> preselected = std::nullopt) {
        controller = make<typename Picker::Controller>();
        controller->setInstructions("Pick one");
        if (preselected) Picker::preselect(*controller, *preselected);
        present(controller);
        ASSERT_TRUE(settle());
        table = viewIn<appkit::TableView>("list");
    }
    void search(const std::string& text) {
        auto field = viewIn<appkit::SearchField>("search");
        // The field is left in the middle of editing, so the list has to narrow from the typed
        // text alone, without Return or a change of focus.
        ASSERT_TRUE(driver().type(field, text, testkit::Driver::Editing::keepEditing));
        ASSERT_TRUE(settle());
    }
    Ref<appkit::Button> applyButton() { return touchButton(*controller->dynamicTouchBar(), "Apply"); }
    // Reads the mark from the row's cell, not from the table's selection, because the two may
    // differ. A row without a cell of the picker's own class counts as unmarked.
    bool markShown(int row) {
        auto cell = foundation::dynamicCast<typename Picker::Cell>(table->viewAt(0, row, true));
        return cell && cell->isSelected();
    }

    Ref<typename Picker::Controller> controller;
    Ref<appkit::TableView> table;
};

// The row of an element in the list the table shows.
template <class Picker> int rowIn(appkit::TableView& table, const typename Picker::Element& element) {
    // Rows are compared by title, which lets one loop serve both the pointer elements and the
    // stream values. The row found belongs to the list as it is filtered at that moment.
    for (int row = 0; row < table.numberOfRows(); ++row) {
        auto cell = foundation::dynamicCast<typename Picker::Cell>(table.viewAt(0, row, true));
        if (cell && cell->element() && Picker::title(*cell->element()) == Picker::title(element)) return row;
    }
    // Tells the caller that no row shows the element, so the result must be checked before it is
    // used as a row index.
    return -1;
}

using SinglePickers = ::testing::Types<NamePicker, StreamPicker>;
TYPED_TEST_SUITE(SinglePickerTest, SinglePickers);

TYPED_TEST(SinglePickerTest, aFreshSheetListsEverythingWithNothingPicked) {
    this->open();
    EXPECT_EQ(static_cast<std::size_t>(this->table->numberOfRows()), TypeParam::catalogueSize());
    EXPECT_TRUE(this->table->selectedRowIndexes().isEmpty());
    // Apply is checked twice, as the touch bar's button and as the action's validation, since both
    // have to refuse while there is no pick.
    EXPECT_FALSE(this->applyButton()->isEnabled());
    EXPECT_FALSE(this->controller->validateAction("applySheet:"));
    EXPECT_FALSE(this->markShown(0));
}

TYPED_TEST(SinglePickerTest, aPreselectedElementIsSelectedMarkedAndCentredWhenTheListArrives) {
    this->open(TypeParam::sample());
    auto row = rowIn<TypeParam>(*this->table, TypeParam::sample());
    ASSERT_GE(row, 0);
    EXPECT_EQ(this->selected(*this->table), std::vector<std::size_t>{static_cast<std::size_t>(row)});
    EXPECT_TRUE(this->markShown(row));
    EXPECT_TRUE(this->applyButton()->isEnabled());
    // In the middle, as far as the list's ends allow.
    auto visible = this->table->visibleRect();
    // The furthest the list can scroll. With a list 1000 high and 300 visible it is 700: a row
    // centred at 500 gives an offset of 350, one at 19 gives -131 and is held at 0, one at 981
    // gives 831 and is held at 700. The max keeps the upper bound from going below 0 for a short
    // list, which std::clamp does not allow.
    double highest = std::max(0.0, this->table->bounds().height() - visible.height());
    EXPECT_NEAR(visible.minY(),
                std::clamp(this->table->rectOfRow(row).midY() - visible.height() / 2, 0.0, highest), 1.0);
}

TYPED_TEST(SinglePickerTest, anEqualPickChangesNothingShown) {
    this->open(TypeParam::sample());
    // The user empties the table's selection; the pick stays, and picking it again must not reselect.
    this->table->deselectAll();
    TypeParam::preselect(*this->controller, TypeParam::sample());
    EXPECT_TRUE(this->table->selectedRowIndexes().isEmpty());
    // A different pick must reach the table. This shows that the selection stayed empty above
    // because the picks were equal, not because the setter leaves the table alone.
    TypeParam::preselect(*this->controller, TypeParam::other());
    auto rows = this->selected(*this->table);
    ASSERT_EQ(rows.size(), 1u) << "another pick is shown";
    EXPECT_TRUE(this->markShown(static_cast<int>(rows[0])));
}

TYPED_TEST(SinglePickerTest, aSearchThatHidesThePickKeepsItPicked) {
    this->open(TypeParam::sample());
    this->search(TypeParam::searchWithoutSample());
    EXPECT_LT(static_cast<std::size_t>(this->table->numberOfRows()), TypeParam::catalogueSize());
    // The picked row is filtered away, so the table has nothing to select. The controller must not
    // take that for the user clearing the pick, and Apply stays enabled.
    EXPECT_TRUE(this->table->selectedRowIndexes().isEmpty());
    EXPECT_TRUE(this->applyButton()->isEnabled());
    ASSERT_TRUE(this->driver().clickControl(this->sheet, "applySheet:"));
    ASSERT_TRUE(this->settle());
    EXPECT_EQ(this->result, appkit::modalResponseOK);
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(TypeParam::sample()));
}

TYPED_TEST(SinglePickerTest, clickingARowMovesTheMarkAndAnEmptySelectionKeepsThePick) {
    this->open(TypeParam::sample());
    auto otherRow = rowIn<TypeParam>(*this->table, TypeParam::other());
    auto sampleRow = rowIn<TypeParam>(*this->table, TypeParam::sample());
    ASSERT_GE(otherRow, 0);
    ASSERT_TRUE(this->driver().clickRow(this->table, otherRow));
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(TypeParam::other()));
    EXPECT_TRUE(this->markShown(otherRow));
    EXPECT_FALSE(this->markShown(sampleRow));
    this->table->deselectAll();
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(TypeParam::other()));
    EXPECT_TRUE(this->applyButton()->isEnabled());
}

TYPED_TEST(SinglePickerTest, aClickOnARowsCheckCircleSelectsThatRow) {
    // Regression: the circle at the start of a row swallowed the click, so the row stayed unpicked.
    this->open(TypeParam::sample());
    auto otherRow = rowIn<TypeParam>(*this->table, TypeParam::other());
    ASSERT_GE(otherRow, 0);
    // The circle has to lie in the visible part of the list, or the click sent to its position
    // would not land on it.
    this->table->scrollRowToVisible(otherRow);
    auto cell = foundation::dynamicCast<typename TypeParam::Cell>(this->table->viewAt(0, otherRow, true));
    ASSERT_TRUE(cell);
    const auto& circle = cell->trailingButton();
    // A null target view converts to window coordinates, which is what a mouse event carries.
    auto at = circle->convertPointTo(circle->bounds().center(), nullptr);
    auto app = appkit::Application::shared();
    // The events go through the application, so the ordinary search for the view under the mouse
    // finds the circle itself. The press and the release are both needed for a complete click.
    for (auto type : {appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp}) {
        auto event = appkit::Event::mouse(type, at, 0, 1);
        event.window = this->sheet;
        app->sendEvent(event);
    }
    EXPECT_EQ(this->selected(*this->table), std::vector<std::size_t>{static_cast<std::size_t>(otherRow)});
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(TypeParam::other()));
    EXPECT_TRUE(this->markShown(otherRow));
}

TYPED_TEST(SinglePickerTest, theArrowKeysMoveThePickAndADoubleClickApplies) {
    this->open();
    ASSERT_TRUE(this->driver().clickRow(this->table, 0));
    ASSERT_TRUE(this->driver().pressDown(this->sheet));
    auto second = foundation::dynamicCast<typename TypeParam::Cell>(this->table->viewAt(0, 1, true));
    ASSERT_TRUE(second && second->element());
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(*second->element()));
    // One double click has to do both jobs: move the pick from row 1 to row 2 and end the sheet
    // with OK.
    ASSERT_TRUE(this->driver().doubleClickRow(this->table, 2));
    ASSERT_TRUE(this->settle());
    EXPECT_EQ(this->result, appkit::modalResponseOK);
    auto third = foundation::dynamicCast<typename TypeParam::Cell>(this->table->viewAt(0, 2, true));
    EXPECT_EQ(TypeParam::title(*TypeParam::pick(*this->controller)), TypeParam::title(*third->element()));
}

TYPED_TEST(SinglePickerTest, rowsShowTheNameAloneAt38Points) {
    this->open();
    auto cell = foundation::dynamicCast<typename TypeParam::Cell>(this->table->viewAt(0, 0, true));
    ASSERT_TRUE(cell && cell->element());
    EXPECT_EQ(cell->textTextField()->stringValue(), TypeParam::title(*cell->element()));
    // A row's rectangle includes the spacing between rows, so that is taken off first. With a
    // spacing of 2, for example, the rectangle is 40 high and the row itself 38.
    EXPECT_EQ(this->table->rectOfRow(0).size.height - this->table->intercellSpacing().height, 38);
}

using TagNamePickerTest = SinglePickerTest<NamePicker>;

TEST_F(TagNamePickerTest, anExtraFilterNarrowsTheListAtOnceWithTheSameText) {
    open();
    // The filter is set after the list has loaded and with no search text typed, so the list must
    // be filtered again by the setter alone.
    controller->setAdditionalFiltering([](const TagItem& item) { return item.stream() == TagStream("GPS"); });
    ASSERT_TRUE(settle());
    // Without at least one row the loop below would pass without checking anything.
    ASSERT_GT(table->numberOfRows(), 0);
    EXPECT_LT(static_cast<std::size_t>(table->numberOfRows()), NamePicker::catalogueSize());
    for (auto* item : controller->searchEngine()->tagItems())
        EXPECT_EQ(item->stream(), TagStream("GPS"));
}

} // namespace
