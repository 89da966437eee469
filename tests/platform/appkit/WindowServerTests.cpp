#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/PopUpButton.h>
#include <appkit/Popover.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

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
    void menuDidOpen(Menu& menu) override { calls.push_back("menu open " + menu.title()); }
    void menuDidClose(Menu& menu) override { calls.push_back("menu close " + menu.title()); }
    void popoverDidShow(Popover&) override { calls.push_back("popover show"); }
    void popoverDidClose(Popover&) override { calls.push_back("popover close"); }
    void modalSessionDidBegin(Window& window) override { calls.push_back("modal " + window.title()); }
    void modalSessionDidEnd(Window& window) override { calls.push_back("modal end " + window.title()); }
    void generalPasteboardDidChange(Pasteboard& pasteboard) override {
        calls.push_back("pasteboard " + pasteboard.name());
    }

    std::vector<std::string> calls;
    std::vector<graphics::Rect> damage;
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

} // namespace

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
