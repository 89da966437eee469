/*
 * Drives real drags between two tables to check that rows dragged under a private pasteboard type
 * can be reordered within their own table and nowhere else. A drag starts in writeRowsWith, which
 * puts the row indexes on the pasteboard, passes validateDrop while it moves, and ends in
 * acceptDrop, which reads the indexes back and rebuilds the list only if the read succeeds. Both
 * tables share one type, so the refusal of a foreign drop cannot come from the type. Tests can
 * replace what the drag carries, or change the list while a drag is under way.
 */
#include <VelloranForPhotos/kit/PrivateRowDrag.h>

#include <quillet/KeyedArchive.h>

#include <testkit/UITest.h>

#include <appkit/DraggingSession.h>
#include <appkit/Pasteboard.h>
#include <appkit/ScrollView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/UUID.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using foundation::IndexSet;
using foundation::make;
using foundation::Ref;

namespace {

// Kept in a static because each call of privateRowDragType makes a new identifier. Writing,
// registering and reading must all use the same type, or the drop would not find its data.
const appkit::PasteboardType& pairsType() {
    static const auto type = velloran::privateRowDragType("private.pairsTableViewRow");
    return type;
}

// A reorderable list: drags its rows under the private type and takes drops between rows.
class ListController : public foundation::Object, public appkit::TableViewDataSource {
    VL_OBJECT(ListController, foundation::Object)
public:
    std::vector<std::string> rows{"a", "b", "c", "d"};
    // What the drag really carries, when a test wants it forged.
    std::optional<foundation::Data> forgedPayload;
    // Unlike forgedPayload, these indexes still go through the regular writer, so the drag is well
    // formed and only its rows are wrong. When both are set, forgedPayload wins.
    std::optional<IndexSet> forgedRows;

    int numberOfRows(appkit::TableView&) override { return static_cast<int>(rows.size()); }
    bool writeRowsWith(appkit::TableView&, const IndexSet& indexes, appkit::Pasteboard& pasteboard) override {
        if (forgedPayload) {
            pasteboard.clearContents();
            return pasteboard.setData(*forgedPayload, pairsType());
        }
        return velloran::writePrivateRowDrag(pasteboard, forgedRows ? *forgedRows : indexes, pairsType());
    }
    appkit::DragOperation validateDrop(appkit::TableView&, appkit::DraggingInfo&, int,
                                       appkit::TableViewDropOperation operation) override {
        // Accepts only gaps between rows; a drop onto a row has no meaning in a list that is
        // merely reordered.
        return operation == appkit::TableViewDropOperation::above ? appkit::DragOperation::move
                                                                  : appkit::DragOperation::none;
    }
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation) override {
        // The row count is taken at the moment of the drop, not when the drag began, so indexes
        // are judged against the list as it is now. On an empty result the list is left alone.
        auto dragged = velloran::readPrivateRowDrag(info, pairsType(), table, rows.size());
        if (!dragged) return false;
        std::vector<std::string> moved, kept;
        // The target row counts positions in the old list, so it must drop by one for each moved
        // row above it. Dragging 0 and 1 to row 3 gives 3 - 2 = 1; the kept rows are c, d, and
        // inserting a, b at 1 gives c, a, b, d.
        int before = row;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (dragged->contains(i)) {
                moved.push_back(rows[i]);
                if (static_cast<int>(i) < row) --before;
            } else {
                kept.push_back(rows[i]);
            }
        }
        kept.insert(kept.begin() + before, moved.begin(), moved.end());
        rows = kept;
        table.reloadData();
        return true;
    }

protected:
    ListController() = default;
};

class PrivateRowDragTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // The window and its content view must exist before makeTable, which adds its scroll view
        // to them. The tables span 10 to 290 and 310 to 590, so they do not overlap and a drop
        // point belongs to one table.
        window = make<appkit::Window>(graphics::Rect{0, 0, 600, 200}, appkit::windowStyle::standard);
        window->setContentView(make<appkit::View>(graphics::Rect{0, 0, 600, 200}));
        first = makeTable(firstList, 10);
        second = makeTable(secondList, 310);
        window->makeKeyAndOrderFront();
    }
    // Fills the list through the reference as well as returning the table, so the fixture keeps
    // the controller and tests can inspect its rows after a drag.
    Ref<appkit::TableView> makeTable(Ref<ListController>& list, double x) {
        list = make<ListController>();
        auto table = make<appkit::TableView>(graphics::Rect{0, 0, 280, 0});
        table->addTableColumn(make<appkit::TableColumn>("Name"));
        table->setDataSource(list);
        table->setAllowsMultipleSelection(true);
        table->registerForDraggedTypes({pairsType()});
        auto scroll = make<appkit::ScrollView>(graphics::Rect{x, 10, 280, 180});
        scroll->setDocumentView(table);
        window->contentView()->addSubview(scroll);
        table->reloadData();
        return table;
    }

    Ref<appkit::Window> window;
    Ref<ListController> firstList;
    Ref<ListController> secondList;
    Ref<appkit::TableView> first;
    Ref<appkit::TableView> second;
};

