/*
 * Drags rows from one table to another and checks what the destination takes, what it refuses and
 * what the source hears at the end. A RowList is the data source at both ends: it writes the
 * dragged indexes to the pasteboard on one side, and on the other it judges the place, reads the
 * payload at the drop and records the outcome for the tests to inspect. Several tests run a
 * dragging session directly through drag(); one sends mouse events instead, and others ask just
 * which row or view a point would drop on.
 */
#include <appkit/Application.h>
#include <appkit/DraggingSession.h>
#include <appkit/Event.h>
#include <appkit/Pasteboard.h>
#include <appkit/TableColumn.h>
#include <appkit/TableRowDrag.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

#include <foundation/KeyedArchiver.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace drag_and_drop_tests {

using namespace appkit;
using foundation::IndexSet;
using foundation::make;

namespace {

const PasteboardType& rowType() {
    // Static because makeRunUniquePasteboardType() gives another type on another call, even for
    // the same name, and both ends must use the same one.
    static const PasteboardType type = makeRunUniquePasteboardType("private.testRow");
    return type;
}

// Both ends of a row drag, after the system's pattern: rows travel as the archived index set under the
// private type; drops between rows move, drops on a row are refused.
class RowList : public foundation::Object, public TableViewDataSource {
    VL_OBJECT(RowList, foundation::Object)
public:
    std::vector<std::string> rows;
    // What the drag writes instead of the real rows, to play an outside payload.
    std::optional<foundation::Data> forgedPayload;
    PasteboardType writtenType{rowType()};
    int validations{0};
    // Filled whenever the table calls acceptDrop(), even for a payload that is rejected, so a
    // value here does not mean success; the payload's problem and rows tell that.
    std::optional<std::pair<int, RowDragPayload>> accepted;
    // Written on the source's list at the end of a drag; none means it came to nothing.
    std::optional<DragOperation> ended;

    int numberOfRows(TableView&) override { return static_cast<int>(rows.size()); }
    bool writeRowsWith(TableView&, const IndexSet& indexes, Pasteboard& pasteboard) override {
        if (forgedPayload) {
            auto item = make<PasteboardItem>();
            item->setData(*forgedPayload, writtenType);
            return pasteboard.writeObjects({item});
        }
        return TableRowDrag::write(pasteboard, indexes, writtenType);
    }
    DragOperation validateDrop(TableView&, DraggingInfo&, int, TableViewDropOperation operation) override {
        ++validations;
        return operation == TableViewDropOperation::above ? DragOperation::move : DragOperation::none;
    }
    bool acceptDrop(TableView&, DraggingInfo& info, int row, TableViewDropOperation) override {
        auto source = foundation::dynamicCast<TableView>(info.draggingSource());
        auto* list = source ? dynamic_cast<RowList*>(source->dataSource().get()) : nullptr;
        // The indexes name rows of the source, so it is the source's row count at the time of the
        // drop that is passed. Without a source table, or with another kind of data source, list
        // is null and the count is 0.
        auto payload = TableRowDrag::read(info, rowType(), list ? list->rows.size() : 0);
        accepted = {row, payload};
        return static_cast<bool>(payload);
    }
    void draggingSessionEnded(TableView&, DraggingInfo&, DragOperation operation) override {
        ended = operation;
    }

protected:
    RowList() = default;
};

// The members are public because the payload test's cases change them through a DragAndDropTest
// reference, which C++ does not allow a derived test class for protected members.
class DragAndDropTest : public ::testing::Test {
public:
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        Pasteboard::resetAllForTesting();
        for (auto* slot : {&source, &destination}) {
            *slot = make<TableView>(graphics::Rect{0, 0, 120, 0});
            (*slot)->addTableColumn(make<TableColumn>("Name"));
        }
        sourceRows = make<RowList>();
        sourceRows->rows = {"a", "b", "c", "d"};
        destinationRows = make<RowList>();
        destinationRows->rows = {"w", "x", "y", "z"};
        source->setDataSource(sourceRows);
        destination->setDataSource(destinationRows);
        destination->registerForDraggedTypes({rowType()});
        source->reloadData();
        destination->reloadData();
    }

