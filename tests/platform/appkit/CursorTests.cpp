/*
 * Asks a window which pointer belongs at a point, and checks that dragging from where a resize
 * pointer shows really resizes. Every test adds its views to a new 400 by 300 window and gives
 * nearly all its points in a view's own coordinates, which the fixture converts to the window's.
 * The pointer is a plain query and needs no events; a drag goes through the shared application as
 * a press, one move and a release.
 */
#include "AppKitFixture.h"

#include <appkit/SplitView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/Window.h>

#include <string>

namespace cursor_tests {

using namespace appkit;
using foundation::make;

namespace {

class CursorTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        window->makeKeyAndOrderFront();
    }
    // The point's cursor, the point given in the view's own coordinates.
    Cursor at(const Ref<View>& view, graphics::Point point) {
        return window->cursorAt(view->convertPointTo(point, nullptr));
    }
    void drag(const Ref<View>& view, graphics::Point from, graphics::Point to) {
        for (auto [type, point] : {std::pair{EventType::leftMouseDown, from},
                                   {EventType::leftMouseDragged, to},
                                   {EventType::leftMouseUp, to}}) {
            auto event = Event::mouse(type, view->convertPointTo(point, nullptr));
            // Event::mouse gets just a type and a point, so the window is set by hand before the
            // application is handed the event.
            event.window = window;
            Application::shared()->sendEvent(event);
        }
    }

    Ref<Window> window;
};

} // namespace

TEST_F(CursorTest, anIBeamShowsOverTextOnlyWhereOneCanTypeOrSelect) {
    auto field = TextField::textFieldWithString("type here");
    field->setFrame({10, 250, 200, 24});
    auto label = TextField::labelWithString("Label");
    label->setFrame({10, 200, 200, 24});
    auto text = make<TextView>();
    text->setFrame({10, 10, 200, 100});
    for (auto& view : std::initializer_list<Ref<View>>{field, label, text})
        window->contentView()->addSubview(view);
    EXPECT_EQ(at(field, {5, 5}), Cursor::iBeam);
    EXPECT_EQ(at(label, {5, 5}), Cursor::arrow);
    EXPECT_EQ(at(text, {50, 50}), Cursor::iBeam);
    // All three views end at x = 210, so this point has nothing but the content view under it.
    EXPECT_EQ(window->cursorAt({300, 150}), Cursor::arrow);
    field->setEnabled(false);
    EXPECT_EQ(at(field, {5, 5}), Cursor::arrow);
    EXPECT_STREQ(desktopCursorName(Cursor::iBeam), "text");

    // A window that shows a sheet takes no pointer of its own.
    auto sheet = make<Window>(graphics::Rect(0, 0, 100, 100), windowStyle::titled);
    window->beginSheet(sheet);
    // The text view gave an I-beam at this very point before, so the arrow comes from the sheet.
    EXPECT_EQ(at(text, {50, 50}), Cursor::arrow);
    window->endSheet(sheet);
}

TEST_F(CursorTest, aSplitViewsDividerShowsTheResizeCursorAndMovesWithADrag) {
    auto split = make<SplitView>(graphics::Rect(0, 0, 400, 300));
    window->setContentView(split);
    auto left = TextField::textFieldWithString("left");
    auto right = make<View>(graphics::Rect(0, 0, 200, 300));
    left->setFrame({0, 0, 200, 300});
    split->addSubview(left);
    split->addSubview(right);
    double divider = split->positionOfDivider(0);
    EXPECT_EQ(at(split, {divider, 100}), Cursor::resizeLeftRight);
    EXPECT_EQ(at(split, {divider - 2, 100}), Cursor::resizeLeftRight) << "a thin divider has a grip";
    EXPECT_EQ(at(split, {divider - 20, 100}), Cursor::iBeam) << "over the field in the left pane";
    // The press lands one point left of the divider and the pointer moves 60, so the divider must
    // end at divider + 60 and not under the pointer at divider + 59.
    drag(split, {divider - 1, 100}, {divider + 59, 100});
    EXPECT_NEAR(split->positionOfDivider(0), divider + 60, 0.01);
    split->setVertical(false);
    EXPECT_EQ(at(split, {100, split->positionOfDivider(0)}), Cursor::resizeUpDown);
}

TEST_F(CursorTest, aColumnsRightEdgeShowsTheResizeCursorAndADragWidensTheColumn) {
    auto table = make<TableView>(graphics::Rect(0, 0, 400, 300));
    window->contentView()->addSubview(table);
    auto name = make<TableColumn>("Name");
    name->setWidth(120);
    name->setMaxWidth(200);
    auto fixed = make<TableColumn>("Fixed");
    // Equal limits leave no room to resize, so this column's edge keeps the arrow below.
    fixed->setMinWidth(80);
    fixed->setMaxWidth(80);
    table->addTableColumn(name);
    table->addTableColumn(fixed);
    double edge = table->rectOfColumn(0).maxX();
    EXPECT_EQ(at(table, {edge, 10}), Cursor::resizeLeftRight);
    EXPECT_EQ(at(table, {edge - 30, 10}), Cursor::arrow);
    EXPECT_EQ(at(table, {table->rectOfColumn(1).maxX(), 10}), Cursor::arrow) << "a column of one width";
    // Added to the width of 120, a drag of 200 would make 320; the maximum stops it at 200.
    drag(table, {edge, 10}, {edge + 200, 10});
    EXPECT_EQ(name->width(), 200) << "no wider than its maximum";
    EXPECT_EQ(table->selectedRow(), -1) << "resizing selects nothing";
}

} // namespace cursor_tests