// The same four rows a new ListController starts with, for tests that expect a drag to change
// nothing.
const std::vector<std::string> untouched{"a", "b", "c", "d"};

} // namespace

TEST(PrivateRowDragType, isTheBaseFollowedDirectlyByANewIdentifierForEachType) {
    const std::string pairs = "private.pairsTableViewRow";
    const std::string locations = "private.locationsTableViewRow";
    auto first = velloran::privateRowDragType(pairs);
    auto second = velloran::privateRowDragType(locations);
    // 36 is the length of a UUID in text form: 32 hex digits and 4 hyphens. The length is asserted
    // first because the rest of the test cuts the string at the end of the base.
    ASSERT_EQ(first.size(), pairs.size() + 36);
    ASSERT_EQ(first.substr(0, pairs.size()), pairs);
    ASSERT_EQ(second.substr(0, locations.size()), locations);
    auto identifier = first.substr(pairs.size());
    EXPECT_TRUE(foundation::UUID::parse(identifier).has_value()) << identifier;
    EXPECT_NE(identifier, second.substr(locations.size())) << "each type has an identifier of its own";
    EXPECT_NE(velloran::privateRowDragType(pairs), first) << "a type is made once and kept by its owner";
}

TEST_F(PrivateRowDragTest, rowsDraggedWithinTheTableMoveToTheGap) {
    // The user drags "a" and "b" to the gap above "d".
    ASSERT_TRUE(driver().dragRows(first, IndexSet{0, 1}, first, 3, appkit::TableViewDropOperation::above));
    EXPECT_EQ(firstList->rows, (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(PrivateRowDragTest, aDropFromAnotherTableIsRefusedEvenWithTheSameType) {
    EXPECT_FALSE(driver().dragRows(first, IndexSet{0}, second, 1, appkit::TableViewDropOperation::above));
    EXPECT_EQ(firstList->rows, untouched);
    EXPECT_EQ(secondList->rows, untouched);
}

TEST_F(PrivateRowDragTest, forgedPayloadsAreRefused) {
    struct Case {
        const char* what;
        std::optional<foundation::Data> payload;
        std::optional<IndexSet> rows;
    };
    // The list has four rows, so in {1, 4} index 1 is valid and 4 is not; the whole drop is
    // refused, not just the bad index. The empty set is a proper archive that names no rows, while
    // the last case cannot be unarchived at all.
    const Case cases[] = {
        {"a row past the end", std::nullopt, IndexSet{1, 4}},
        {"a huge index", std::nullopt, IndexSet{IndexSet::maxIndex - 1}},
        {"an empty set", quillet::keyedArchive(IndexSet{}), std::nullopt},
        {"data that is no archive", foundation::dataFromString("not an archive"), std::nullopt},
    };
    for (const auto& c : cases) {
        // Both fields are assigned for every case, so an empty optional also clears the forgery of
        // the case before.
        firstList->forgedPayload = c.payload;
        firstList->forgedRows = c.rows;
        driver().dragRows(first, IndexSet{0}, first, 2, appkit::TableViewDropOperation::above);
        EXPECT_EQ(firstList->rows, untouched) << c.what;
    }
}

TEST_F(PrivateRowDragTest, aDragWhoseSourceRowsChangedSinceItBeganIsRefused) {
    // The drag is taken step by step here, because the list has to change between its start and
    // its drop.
    auto session = first->beginDraggingRows(IndexSet{3});
    ASSERT_NE(session, nullptr);
    // Meanwhile the list loses a row: index 3 now names nothing, or another row.
    firstList->rows.pop_back();
    // Brings the table in line with the shorter list before the drop point is worked out from it.
    // At the drop the list has three rows, so the carried index 3 lies just past the end.
    first->reloadData();
    session->moveOver(first, first->dropLocationInWindow(0, appkit::TableViewDropOperation::above));
    EXPECT_FALSE(session->drop());
    EXPECT_EQ(firstList->rows, (std::vector<std::string>{"a", "b", "c"}));
}
