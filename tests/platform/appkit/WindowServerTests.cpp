#include "AppKitFixture.h"

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/FocusRing.h>
#include <appkit/Layer.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/PopUpButton.h>
#include <appkit/Popover.h>
#include <appkit/ScrollView.h>
#include <appkit/SegmentedControl.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <graphics/Bitmap.h>
#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/Image.h>
#include <graphics/RecordingContext.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace window_server_tests {

using namespace appkit;
using foundation::make;

namespace {

// A desktop that writes down what the model asked of it.
class RecordingServer final : public WindowServer {
public:
    void windowDidOrderFront(Window& window) override { calls.push_back("front " + window.title()); }
    void windowDidOrderOut(Window& window) override { calls.push_back("out " + window.title()); }
    void windowDidChange(Window& window, WindowChange change) override {
        calls.push_back(std::string("change ") + (change == WindowChange::title     ? "title"
                                                  : change == WindowChange::frame   ? "frame"
                                                  : change == WindowChange::minSize ? "minSize"
                                                                                    : "style"));
    }
    void windowNeedsDisplay(Window&, const graphics::Rect& rect) override { damage.push_back(rect); }
    void windowDidScrollRect(Window&, const graphics::Rect& rect, graphics::Size offset) override {
        scrolls.push_back({rect, offset});
        // What a desktop that moves no pixels does: it draws the rectangle again.
        damage.push_back(rect);
    }
    void menuDidOpen(Menu& menu) override { calls.push_back("menu open " + menu.title()); }
    void menuDidClose(Menu& menu) override { calls.push_back("menu close " + menu.title()); }
    void popoverDidShow(Popover&) override { calls.push_back("popover show"); }
    void popoverDidClose(Popover&) override { calls.push_back("popover close"); }
    void modalSessionDidBegin(Window& window) override { calls.push_back("modal " + window.title()); }
    void modalSessionDidEnd(Window& window) override { calls.push_back("modal end " + window.title()); }
    void generalPasteboardDidChange(Pasteboard& pasteboard) override {
        calls.push_back("pasteboard " + pasteboard.name());
    }

    struct Scroll {
        graphics::Rect rect;
        graphics::Size offset;
    };
    std::vector<std::string> calls;
    std::vector<graphics::Rect> damage;
    std::vector<Scroll> scrolls;
};

// Rows of names, each in a cell with a label.
class Names : public foundation::Object, public TableViewDataSource, public TableViewDelegate {
    VL_OBJECT(Names, foundation::Object)
public:
    std::vector<std::string> names;
    int numberOfRows(TableView&) override { return static_cast<int>(names.size()); }
    Ref<View> viewFor(TableView& table, const Ref<TableColumn>&, int row) override {
        auto cell = foundation::dynamicCast<TableCellView>(table.makeView("Cell", selfRef()));
        if (cell) cell->textField()->setStringValue(names.at(static_cast<std::size_t>(row)));
        return cell;
    }

protected:
    Names() = default;
};

class WindowServerTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        WindowServer::install(&server);
    }
    void TearDown() override {
        WindowServer::install(nullptr);
        AppKitTest::TearDown();
    }
    RecordingServer server;
};

// A window of the usual parts, on the desktop.
struct Parts {
    Ref<Window> window;
    Ref<TextField> field;
    Ref<TextField> label;
    Ref<Button> button;
    Ref<Button> checkbox;
    Ref<View> box;
    // A layer inside the box's, as a grid cell draws its picture and selection ring.
    Ref<Layer> mark;
    Ref<SegmentedControl> segments;
    Ref<TableView> table;
    Ref<ScrollView> scroll;
    Ref<Names> names;
};