    // Carries the rows through one whole drag without mouse events: begin, hover, release. False
    // means either that no session began or that the drop was refused. duringDrag runs between
    // hover and release and may even let go of the source table, so from there on just the session
    // is used.
    bool drag(const IndexSet& rows, int row, TableViewDropOperation operation,
              const std::function<void()>& duringDrag = {}) {
        auto session = source->beginDraggingRows(rows);
        if (!session) return false;
        session->moveOver(destination, destination->dropLocationInWindow(row, operation));
        if (duringDrag) duringDrag();
        return session->drop();
    }

    Ref<TableView> source;
    Ref<TableView> destination;
    Ref<RowList> sourceRows;
    Ref<RowList> destinationRows;
};

} // namespace

TEST_F(DragAndDropTest, rowsDroppedBetweenRowsArriveWithTheirIndexes) {
    ASSERT_TRUE(drag(IndexSet{0, 2}, 3, TableViewDropOperation::above));
    ASSERT_TRUE(destinationRows->accepted);
    EXPECT_EQ(destinationRows->accepted->first, 3);
    EXPECT_EQ(destinationRows->accepted->second.rows, (IndexSet{0, 2}));
    EXPECT_EQ(sourceRows->ended, DragOperation::move);
    // The gap after the last row is a drop "above" the row count.
    destinationRows->accepted.reset();
    ASSERT_TRUE(drag(IndexSet{1}, 4, TableViewDropOperation::above));
    EXPECT_EQ(destinationRows->accepted->first, 4);
}

TEST_F(DragAndDropTest, dropsOnARowAndDragsOfOtherTypesAreRefused) {
    EXPECT_FALSE(drag(IndexSet{1}, 2, TableViewDropOperation::on));
    // The list is asked once and answers none, so acceptDrop() is not called.
    EXPECT_EQ(destinationRows->validations, 1);
    EXPECT_FALSE(destinationRows->accepted);
    EXPECT_EQ(sourceRows->ended, DragOperation::none);

    // A drag from another run carries another private type: the table never even asks its source.
    sourceRows->writtenType = makeRunUniquePasteboardType("private.testRow");
    EXPECT_FALSE(drag(IndexSet{1}, 2, TableViewDropOperation::above));
    EXPECT_EQ(destinationRows->validations, 1);
    EXPECT_FALSE(destinationRows->accepted);
}

TEST_F(DragAndDropTest, payloadsThatNameOtherRowsThanTheDraggedOnesAreRejected) {
    // The payload comes from outside the drop's table: whatever names rows that are not there now, or
    // rows that changed since the drag began, must not reach the model.
    struct Case {
        const char* name;
        // Takes the place of the real rows; when unset, the genuine payload travels and duringDrag
        // makes it out of date.
        std::optional<foundation::Data> payload;
        std::function<void(DragAndDropTest&)> duringDrag;
        RowDragProblem problem;
    };
    const std::vector<Case> cases{
        {"an index past the end",
         foundation::KeyedArchiver::archive(IndexSet{1, 4}),
         {},
         RowDragProblem::outOfRange},
        {"a huge index",
         foundation::KeyedArchiver::archive(IndexSet{foundation::IndexSet::maxIndex - 1}),
         {},
         RowDragProblem::outOfRange},
        {"no rows", foundation::KeyedArchiver::archive(IndexSet{}), {}, RowDragProblem::empty},
        {"bytes that are no archive",
         foundation::Data{'V', 'L', 'K', 'A', 1, 1, 9, 0, 0, 0},
         {},
         RowDragProblem::unreadable},
        {"rows that changed during the drag", std::nullopt,
         [](DragAndDropTest& test) {
             // Row 1 is still in range in the list of five, so a range check alone would let it
             // pass.
             test.sourceRows->rows.push_back("e");
             test.source->reloadData();
         },
         RowDragProblem::stale},
        {"rows whose source went away", std::nullopt,
         [](DragAndDropTest& test) {
             // With the data source gone too, acceptDrop() finds no list and passes a count of 0.
             test.source->setDataSource(nullptr);
             test.source.reset();
         },
         RowDragProblem::stale},
    };
    for (const auto& c : cases) {
        // Each case needs new tables and lists, since one before may have changed the rows or
        // released the source.
        SetUp();
        sourceRows->forgedPayload = c.payload;
        bool dropped = drag(IndexSet{1}, 1, TableViewDropOperation::above, [&] {
            if (c.duringDrag) c.duringDrag(*this);
        });
        EXPECT_FALSE(dropped) << c.name;
        ASSERT_TRUE(destinationRows->accepted) << c.name;
        EXPECT_EQ(destinationRows->accepted->second.problem, c.problem) << c.name;
        // One bad index rejects the whole payload: of {1, 4}, row 1 exists among the four, yet
        // does not come through.
        EXPECT_TRUE(destinationRows->accepted->second.rows.isEmpty()) << c.name;
    }
}

