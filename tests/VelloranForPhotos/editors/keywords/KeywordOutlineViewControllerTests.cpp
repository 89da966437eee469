/*
 * Drives the keyword outline inside a real keyword manager window and checks that the rows, the
 * selection and the model's tree agree. The outline tests fill the shared keywords, open the
 * window, then act through the driver's simulated input or by calling the outline controller's
 * drop methods directly. Results are read back as row texts, as the described tree, or as the text
 * of single cells. A path such as at({0, 1}) is looked up in the tree as it stands at that moment,
 * so an earlier insertion or removal in the same test changes which keyword it names. One test
 * needs no window: it checks the interface files against the registered classes.
 */
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>

#include "KeywordWindowTestSupport.h"

#include <VelloranForPhotos/editors/keywords/KeywordInfoTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordMoreTableCellView.h>
#include <VelloranForPhotos/editors/keywords/KeywordNameTableCellView.h>

#include <appkit/DraggingSession.h>
#include <appkit/Event.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableColumn.h>
#include <appkit/TextField.h>

#include <foundation/NotificationCenter.h>

#include <functional>

namespace keyword_outline_view_controller_tests {

using namespace keywords_test;
using foundation::IndexSet;
using velloran::KeywordOutlineViewController;

namespace {

class KeywordOutlineTest : public KeywordWindowTest {
protected:
    // A, B, C, K(K1, K2), with K open.
    void openFlat() {
        // With K open the rows are A 0, B 1, C 2, K 3, K1 4 and K2 5. The drop cases below give
        // their targets as these row numbers, so a change to this tree means new numbers there.
        ASSERT_TRUE(keywords().insertItems(
            {keyword("A"), keyword("B"), keyword("C"), keyword("K", {keyword("K1"), keyword("K2")})}, 0));
        open();
        outline->expandItem(at({3}));
    }
    const Ref<KeywordOutlineViewController>& outlineController() {
        return controller->outlineViewController();
    }
    // Looks through the row's columns from the left and returns the first cell of the wanted
    // class, so a test need not know the column's identifier. The result is null when no column of
    // the row has such a cell.
    template <class Cell> Ref<Cell> cellAt(int row) {
        const auto& columns = outline->tableColumns();
        for (std::size_t column = 0; column < columns.size(); ++column)
            if (auto cell =
                    foundation::dynamicCast<Cell>(outline->viewAt(static_cast<int>(column), row, true)))
                return cell;
        return nullptr;
    }
    // The text of the cell in the named column, or "?" when the view there is not a text cell. The
    // "?" makes a wrong column or cell class fail as an ordinary text mismatch instead of going
    // through a null pointer.
    std::string textAt(int row, const std::string& columnIdentifier) {
        auto view = outline->viewAt(outline->column(columnIdentifier), row, true);
        auto cell = foundation::dynamicCast<velloran::FileTextTableCellView>(view);
        return cell ? cell->textTextField()->stringValue() : "?";
    }
};

} // namespace

TEST(KeywordInterfaceFiles, connectOnlyOutletsActionsAndKeysTheirClassesHave) {
    appkit::registerClasses();
    velloran::registerKitClasses();
    // The classes are registered before the loop because the files are checked against what those
    // classes offer.
    velloran::registerKeywordManagerClasses();
    for (const char* name : {"KeywordOutlineView", "KeywordManagerWindow", "KeywordEditItemWindow"}) {
        auto problems = appkit::checkInterfaceFile(std::string(VL_SOURCE_DIR) +
                                                   "/VelloranForPhotos/resources/" + name + ".ui.json");
        EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    }
}

// The outline shows the model's tree and follows every change of it, wherever it is made.
TEST_F(KeywordOutlineTest, followsTheTreeThroughTheModelsNotices) {
    fillTree();
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Places", "People"}));
    outline->expandItem(at({0}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Places", "  France", "  Spain", "People"}));

    struct Case {
        const char* name;
        std::function<void(KeywordOutlineTest&)> change;
        std::vector<std::string> rows;
    };
    // The cases build on each other: each starts from the tree the one before it left, so their
    // order matters. Things goes in at index 1, which makes People index 2 for the closed-keyword
    // case, and the later removal at index 1 takes Things out again. Italy goes in at index 2,
    // behind France 0 and Spain 1; then France, child 0, is removed.
    const Case cases[] = {
        {"a top-level keyword inserted",
         [](auto&) { keywords().insertItems({keyword("Things")}, 1); },
         {"Places", "  France", "  Spain", "Things", "People"}},
        {"a child inserted in an open keyword",
         [](auto& t) { t.at({0})->insertChildren({keyword("Italy")}, 2); },
         {"Places", "  France", "  Spain", "  Italy", "Things", "People"}},
        {"a child removed",
         [](auto& t) { t.at({0})->removeChildren(IndexSet{0}); },
         {"Places", "  Spain", "  Italy", "Things", "People"}},
        {"a child inserted in a closed keyword",
         [](auto& t) { t.at({2})->insertChildren({keyword("Ada")}, 0); },
         {"Places", "  Spain", "  Italy", "Things", "People"}},
        {"a top-level keyword removed",
         [](auto&) { keywords().removeItems(IndexSet{1}); },
         {"Places", "  Spain", "  Italy", "People"}},
        {"a notice the outline cannot read reloads everything",
         [](auto&) {
             // Posted by hand with only a name and a sender, so it does not say what changed. The
             // expected rows equal those of the case before: the full reload must also keep Places
             // open.
             foundation::NotificationCenter::defaultCenter().post(KeywordManager::didChangeItemsNotification,
                                                                  KeywordManager::shared());
         },
         {"Places", "  Spain", "  Italy", "People"}},
        {"the store loaded again", [](auto&) { keywords().load(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        // The rows are compared only after the window has settled, since the outline may follow a
        // notice later than the call that caused it.
        settle();
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(KeywordOutlineTest, everyRowCanOpenAndTheSelectionIsTheManagersSelectedKeyword) {
    fillTree();
    open();
    auto& source = *outlineController();
    EXPECT_TRUE(source.isItemExpandable(*outline, at({1, 0})))
        << "a keyword without children has a triangle too";
    EXPECT_TRUE(source.shouldShowOutlineCellForItem(*outline, at({1, 0})));

    outline->expandItem(at({0}));
    outline->expandItem(at({0, 0}));
    // With Places and France open, the rows are Places 0, France 1, Paris 2, Spain 3 and People 4,
    // so this click lands on row 2.
    ASSERT_TRUE(driver().clickRow(outline, rowOf(at({0, 0, 0}))));
    EXPECT_EQ(keywords().selectedItem(), at({0, 0, 0}));

    // Opening another branch moves the selected row; the selection stays on the keyword.
    outline->expandItem(at({1}));
    // Ada is selected first, so that setting Paris through the manager is a real change which the
    // outline has to follow. This checks the direction from model to outline; the click above
    // checked the one from outline to model.
    ASSERT_TRUE(driver().clickRow(outline, rowOf(at({1, 0}))));
    keywords().setSelectedItem(at({0, 0, 0}));
    settle();
    EXPECT_EQ(outline->selectedRowIndexes(), IndexSet(static_cast<std::size_t>(rowOf(at({0, 0, 0})))));

    // Collapsing the parent of the selected keyword hides it: nothing is selected any more.
    outline->collapseItem(at({0, 0}));
    EXPECT_EQ(keywords().selectedItem(), nullptr);
    EXPECT_TRUE(outline->selectedRowIndexes().isEmpty());
}

// Where a dragged keyword lands, and which drops are refused before and at the drop.
TEST_F(KeywordOutlineTest, dropsMoveAKeywordWhereTheUserDroppedIt) {
    using Operation = appkit::TableViewDropOperation;
    // With "on", the row is the keyword dropped onto; with "above", it is the gap before that row,
    // and 6 is the gap below the last row.
    struct Case {
        const char* name;
        const char* dragged; // A B C K K1 K2
        int row;
        Operation operation;
        std::string tree; // empty: refused, the tree unchanged
    };
    // A gap is counted with the dragged keyword still in place. A dropped above row 2 aims at
    // top-level index 2; once A is taken out that place is index 1, which gives B,A,C. C dropped
    // above row 1 needs no such shift, because it comes from behind the gap. K1 above row 5 aims
    // at index 1 of K, becomes index 0 after the removal, and so ends where it began.
    const Case cases[] = {
        {"onto a keyword: its first child", "B", 3, Operation::on, "A,C,K(B,K1,K2)"},
        {"down within the same parent", "A", 2, Operation::above, "B,A,C,K(K1,K2)"},
        {"down to just before a sibling's child", "K1", 5, Operation::above, "A,B,C,K(K1,K2)"},
        {"up within the same parent", "C", 1, Operation::above, "A,C,B,K(K1,K2)"},
        {"into another parent's gap", "A", 5, Operation::above, "B,C,K(K1,A,K2)"},
        {"below the last row: the top level", "K1", 6, Operation::above, "A,B,C,K(K2),K1"},
        {"onto itself", "K", 3, Operation::on, ""},
        {"onto one of its children", "K", 4, Operation::on, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the store discards the tree the previous case left, so openFlat inserts into an
        // empty list and the row numbers hold again. Nothing in this test saves the keywords.
        keywords().load();
        openFlat();
        const std::string before = describe(keywords().items());
        int from = -1;
        // The dragged row is found by name; the six names differ, so just one row can match.
        for (int row = 0; row < outline->numberOfRows(); ++row)
            if (foundation::dynamicCast<KeywordItem>(outline->itemAtRow(row))->name() == c.dragged)
                from = row;
        ASSERT_GE(from, 0);
        const bool accepted =
            driver().dragRows(outline, IndexSet(static_cast<std::size_t>(from)), outline, c.row, c.operation);
        settle();
        // Acceptance is judged by the case's tree and not by whether the tree changed: K1 dropped
        // just before K2 is accepted although the result looks the same as before.
        EXPECT_EQ(accepted, !c.tree.empty());
        EXPECT_EQ(describe(keywords().items()), c.tree.empty() ? before : c.tree);
    }
}

TEST_F(KeywordOutlineTest, aChildIndexPastTheEndAppendsAndBadDragsAreRefused) {
    openFlat();
    auto& source = *outlineController();
    // Begins a drag without dropping it, so the test can hand the controller targets and indexes
    // that a mouse drag would not produce.
    auto drag = [&](int row) { return outline->beginDraggingRows(IndexSet(static_cast<std::size_t>(row))); };

    auto session = drag(rowOf(at({1})));
    ASSERT_TRUE(session);
    // K has two children, so index 99 is cut down to the end. B leaves the top level in the same
    // move, which shifts K from index 3 to 2; the drop still reaches K because the target is the
    // keyword itself and not its index.
    EXPECT_TRUE(source.acceptDrop(*outline, *session->info(), at({3}), 99));
    session->cancel();
    settle();
    EXPECT_EQ(describe(keywords().items()), "A,C,K(K1,K2,B)");

    // A drag whose rows changed since it began, one from another window's outline, and one whose data is
    // not an archive of rows all name other keywords than the user dragged.
    session = drag(rowOf(at({0})));
    // A was row 0 when the drag began, and now New is. A drop that went by the row number alone
    // would move New.
    keywords().insertItems({keyword("New")}, 0);
    settle();
    EXPECT_EQ(source.validateDrop(*outline, *session->info(), nullptr, 0), appkit::DragOperation::none);
    EXPECT_FALSE(source.acceptDrop(*outline, *session->info(), nullptr, 0));
    session->cancel();

    auto other = make<velloran::KeywordManagerWindowController>();
    other->window();
    auto otherOutline = other->outlineViewController()->outlineView();
    session = otherOutline->beginDraggingRows(IndexSet(0));
    EXPECT_FALSE(source.acceptDrop(*outline, *session->info(), nullptr, 0));
    session->cancel();

    auto pasteboard = appkit::Pasteboard::withUniqueName();
    auto item = make<appkit::PasteboardItem>();
    // The item carries the type the outline looks for, so the refusal has to come from reading the
    // data and not from a missing type.
    item->setData(foundation::dataFromString("not an archive"),
                  KeywordOutlineViewController::keywordOutlineViewRowPBType());
    pasteboard->writeObjects({item});
    session = appkit::DraggingSession::begin(outline, pasteboard, appkit::dragOperationEvery);
    EXPECT_EQ(source.validateDrop(*outline, *session->info(), nullptr, 0), appkit::DragOperation::none);
    EXPECT_FALSE(source.acceptDrop(*outline, *session->info(), nullptr, 0));
    session->cancel();
    // Only the insertion of New shows here: none of the refused drops left a trace in the tree.
    EXPECT_EQ(describe(keywords().items()), "New,A,C,K(K1,K2,B)");
}

TEST_F(KeywordOutlineTest, aDropThatWouldMakeTheTreeTooDeepIsRefused) {
    Ref<KeywordItem> deep = keyword("deep");
    // Starts from one keyword and wraps it maximumDepth - 1 times, which gives a chain of exactly
    // maximumDepth levels. If the limit were 4, the loop would run for levels 1, 2 and 3.
    for (std::size_t level = 1; level < KeywordItem::maximumDepth; ++level)
        deep = keyword("level", {deep});
    ASSERT_TRUE(keywords().insertItems({deep, keyword("Two", {keyword("Child")})}, 0));
    open();
    outline->expandItem(at({1}));
    auto deepest = at({0});
    while (!deepest->children().empty())
        deepest = deepest->children()[0];
    auto session = outline->beginDraggingRows(IndexSet(static_cast<std::size_t>(rowOf(at({1})))));
    auto& source = *outlineController();
    // Index -1 means onto the keyword itself, not into a gap between its children. Below the top
    // of the chain, Two is at level 2 and Child at level 3, which is allowed. Below the deepest
    // keyword, Two alone would already be one level past the limit, and Child two.
    EXPECT_EQ(source.validateDrop(*outline, *session->info(), at({0}), -1), appkit::DragOperation::generic);
    EXPECT_EQ(source.validateDrop(*outline, *session->info(), deepest, -1), appkit::DragOperation::none);
    EXPECT_FALSE(source.acceptDrop(*outline, *session->info(), deepest, -1));
    session->cancel();
    EXPECT_EQ(keywords().items().size(), 2u) << "nothing was taken out";
}

// The delete key and a double click go to the window; the arrows move the outline's selection.
TEST_F(KeywordOutlineTest, keysAndDoubleClicksReachTheWindow) {
    fillTree();
    open();
    ASSERT_TRUE(driver().clickRow(outline, 0));
    // Both top-level keywords are closed, so the row below Places is People and not France.
    ASSERT_TRUE(driver().pressDown(window));
    EXPECT_EQ(keywords().selectedItem(), at({1}));
    ASSERT_TRUE(driver().pressKey(window, 51, "\x7f"));
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain)");
    EXPECT_EQ(keywords().selectedItem(), nullptr);
    ASSERT_TRUE(driver().doubleClickRow(outline, 0));
    auto sheet = editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->keywordItem(), at({0}));
    // The window under the sheet takes no keys: the delete key removes nothing while the sheet is open.
    window->sendEvent(appkit::Event::key(51, "\x7f"));
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain)");
    // Cancelled, so the sheet does not stay open past the test and Places keeps its name.
    driver().endSheet(sheet->window(), appkit::modalResponseCancel);
}

// What each cell shows, and that a cell follows its own keyword without the outline reloading.
TEST_F(KeywordOutlineTest, cellsShowTheirKeywordAndRedrawOnlyTheirOwnRow) {
    // The two flags after the children are header and person, in that order: Sea is a header with
    // two synonyms, Ada a person with none. Each flag column is thus seen with both "yes" and
    // "no".
    ASSERT_TRUE(keywords().insertItems(
        {keyword("Sea", {}, true, false, {"Ocean", "Mer"}), keyword("Ada", {}, false, true)}, 0));
    open();
    using velloran::KeywordInfoTableCellView;
    using velloran::KeywordNameTableCellView;
    const std::string header(KeywordInfoTableCellView::header.columnIdentifier);
    const std::string person(KeywordInfoTableCellView::person.columnIdentifier);
    const std::string synonyms(KeywordInfoTableCellView::synonyms.columnIdentifier);
    EXPECT_EQ(textAt(0, KeywordNameTableCellView::columnIdentifier()), "Sea");
    EXPECT_EQ(textAt(0, header), "yes");
    EXPECT_EQ(textAt(0, person), "no");
    EXPECT_EQ(textAt(0, synonyms), "2");
    EXPECT_EQ(textAt(1, header), "no");
    EXPECT_EQ(textAt(1, person), "yes");
    EXPECT_EQ(textAt(1, synonyms), "0");

    // Both the reload count and Ada's cell are kept from before the changes. An equal count shows
    // that the outline did not reload, and the same cell object shows that the other row was not
    // rebuilt.
    const auto generation = outline->contentGeneration();
    auto otherName = cellAt<KeywordNameTableCellView>(1);
    at({0})->setName("Ocean Sea");
    at({0})->setPerson(true);
    at({0})->setSynonyms({});
    // Read with no settle() in between: the cells must show the new values as soon as the setters
    // have returned.
    EXPECT_EQ(textAt(0, KeywordNameTableCellView::columnIdentifier()), "Ocean Sea");
    EXPECT_EQ(textAt(0, person), "yes");
    EXPECT_EQ(textAt(0, synonyms), "0");
    EXPECT_EQ(outline->contentGeneration(), generation) << "no reload of the outline";
    EXPECT_EQ(cellAt<KeywordNameTableCellView>(1), otherName);
    EXPECT_EQ(textAt(1, KeywordNameTableCellView::columnIdentifier()), "Ada");

    // Without a keyword the flag cells read as set, and the counts as none.
    auto headerCell =
        make<KeywordInfoTableCellView>(KeywordInfoTableCellView::header, graphics::Rect(0, 0, 70, 24));
    // The cell is made in code and not loaded from an interface file, so awakeFromNib is called by
    // hand before a value is set.
    headerCell->awakeFromNib();
    headerCell->setObjectValue(std::string("not a keyword"));
    EXPECT_EQ(headerCell->textTextField()->stringValue(), "yes");
    auto synonymsCell =
        make<KeywordInfoTableCellView>(KeywordInfoTableCellView::synonyms, graphics::Rect(0, 0, 70, 24));
    synonymsCell->awakeFromNib();
    synonymsCell->setObjectValue(std::any());
    EXPECT_EQ(synonymsCell->textTextField()->stringValue(), "0");
}

// The row menu acts on the row's own keyword; while a keyword sheet is open only delete is offered.
TEST_F(KeywordOutlineTest, theRowMenuActsOnItsRowAndOffersOnlyDeleteWhileASheetIsOpen) {
    fillTree();
    open();
    // Row 0 is selected while the menu cell is taken from row 1, so the test can tell the row's
    // keyword, People, from the selected one, Places.
    ASSERT_TRUE(driver().clickRow(outline, 0));
    auto more = cellAt<velloran::KeywordMoreTableCellView>(1);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->windowController(), controller);
    auto item = [&](const char* action) {
        return more->validateMenuItem(make<appkit::MenuItem>("x", action));
    };
    EXPECT_TRUE(item("createKeyword:"));
    EXPECT_TRUE(item("editKeyword:"));
    EXPECT_TRUE(item("deleteKeywords:"));
    EXPECT_FALSE(item("copy:"));

    more->createKeyword(nullptr);
    auto sheet = editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(item("createKeyword:"));
    EXPECT_FALSE(item("editKeyword:"));
    EXPECT_TRUE(item("deleteKeywords:"));
    ASSERT_TRUE(driver().type(
        foundation::dynamicCast<appkit::TextField>(driver().view(sheet->window()->contentView(), "name")),
        "Grace"));
    ASSERT_TRUE(driver().clickControl(sheet->window(), "validateEdition:"));
    settle();
    EXPECT_EQ(describe(keywords().items()), "Places(France(Paris),Spain),People(Ada,Grace)")
        << "a child of the row's keyword, not of the selected one";

    // Outside a keyword manager window the cell offers nothing.
    auto loose = make<velloran::KeywordMoreTableCellView>(graphics::Rect(0, 0, 40, 24));
    // The cell gets a real keyword, so what makes it refuse is the lack of a window and not the
    // lack of a keyword.
    loose->setObjectValue(Ref<foundation::Object>(at({0})));
    EXPECT_FALSE(loose->validateMenuItem(make<appkit::MenuItem>("x", "deleteKeywords:")));
    // Called although validation refused it: the action must also do nothing by itself, and Places
    // and People both remain.
    loose->deleteKeywords(nullptr);
    EXPECT_EQ(keywords().items().size(), 2u);
}

} // namespace keyword_outline_view_controller_tests