Parts makeParts() {
    Parts parts;
    parts.window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
    parts.window->setTitle("Parts");
    parts.window->setSubtitle("Presets in all: 1");
    // A toolbar gives the window its title area, which draws the title and the subtitle.
    auto toolbar = make<Toolbar>("parts");
    auto create = make<ToolbarItem>("create");
    create->setLabel("Create");
    create->setImage(graphics::Image::systemSymbol("plus"));
    toolbar->insertItem(create, 0);
    parts.window->setToolbar(toolbar);
    auto content = parts.window->contentView();
    parts.field = TextField::textFieldWithString("Some text");
    parts.field->setFrame({10, 260, 200, 24});
    parts.label = TextField::labelWithString("A label");
    parts.label->setFrame({220, 262, 170, 20});
    parts.button = Button::withTitle("Apply", nullptr, foundation::Selector());
    parts.button->setFrame({10, 220, 90, 28});
    parts.checkbox = Button::checkbox("Keep", nullptr, foundation::Selector());
    parts.checkbox->setFrame({110, 224, 90, 20});
    parts.box = make<View>(graphics::Rect(300, 220, 40, 30));
    parts.box->setWantsLayer(true);
    parts.box->layer()->setBackgroundColor(graphics::Color::systemBlueColor());
    parts.mark = make<Layer>();
    parts.mark->setFrame({5, 5, 20, 12});
    parts.box->layer()->addSublayer(parts.mark);
    parts.segments = make<SegmentedControl>(graphics::Rect(205, 222, 90, 24));
    parts.segments->setSegmentCount(3);
    for (long index = 0; index < 3; ++index)
        parts.segments->setLabel(std::string(1, static_cast<char>('A' + index)), index);
    parts.segments->setEnabled(false, 1);
    parts.names = make<Names>();
    for (int row = 0; row < 40; ++row)
        parts.names->names.push_back("Row " + std::to_string(row));
    parts.table = make<TableView>(graphics::Rect(0, 0, 380, 0));
    auto column = make<TableColumn>("name");
    column->setWidth(360);
    parts.table->addTableColumn(column);
    parts.table->registerViewFactory("Cell", [](const Ref<foundation::Object>&) {
        auto cell = make<TableCellView>(graphics::Rect(0, 0, 360, 20));
        auto text = TextField::labelWithString("");
        text->setFrame({2, 2, 356, 17});
        cell->addSubview(text);
        cell->setTextField(text);
        return Ref<View>(cell);
    });
    parts.table->setDataSource(parts.names);
    parts.table->setDelegate(parts.names);
    parts.scroll = make<ScrollView>(graphics::Rect(10, 10, 380, 200));
    parts.scroll->setDocumentView(parts.table);
    for (const auto& view : std::vector<Ref<View>>{parts.field, parts.label, parts.button, parts.checkbox,
                                                   parts.box, parts.segments, parts.scroll})
        content->addSubview(view);
    parts.table->reloadData();
    parts.window->makeKeyAndOrderFront();
    return parts;
}

// Lays the window out and fills its tables' rows, as a display pass does before drawing.
void prepare(Parts& parts) {
    parts.window->layoutIfNeeded();
    parts.table->tileIfNeeded();
}

std::unique_ptr<graphics::CairoContext> drawnWhole(Window& window) {
    auto size = window.displaySize();
    auto context = graphics::CairoContext::createImageSurface(size.width, size.height, 2);
    context->clear(graphics::Color::windowBackgroundColor());
    window.display(*context);
    return context;
}

} // namespace

