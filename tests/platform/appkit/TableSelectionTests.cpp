#include <appkit/TableSelection.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace table_selection_tests {

using appkit::TableSelection;
using foundation::IndexSet;

namespace {

// Ten rows, of which the headers (rows 0, 4 and 8) cannot be picked; every notice is counted.
struct Rows {
    int count{10};
    std::set<int> headers{0, 4, 8};
    int notices{0};

    TableSelection selection() {
        return TableSelection({[this] { return count; }, [this](int row) { return !headers.contains(row); },
                               [this] { ++notices; }});
    }
};

} // namespace

TEST(TableSelection, extendsFromItsAnchorOverTheRowsAPersonMayPickAndKeepsItsLead) {
    Rows rows;
    auto selection = rows.selection();
    selection.setAllowsMultiple(true);
    selection.click(2, false, false);
    // Down over the header at 4: the lead reaches 5, the selection runs from the anchor without the header.
    EXPECT_EQ(selection.extend(4, 1), 5);
    EXPECT_EQ(selection.rows(), (IndexSet{2, 3, 5}));
    EXPECT_EQ(selection.lead(1), 5);
    EXPECT_EQ(selection.lead(-1), 5);
    // Back up past the anchor: the anchor stays and the selection turns round it.
    EXPECT_EQ(selection.extend(1, -1), 1);
    EXPECT_EQ(selection.rows(), (IndexSet{1, 2}));
    EXPECT_EQ(selection.anchor(), 2);
    // A reach past the end stops at the last row a person may pick.
    EXPECT_EQ(selection.extend(40, 1), 9);
    EXPECT_EQ(selection.rows(), (IndexSet{2, 3, 5, 6, 7, 9}));
    EXPECT_EQ(rows.notices, 4);
    // Code's selection forgets the lead: the ends of the selection move again.
    selection.set(IndexSet{6, 7});
    EXPECT_EQ(selection.lead(1), 7);
    EXPECT_EQ(selection.lead(-1), 6);
}

TEST(TableSelection, stepsOverHeadersAndBringsSeveralRowsDownToOneAtTheEnd) {
    Rows rows;
    auto selection = rows.selection();
    selection.setAllowsMultiple(true);
    struct Case {
        IndexSet before;
        int step;
        int reached;
        IndexSet after;
    };
    const Case cases[] = {
        {{}, 1, 1, {1}},       // nothing selected: the first row a person may pick
        {{}, -1, 9, {9}},      // or, going up, the last
        {{3}, 1, 5, {5}},      // over the header at 4
        {{5}, -1, 3, {3}},     // and back
        {{9}, 1, -1, {9}},     // at the end one row stays as it is
        {{6, 9}, 1, -1, {9}},  // several come down to the end the step points from
        {{1, 2}, -1, -1, {1}}, // the header at 0 is no place to go
    };
    for (const auto& c : cases) {
        selection.set(c.before);
        EXPECT_EQ(selection.step(c.step), c.reached)
            << "from " << c.before.count() << " rows, step " << c.step;
        EXPECT_EQ(selection.rows(), c.after) << "step " << c.step;
        if (c.reached >= 0) {
            EXPECT_EQ(selection.anchor(), c.reached);
        }
    }
}

TEST(TableSelection, notifiesOnlyRealChangesAndKeepsCodesSelectionInRange) {
    Rows rows;
    auto selection = rows.selection();
    selection.select(IndexSet{3, 12}, false);
    // One row only, and none past the end.
    EXPECT_EQ(selection.rows(), IndexSet{3});
    EXPECT_EQ(rows.notices, 1);
    selection.select(IndexSet{3}, false);
    selection.set(IndexSet{3});
    EXPECT_EQ(rows.notices, 1);
    selection.setAllowsMultiple(true);
    selection.select(IndexSet{6, 7}, true);
    EXPECT_EQ(selection.rows(), (IndexSet{3, 6, 7}));
    EXPECT_EQ(selection.anchor(), 7);
    selection.selectAll();
    EXPECT_EQ(selection.rows(), (IndexSet{1, 2, 3, 5, 6, 7, 9}));
    // A click on nothing empties the selection only where it may be empty.
    selection.setAllowsEmpty(false);
    selection.click(-1, false, false);
    selection.deselectAll();
    EXPECT_EQ(selection.count(), 7u);
    selection.setAllowsEmpty(true);
    selection.deselectAll();
    EXPECT_EQ(selection.count(), 0u);
    EXPECT_EQ(rows.notices, 4);
}

TEST(TableSelection, followsItsRowsAsRowsComeAndGoWithoutANotice) {
    Rows rows;
    auto selection = rows.selection();
    selection.setAllowsMultiple(true);
    selection.click(2, false, false);
    selection.click(5, true, false);
    const int before = rows.notices;
    selection.rowInserted(0);
    EXPECT_EQ(selection.rows(), (IndexSet{3, 6}));
    EXPECT_EQ(selection.anchor(), 6);
    selection.rowRemoved(6);
    EXPECT_EQ(selection.rows(), IndexSet{3});
    EXPECT_EQ(selection.anchor(), -1);
    selection.rowMoved(3, 0);
    EXPECT_EQ(selection.rows(), IndexSet{0});
    EXPECT_EQ(rows.notices, before);
    // A reload to fewer rows drops the anchor that pointed past them.
    selection.click(7, false, false);
    rows.count = 5;
    selection.reloaded(5, IndexSet{2, 7});
    EXPECT_EQ(selection.rows(), IndexSet{2});
    EXPECT_EQ(selection.anchor(), -1);
}

} // namespace table_selection_tests