TEST_F(DragAndDropTest, theLocationOfADragPicksTheRowAndTheOperation) {
    // Rows are 17 points and 2 of spacing: the middle of a row drops on it, its edges beside it.
    struct Case {
        double y;
        int row;
        TableViewDropOperation operation;
    };
    // Rows follow every 19 points, so 28 is about the middle of row 1 and means on it, while 18
    // and 20 lie at its upper edge and mean above it. 75 is just short of 4 * 19 = 76, where the
    // four rows end. Points before the first row or past the last, such as -5 and 300, are held to
    // the gaps 0 and 4.
    const Case cases[] = {{-5, 0, TableViewDropOperation::above}, {1, 0, TableViewDropOperation::above},
                          {9, 0, TableViewDropOperation::on},     {18, 1, TableViewDropOperation::above},
                          {20, 1, TableViewDropOperation::above}, {28, 1, TableViewDropOperation::on},
                          {75, 4, TableViewDropOperation::above}, {300, 4, TableViewDropOperation::above}};
    for (const auto& c : cases) {
        auto target = destination->dropTarget({10, c.y});
        EXPECT_EQ(target.first, c.row) << "y = " << c.y;
        EXPECT_EQ(target.second, c.operation) << "y = " << c.y;
    }
    // The way back: the point that dropLocationInWindow() gives for a row and an operation, as
    // used by drag(), must pick the same pair. Past the last row there is no row to drop on, so at
    // 4 a drop on the row turns into one above it.
    for (int row = 0; row <= 4; ++row) {
        for (auto operation : {TableViewDropOperation::above, TableViewDropOperation::on}) {
            auto location =
                destination->convertPointFrom(destination->dropLocationInWindow(row, operation), nullptr);
            auto target = destination->dropTarget(location);
            EXPECT_EQ(target.first, row);
            EXPECT_EQ(target.second, row == 4 ? TableViewDropOperation::above : operation);
        }
    }
}

TEST_F(DragAndDropTest, aSourceMaskWithoutMoveTurnsAMoveIntoNothing) {
    // The list answers move but the source allows copy alone; nothing is common to both, so the
    // drop is refused before acceptDrop().
    source->setDraggingSourceOperationMask(maskOf(DragOperation::copy), true);
    EXPECT_FALSE(drag(IndexSet{0}, 1, TableViewDropOperation::above));
    EXPECT_FALSE(destinationRows->accepted);
}