TEST_F(WindowServerTest, drawingOnlyWhatTheModelReportsShowsWhatDrawingTheWholeWindowShows) {
    // The screen draws again only the rectangles the model reports, each with the views that meet them:
    // after any change, those pixels over the last frame are the pixels of the whole window drawn anew.
    // A change the model does not report leaves stale pixels, which this finds.
    struct Change {
        const char* name;
        std::function<void(Parts&)> make;
    };
    const Change changes[] = {
        {"a key typed into a field",
         [](Parts& parts) {
             parts.window->makeFirstResponder(parts.field);
             auto key = Event::key(0, "x");
             key.window = parts.window;
             Application::shared()->sendEvent(key);
         }},
        {"a field's text set", [](Parts& parts) { parts.field->setStringValue("Another, longer text"); }},
        {"a label's text set", [](Parts& parts) { parts.label->setStringValue("Changed"); }},
        {"a button's title", [](Parts& parts) { parts.button->setTitle("Apply All"); }},
        {"a label's colour", [](Parts& parts) { parts.label->setTextColor(graphics::Color::redColor()); }},
        {"a checkbox ticked", [](Parts& parts) { parts.checkbox->setState(ControlStateValue::on); }},
        {"a button disabled", [](Parts& parts) { parts.button->setEnabled(false); }},
        {"a view moved",
         [](Parts& parts) {
             parts.box->setFrameOrigin({250, 200});
         }},
        {"a view hidden", [](Parts& parts) { parts.label->setHidden(true); }},
        {"a view removed", [](Parts& parts) { parts.box->removeFromSuperview(); }},
        {"a layer's colour",
         [](Parts& parts) { parts.box->layer()->setBackgroundColor(graphics::Color::redColor()); }},
        {"a sublayer's border",
         [](Parts& parts) {
             parts.mark->setBorderColor(graphics::Color::redColor());
             parts.mark->setBorderWidth(3);
         }},
        {"a sublayer moved",
         [](Parts& parts) {
             parts.mark->setFrame({12, 10, 20, 12});
         }},
        {"the window's subtitle", [](Parts& parts) { parts.window->setSubtitle("Presets in all: 2"); }},
        {"the window's title", [](Parts& parts) { parts.window->setTitle("Presets"); }},
        // Regression: Quick Look's picture, a sublayer's contents, showed only where other views drew.
        {"a sublayer's picture",
         [](Parts& parts) {
             graphics::Bitmap pixels(8, 6);
             pixels.fill(0x20c040ff);
             parts.mark->setContents(graphics::Image(std::move(pixels)));
         }},
        {"a sublayer added", [](Parts& parts) { parts.box->layer()->addSublayer(make<Layer>()); }},
        // Regression: the place search's Fit segment stayed grey once it was enabled.
        {"a segment enabled", [](Parts& parts) { parts.segments->setEnabled(true, 1); }},
        {"a segment's label", [](Parts& parts) { parts.segments->setLabel("Centre", 2); }},
        {"a row selected",
         [](Parts& parts) { parts.table->selectRowIndexes(foundation::IndexSet(3), false); }},
        {"the rows scrolled",
         [](Parts& parts) {
             parts.scroll->scrollToPoint({0, 130});
         }},
        {"fewer rows",
         [](Parts& parts) {
             parts.names->names.resize(4);
             parts.table->reloadData();
         }},
        {"a row's text changed",
         [](Parts& parts) {
             parts.names->names[1] = "Renamed";
             parts.table->reloadData(foundation::IndexSet(1), foundation::IndexSet(0));
         }},
    };
    for (const auto& change : changes) {
        auto parts = makeParts();
        prepare(parts);
        auto shown = drawnWhole(*parts.window);
        server.damage.clear();
        change.make(parts);
        prepare(parts);
        for (const auto& rect : server.damage) {
            auto piece = rect.intersection({{0, 0}, parts.window->displaySize()}).integral();
            if (piece.isNull() || piece.isEmpty()) continue;
            shown->saveGState();
            shown->clip(piece);
            shown->setFillColor(graphics::Color::windowBackgroundColor());
            shown->fill(piece);
            parts.window->display(*shown, piece);
            shown->restoreGState();
        }
        EXPECT_TRUE(shown->bitmap() == drawnWhole(*parts.window)->bitmap()) << change.name;
        parts.window->close();
    }
}

