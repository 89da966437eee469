/*
 * Checks the index arithmetic and the limits behind a table's row updates, first on the static
 * TableRowUpdates functions and then through a TableView. The index functions tell where a row
 * ends up after one insert, removal or move, and the check functions end the process on a change
 * that does not fit the row count. The last test shows when the table compares its own count with
 * its data source: at the end of the outermost batch.
 */
#include <appkit/TableRowUpdates.h>
#include <appkit/TableView.h>

#include <foundation/Object.h>

#include <gtest/gtest.h>

namespace table_row_updates_tests {

using appkit::TableRowUpdates;
using appkit::TableView;
using foundation::IndexSet;

namespace {

// The count is set by hand, so a test can let the source lag behind the table and catch up later.
class Rows : public foundation::Object, public appkit::TableViewDataSource {
    VL_OBJECT(Rows, foundation::Object)
public:
    int count{0};
    int numberOfRows(TableView&) override { return count; }

protected:
    Rows() = default;
};

} // namespace

TEST(TableRowUpdates, movesEachIndexWithItsRow) {
    struct Case {
        const char* change;
        int index;
        int expected;
        int (*apply)(int);
    };
    // -1 stands for no row and stays -1. Moving 1 to 3 takes the row out and closes the gap, so
    // rows 2 and 3 become 1 and 2 while row 4 keeps its place; moving 3 to 1 pushes rows 1 and 2
    // down by one.
    const Case cases[] = {
        {"insert at 2, row 1", 1, 1, [](int i) { return TableRowUpdates::afterInsert(i, 2); }},
        {"insert at 2, row 2", 2, 3, [](int i) { return TableRowUpdates::afterInsert(i, 2); }},
        {"insert at 2, no row", -1, -1, [](int i) { return TableRowUpdates::afterInsert(i, 2); }},
        {"remove 2, row 1", 1, 1, [](int i) { return TableRowUpdates::afterRemove(i, 2); }},
        {"remove 2, row 2", 2, -1, [](int i) { return TableRowUpdates::afterRemove(i, 2); }},
        {"remove 2, row 3", 3, 2, [](int i) { return TableRowUpdates::afterRemove(i, 2); }},
        {"remove 2, no row", -1, -1, [](int i) { return TableRowUpdates::afterRemove(i, 2); }},
        {"move 1 to 3, row 1", 1, 3, [](int i) { return TableRowUpdates::afterMove(i, 1, 3); }},
        {"move 1 to 3, row 3", 3, 2, [](int i) { return TableRowUpdates::afterMove(i, 1, 3); }},
        {"move 1 to 3, row 4", 4, 4, [](int i) { return TableRowUpdates::afterMove(i, 1, 3); }},
        {"move 3 to 1, row 1", 1, 2, [](int i) { return TableRowUpdates::afterMove(i, 3, 1); }},
        {"move 3 to 1, row 0", 0, 0, [](int i) { return TableRowUpdates::afterMove(i, 3, 1); }},
        {"move 3 to 1, no row", -1, -1, [](int i) { return TableRowUpdates::afterMove(i, 3, 1); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.apply(c.index), c.expected) << c.change;
}

TEST(TableRowUpdates, stopsTheProgramOnChangesPastTheRows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // At the limit each change is sound; one past it stops the program.
    TableRowUpdates::checkInsert(3, 3);
    // A row can be inserted at the count itself, which appends; removing and moving need an index
    // below it, here at most 2.
    TableRowUpdates::checkRemove(IndexSet{2}, 3);
    TableRowUpdates::checkMove(0, 2, 3);
    EXPECT_DEATH(TableRowUpdates::checkInsert(4, 3), "cannot insert row 4 into a table of 3 rows");
    EXPECT_DEATH(TableRowUpdates::checkRemove(IndexSet{1, 3}, 3), "cannot remove rows past the end");
    EXPECT_DEATH(TableRowUpdates::checkMove(0, 3, 3), "cannot move row 0 to 3 in a table of 3 rows");
    EXPECT_DEATH(TableRowUpdates::checkCount(4, 3), "the data source has 4 rows but the table expected 3");
}

TEST(TableRowUpdates, checksABatchOnlyAtItsOutermostEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Rows inserted in a batch inside another: the source may catch up until the outer batch ends.
    auto rows = foundation::make<Rows>();
    auto table = foundation::make<TableView>();
    table->setDataSource(rows);
    rows->count = 2;
    table->reloadData();
    table->beginUpdates();
    table->beginUpdates();
    // The indexes count in the table as it will be: 0 makes three rows, and 3 then appends the
    // fourth.
    table->insertRows(IndexSet{0, 3});
    table->endUpdates();
    EXPECT_EQ(table->numberOfRows(), 4);
    rows->count = 4;
    table->endUpdates();
    // The death test runs in a child process, so the table here keeps its closed batch and can
    // open a new one next.
    EXPECT_DEATH(table->endUpdates(), "endUpdates without beginUpdates");
    table->beginUpdates();
    table->removeRows(IndexSet{1});
    EXPECT_DEATH(table->endUpdates(), "the data source has 4 rows but the table expected 3");
}

} // namespace table_row_updates_tests