TEST_F(DragAndDropTest, aMouseDragCarriesTheSelectedRowsToWhereTheButtonGoesUp) {
    // The person presses on a selected row of a selection of two, carries it over the other list's
    // gap before its third row (a line shows there) and lets go: both rows arrive there. A press that
    // does not move selects only the pressed row, when the button goes up.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 120), windowStyle::titled);
    source->setFrameOrigin({0, 0});
    destination->setFrameOrigin({150, 0});
    window->contentView()->addSubview(source);
    window->contentView()->addSubview(destination);
    source->setAllowsMultipleSelection(true);
    source->selectRowIndexes(IndexSet{0, 2}, false);
    auto atRow = [](const Ref<TableView>& table, int row, double fraction) {
        auto rect = table->rectOfRow(row);
        return table->convertPointTo({rect.midX(), rect.minY() + rect.height() * fraction}, nullptr);
    };
    auto send = [&](EventType type, graphics::Point at) {
        auto event = Event::mouse(type, at);
        event.window = window;
        Application::shared()->sendEvent(event);
    };
    const auto press = atRow(source, 2, 0.5);
    send(EventType::leftMouseDown, press);
    // Narrowing the selection to the pressed row has to wait for the release, or the press would
    // leave row 2 alone to drag.
    EXPECT_EQ(source->selectedRowIndexes(), (IndexSet{0, 2})) << "the press dropped the selection to drag";
    send(EventType::leftMouseDragged, {press.x + 2, press.y});
    EXPECT_EQ(destinationRows->validations, 0) << "a move of two points is still a click";
    // A tenth into row 2 is near enough its upper edge to mean the gap before it; at the middle
    // the drop would be on the row and refused.
    const auto gap = atRow(destination, 2, 0.1);
    send(EventType::leftMouseDragged, {(press.x + gap.x) / 2, gap.y});
    send(EventType::leftMouseDragged, gap);
    EXPECT_GT(destinationRows->validations, 0);
    ASSERT_FALSE(destination->subviews().empty());
    const auto& line = destination->subviews().back();
    EXPECT_FALSE(line->isHidden());
    EXPECT_NEAR(line->frame().midY(), destination->rectOfRow(2).minY(), 1.5)
        << "the drop line is not at the gap";
    send(EventType::leftMouseUp, gap);
    ASSERT_TRUE(destinationRows->accepted);
    EXPECT_EQ(destinationRows->accepted->first, 2);
    EXPECT_EQ(destinationRows->accepted->second.rows, (IndexSet{0, 2}));
    EXPECT_EQ(sourceRows->ended, DragOperation::move);
    EXPECT_TRUE(line->isHidden()) << "the drop line stayed after the drop";

    // Cleared so that the checks below cannot see the first drop.
    destinationRows->accepted.reset();
    send(EventType::leftMouseDown, press);
    send(EventType::leftMouseUp, press);
    EXPECT_EQ(source->selectedRowIndexes(), IndexSet{2});
    EXPECT_FALSE(destinationRows->accepted);

    // Let go over no list: nothing drops, and the source hears the drag came to nothing.
    send(EventType::leftMouseDown, atRow(source, 1, 0.5));
    // The lists cover x from 0 to 120 and from 150 on, so 140 and 145 fall between them.
    send(EventType::leftMouseDragged, {140, 60});
    send(EventType::leftMouseDragged, {145, 110});
    send(EventType::leftMouseUp, {145, 110});
    EXPECT_FALSE(destinationRows->accepted);
    // The field still held move from the first drag, so this is a new report.
    EXPECT_EQ(sourceRows->ended, DragOperation::none);
}

TEST_F(DragAndDropTest, aDragFromOutsideFindsTheInnermostViewThatTakesItsTypesUnlessASheetBlocksTheWindow) {
    // Files dragged in from another program go to the view under the pointer that registered for them,
    // through whatever lies on top of it; a window that shows a sheet takes nothing until the sheet ends.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 120), windowStyle::titled);
    auto takesFiles = make<TableView>(graphics::Rect(0, 0, 140, 120));
    takesFiles->registerForDraggedTypes({PasteboardTypes::fileURL});
    auto cover = make<View>(graphics::Rect(10, 10, 40, 40));
    takesFiles->addSubview(cover);
    window->contentView()->addSubview(takesFiles);
    destination->setFrameOrigin({150, 0});
    window->contentView()->addSubview(destination);
    const std::vector<PasteboardType> files{PasteboardTypes::fileURL};
    // The cover registered for nothing, so the search has to go on to the table that holds it.
    const auto overCover = cover->convertPointTo({20, 20}, nullptr);
    EXPECT_EQ(DraggingSession::destinationAt(*window, overCover, files), takesFiles);
    EXPECT_EQ(DraggingSession::destinationAt(*window, destination->convertPointTo({10, 10}, nullptr), files),
              nullptr)
        << "a list that takes only rows took files";
    auto sheet = make<Window>(graphics::Rect(0, 0, 100, 50), windowStyle::titled);
    window->beginSheet(sheet);
    // Same point and types as before, so the sheet alone makes the difference.
    EXPECT_EQ(DraggingSession::destinationAt(*window, overCover, files), nullptr);
    window->endSheet(sheet);
    EXPECT_EQ(DraggingSession::destinationAt(*window, overCover, files), takesFiles);
}

} // namespace drag_and_drop_tests