TEST_F(WindowServerTest, theFocusRingFollowsItsViewWhereALayoutMovesIt) {
    // Regression: the ring round the focused table followed its scroll view only as the window drew,
    // when the screen takes no damage, so the ring's old and new places were not drawn again.
    auto parts = makeParts();
    ASSERT_TRUE(parts.window->makeFirstResponder(parts.table));
    prepare(parts);
    const auto was = FocusRing::coveredRect(*parts.window);
    ASSERT_TRUE(was);
    server.damage.clear();
    parts.scroll->setFrame({20, 15, 360, 190});
    prepare(parts);
    const auto now = FocusRing::coveredRect(*parts.window);
    ASSERT_TRUE(now);
    ASSERT_NE(*now, *was);
    // Before anything is drawn, as the screen takes damage.
    auto damaged = [&](const graphics::Rect& rect) {
        return std::any_of(server.damage.begin(), server.damage.end(),
                           [&](const graphics::Rect& piece) { return piece.contains(rect); });
    };
    EXPECT_TRUE(damaged(*was)) << "where the ring was";
    EXPECT_TRUE(damaged(*now)) << "where it is now";
    graphics::RecordingContext context;
    parts.window->display(context);
    std::vector<graphics::Rect> strokes;
    for (const auto& item : context.items(graphics::DisplayItem::Kind::stroke))
        if (item.color == graphics::Color::keyboardFocusIndicatorColor()) strokes.push_back(item.baseRect());
    EXPECT_EQ(strokes, std::vector<graphics::Rect>{now->insetBy(FocusRing::width / 2, FocusRing::width / 2)});
}

TEST_F(WindowServerTest, aChangeDamagesOnlyWhereTheScreenChanges) {
    // A frame set again damages nothing; a move damages where the view was and where it is; a subview
    // added or removed damages its own place, not its superview's; what a clip view hides is no damage.
    auto parts = makeParts();
    auto frameOf = [&](const Ref<View>& view) { return view->convertRectTo(view->bounds(), nullptr); };
    parts.window->titlebarView();
    server.damage.clear();
    parts.box->setFrame(parts.box->frame());
    EXPECT_TRUE(server.damage.empty());
    // The window's pass over its toolbar, run on every turn and by every view dump, finds nothing to
    // draw when nothing changed.
    parts.window->update();
    parts.window->titlebarView();
    EXPECT_TRUE(server.damage.empty());

    const auto was = frameOf(parts.box);
    parts.box->setFrameOrigin({250, 200});
    EXPECT_EQ(server.damage, (std::vector<graphics::Rect>{was, frameOf(parts.box)}));

    server.damage.clear();
    auto added = make<View>(graphics::Rect(5, 5, 20, 10));
    parts.box->addSubview(added);
    added->removeFromSuperview();
    EXPECT_EQ(server.damage, (std::vector<graphics::Rect>{{255, 205, 20, 10}, {255, 205, 20, 10}}));

    server.damage.clear();
    auto rowOut = parts.table->rectOfRow(30);
    parts.table->setNeedsDisplayInRect(rowOut);
    EXPECT_TRUE(server.damage.empty()) << "row 30 is scrolled out of sight";
}

TEST_F(WindowServerTest, aScrollMovesWhatStaysInSightInsteadOfDamagingIt) {
    // The clip view's part of the window shows the rows moved up by the distance scrolled; the rows that
    // come into sight are the table's own damage.
    auto parts = makeParts();
    prepare(parts);
    auto clip = parts.scroll->contentView();
    const auto shown = clip->convertRectTo(clip->visibleRect(), nullptr);
    server.scrolls.clear();
    parts.scroll->scrollToPoint({0, 40});
    ASSERT_EQ(server.scrolls.size(), 1u);
    EXPECT_EQ(server.scrolls[0].rect, shown);
    EXPECT_EQ(server.scrolls[0].offset, graphics::Size(0, 40));

    // A view over the rows would move with them: the part is drawn again instead.
    parts.window->contentView()->addSubview(make<View>(graphics::Rect(300, 100, 60, 40)));
    server.scrolls.clear();
    server.damage.clear();
    parts.scroll->scrollToPoint({0, 80});
    EXPECT_TRUE(server.scrolls.empty());
    EXPECT_NE(std::find(server.damage.begin(), server.damage.end(), shown), server.damage.end());
}

TEST_F(WindowServerTest, hearsOfAWindowOnlyWhileItShows) {
    // The desktop learns of a window when it is ordered front, of its changes while it shows, and of
    // its going; a hidden window's changes are the model's alone.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 200), windowStyle::standard);
    window->setTitle("Tags");
    EXPECT_TRUE(server.calls.empty());
    window->makeKeyAndOrderFront();
    window->setTitle("Tag Set");
    window->setFrame({0, 0, 320, 200});
    window->setFrame({0, 0, 320, 200});
    window->setMinSize({200, 100});
    window->setStyleMask(windowStyle::titled);
    window->close();
    window->setTitle("Gone");
    EXPECT_EQ(server.calls, (std::vector<std::string>{"front Tags", "change title", "change frame",
                                                      "change minSize", "change style", "out Tag Set"}));
}

TEST_F(WindowServerTest, aViewThatNeedsDisplayDamagesItsRectangleOfTheWindow) {
    // Only what changed is drawn again: the view's rectangle, in the window's base coordinates.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 200), windowStyle::standard);
    auto box = make<View>(graphics::Rect(0, 0, 100, 50));
    auto inner = make<View>(graphics::Rect(10, 20, 30, 10));
    box->addSubview(inner);
    box->setFrameOrigin({40, 60});
    window->contentView()->addSubview(box);
    inner->setNeedsDisplay();
    EXPECT_TRUE(server.damage.empty()) << "a window not on screen has nothing to draw";

    window->orderFront();
    server.damage.clear();
    inner->setNeedsDisplay();
    inner->setNeedsDisplayInRect({0, 0, 5, 5});
    box->setHidden(true);
    server.damage.clear();
    inner->setNeedsDisplay();
    EXPECT_TRUE(server.damage.empty()) << "a hidden view draws nothing";
    box->setHidden(false);
    server.damage.clear();
    inner->setNeedsDisplay();
    ASSERT_EQ(server.damage.size(), 1u);
    EXPECT_EQ(server.damage[0], graphics::Rect(50, 80, 30, 10));
}

TEST_F(WindowServerTest, aMenuOpensWithItsAnchorAndAChoiceThroughItGoesThroughTheModel) {
    // A pop-up button's menu drops from the button, and choosing through the anchor selects the item as
    // a click on it would; a context menu pops at the click.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 200), windowStyle::standard);
    auto button = make<PopUpButton>(graphics::Rect(20, 20, 120, 26), false);
    button->addItems({"One", "Two", "Three"});
    window->contentView()->addSubview(button);
    window->makeKeyAndOrderFront();
    server.calls.clear();

    button->performClick(nullptr);
    auto menu = button->menu();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->anchor().view.lock(), button);
    EXPECT_EQ(menu->anchor().rect, button->bounds());
    ASSERT_TRUE(menu->anchor().choose);
    EXPECT_TRUE(menu->anchor().choose(2));
    EXPECT_EQ(button->titleOfSelectedItem(), "Three");
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(server.calls, (std::vector<std::string>{"menu open ", "menu close "}));

    auto context = make<Menu>("Context");
    context->addItem("Copy", "copy:");
    auto view = make<View>(graphics::Rect(100, 100, 50, 50));
    window->contentView()->addSubview(view);
    Menu::popUpContextMenu(context, Event::mouse(EventType::rightMouseDown, {110, 130}), view);
    EXPECT_EQ(context->anchor().rect, graphics::Rect(10, 30, 0, 0));
    EXPECT_EQ(context->anchor().view.lock(), view);
}

TEST_F(WindowServerTest, aMenuWithNothingToShowDoesNotOpen) {
    // On a screen an empty menu is a sliver a person can do nothing with: a pull-down holding only its
    // title, a pop-up with no items, a menu of hidden items and separators stay shut. Once an item comes,
    // it opens.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 200), windowStyle::standard);
    auto pullDown = make<PopUpButton>(graphics::Rect(20, 20, 120, 26), true);
    pullDown->addItem("Apply Preset");
    auto popUp = make<PopUpButton>(graphics::Rect(20, 60, 120, 26), false);
    window->contentView()->addSubview(pullDown);
    window->contentView()->addSubview(popUp);
    window->makeKeyAndOrderFront();
    auto view = make<View>(graphics::Rect(100, 100, 50, 50));
    window->contentView()->addSubview(view);
    auto hidden = make<Menu>("Hidden");
    hidden->addItem("Copy", "copy:")->setHidden(true);
    hidden->addItem(MenuItem::separatorItem());
    server.calls.clear();

    pullDown->performClick(nullptr);
    EXPECT_FALSE(pullDown->menu()->isOpen());
    popUp->performClick(nullptr);
    EXPECT_FALSE(popUp->menu()->isOpen());
    Menu::popUpContextMenu(hidden, Event::mouse(EventType::rightMouseDown, {110, 130}), view);
    EXPECT_FALSE(hidden->isOpen());
    EXPECT_EQ(Application::shared()->contextMenu(), nullptr);
    EXPECT_TRUE(server.calls.empty()) << testing::PrintToString(server.calls);

    auto group = pullDown->menu()->addItem("Untitled");
    group->setSubmenu(make<Menu>());
    EXPECT_FALSE(group->submenu()->hasItemToShow());
    EXPECT_TRUE(pullDown->menu()->hasItemToShow(1));
    pullDown->performClick(nullptr);
    ASSERT_TRUE(pullDown->menu()->isOpen());
    pullDown->menu()->close();
    EXPECT_EQ(server.calls, (std::vector<std::string>{"menu open ", "menu close "}));
}

TEST_F(WindowServerTest, aShownPopoverHoldsItsContentInAWindowOfItsOwn) {
    // On a screen the popover's content takes clicks and keys, so it lives in a borderless window while
    // it shows.
    auto window = make<Window>(graphics::Rect(0, 0, 300, 200), windowStyle::standard);
    auto anchor = make<Button>(graphics::Rect(20, 20, 60, 26));
    window->contentView()->addSubview(anchor);
    window->makeKeyAndOrderFront();
    auto content = make<ViewController>();
    content->setView(make<View>(graphics::Rect(0, 0, 180, 90)));
    auto popover = make<Popover>();
    popover->setContentViewController(content);
    server.calls.clear();

    popover->show(anchor->bounds(), anchor, RectEdge::minY);
    ASSERT_TRUE(popover->window());
    EXPECT_EQ(content->view()->window(), popover->window());
    EXPECT_EQ(popover->window()->frame().size, graphics::Size(180, 90));
    EXPECT_FALSE(popover->window()->isVisible()) << "the model lists no window of its own for it";
    popover->close();
    EXPECT_EQ(server.calls, (std::vector<std::string>{"popover show", "popover close"}));
}

TEST_F(WindowServerTest, aCopyToTheGeneralPasteboardReachesTheDesktopAndOtherPasteboardsStayInTheProcess) {
    // The desktop's clipboard follows the general pasteboard: a copy in a text view clears and writes it,
    // and each of those changes is told. The drag pasteboard and named ones never leave the program.
    Pasteboard::resetAllForTesting();
    auto text = make<TextView>(graphics::Rect(0, 0, 200, 40));
    text->setString("Harbour at dusk");
    text->setSelectedRange({0, 7});
    text->copy(nullptr);
    EXPECT_EQ(server.calls, (std::vector<std::string>{"pasteboard general", "pasteboard general"}));
    EXPECT_EQ(Pasteboard::general()->string(PasteboardTypes::plainText), "Harbour");

    server.calls.clear();
    Pasteboard::drag()->clearContents();
    Pasteboard::drag()->writeFileURLs({foundation::URL::fileURL("/tmp/a.jpg")});
    Pasteboard::withName("tags")->setString("x", PasteboardTypes::plainText);
    EXPECT_TRUE(server.calls.empty());
    Pasteboard::general()->writeFileURLs({foundation::URL::fileURL("/tmp/a.jpg")});
    Pasteboard::general()->setData({1, 2}, PasteboardTypes::png);
    EXPECT_EQ(server.calls.size(), 2u);
}

} // namespace window_server_tests
