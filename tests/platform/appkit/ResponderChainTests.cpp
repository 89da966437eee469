/*
 * Checks how an action with no target finds its receiver, and how menus and toolbars use the same
 * search to enable their items. The fixture builds one window in which each responder lists an
 * action of its own, and several also list "shared:", so the name that lands in gReceived tells
 * who answered first. The chain starts at the focused leaf, except for a context menu, where it
 * starts at the view that was clicked. Each action table may pair an action with a predicate,
 * which decides whether a menu item is enabled.
 */
#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <string>
#include <vector>

namespace responder_chain_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;
using foundation::Selector;

namespace {

// The log that all the action methods below append to. SetUp empties it, but it grows within a
// test, so a test that sends in several rounds clears it between them.
std::vector<std::string> gReceived;

class LeafView : public View {
    VL_OBJECT(LeafView, View)
public:
    // Lets the window make this view first responder, which is where the search for a target
    // begins in most of these tests.
    bool acceptsFirstResponder() const override { return true; }
    void leaf(const Ref<Object>&) { gReceived.push_back("leaf"); }

protected:
    LeafView() = default;
    static void registerActions(ActionTable& t) { t.add<LeafView>("leaf:", &LeafView::leaf); }
};

class CellView : public View {
    VL_OBJECT(CellView, View)
public:
    void cell(const Ref<Object>&) { gReceived.push_back("cell"); }

protected:
    CellView() = default;
    static void registerActions(ActionTable& t) {
        t.add<CellView>("cell:", &CellView::cell);
        // The same method answers two actions. The cell is the leaf's sibling and not one of its
        // ancestors, so "shared:" sent from the leaf must pass it by.
        t.add<CellView>("shared:", &CellView::cell);
    }
};

class PaneController : public ViewController {
    VL_OBJECT(PaneController, ViewController)
public:
    bool allowed{true};
    void pane(const Ref<Object>&) { gReceived.push_back("pane"); }
    // The predicate given beside the method in the table. Menu validation asks it; a button's
    // click does not, as the toolbar and button test shows.
    bool canPane() const { return allowed; }

protected:
    PaneController() = default;
    // Supplies the plain view that SetUp fills with the leaf and the cell, so that this controller
    // stands between them and the window in the chain.
    void loadView() override { setView(make<View>(graphics::Rect(0, 0, 200, 100))); }
    static void registerActions(ActionTable& t) {
        t.add<PaneController>("pane:", &PaneController::pane, &PaneController::canPane);
        t.add<PaneController>("shared:", &PaneController::pane, &PaneController::canPane);
    }
};

class SheetController : public WindowController {
    VL_OBJECT(SheetController, WindowController)
public:
    void controller(const Ref<Object>&) { gReceived.push_back("controller"); }

protected:
    using WindowController::WindowController;
    static void registerActions(ActionTable& t) {
        t.add<SheetController>("controller:", &SheetController::controller);
        t.add<SheetController>("shared:", &SheetController::controller);
    }
};

// Object brings the action table and WindowDelegate lets the window accept it as its delegate. The
// delegate is reached through the first, so it needs no action methods in the delegate interface.
class Delegate : public Object, public WindowDelegate {
    VL_OBJECT(Delegate, Object)
public:
    void delegate(const Ref<Object>&) { gReceived.push_back("delegate"); }

protected:
    Delegate() = default;
    static void registerActions(ActionTable& t) {
        t.add<Delegate>("delegate:", &Delegate::delegate);
        t.add<Delegate>("shared:", &Delegate::delegate);
    }
};

class AppDelegate : public Object {
    VL_OBJECT(AppDelegate, Object)
public:
    void app(const Ref<Object>&) { gReceived.push_back("appDelegate"); }

protected:
    AppDelegate() = default;
    static void registerActions(ActionTable& t) { t.add<AppDelegate>("app:", &AppDelegate::app); }
};

// A window controller's window holding a view controller's pane with a leaf and a cell in it.
class ResponderChain : public AppKitTest {
protected:
    // The order matters: the leaf has to be inside the window before it can be made first
    // responder, so the views are joined first and the focus is set last. A test that wants
    // another starting point moves the focus itself.
    void SetUp() override {
        AppKitTest::SetUp();
        gReceived.clear();
        window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        controller = make<SheetController>(window);
        pane = make<PaneController>();
        leaf = make<LeafView>();
        cell = make<CellView>();
        pane->view()->addSubview(leaf);
        pane->view()->addSubview(cell);
        window->contentView()->addSubview(pane->view());
        delegate = make<Delegate>();
        window->setDelegate(delegate);
        appDelegate = make<AppDelegate>();
        Application::shared()->setDelegate(appDelegate);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(leaf);
    }

    // An item in a menu of its own, which the fixture keeps (items hold their menu weakly).
    Ref<MenuItem> itemFor(Selector action) {
        // Each call makes a new menu, so the returned item is at index 0 of item->menu(), which
        // the tests rely on when they choose it by position.
        menus.push_back(make<Menu>());
        return menus.back()->addItem("Item", action);
    }
    std::vector<Ref<Menu>> menus;

    Ref<Window> window;
    Ref<SheetController> controller;
    Ref<PaneController> pane;
    Ref<LeafView> leaf;
    Ref<CellView> cell;
    Ref<Delegate> delegate;
    Ref<AppDelegate> appDelegate;
};

} // namespace

TEST_F(ResponderChain, nilTargetReachesTheFirstAnswererFromTheFirstResponderOutward) {
    // An action sent to nobody in particular goes up from the focused view: the view, its controller,
    // the views around it, the window, its controller, its delegate, the application and its delegate.
    struct Case {
        const char* action;
        const char* receiver;
    } cases[] = {
        {"leaf:", "leaf"},         {"pane:", "pane"},
        {"shared:", "pane"},       {"controller:", "controller"},
        {"delegate:", "delegate"}, {"app:", "appDelegate"},
    };
    // Each action is sent with neither target nor sender. "shared:" is the telling row: the pane,
    // the window's controller and the window's delegate all list it, the leaf does not, and the
    // pane is nearest, so exactly one "pane" is logged.
    for (auto& c : cases) {
        gReceived.clear();
        EXPECT_TRUE(Application::shared()->sendAction(c.action, nullptr, nullptr)) << c.action;
        EXPECT_EQ(gReceived, std::vector<std::string>{c.receiver}) << c.action;
    }
    // An action that reaches the end of the chain unanswered is reported by a false return.
    EXPECT_FALSE(Application::shared()->sendAction("nobody:", nullptr, nullptr));

    // With the window itself first responder, the shared action starts past the pane's controller.
    window->makeFirstResponder(nullptr);
    gReceived.clear();
    Application::shared()->sendAction("shared:", nullptr, nullptr);
    EXPECT_EQ(gReceived, std::vector<std::string>{"controller"});
}

TEST_F(ResponderChain, menuItemsAreEnabledOnlyWhenTheirTargetListsTheActionAndAllowsIt) {
    struct Case {
        const char* name;
        Selector action;
        bool explicitDelegateTarget;
        bool predicate;
        bool enabled;
    } cases[] = {
        {"answered and allowed", "pane:", false, true, true},
        {"answered but refused", "pane:", false, false, false},
        {"nobody lists it", "nobody:", false, true, false},
        {"explicit target does not answer", "pane:", true, true, false},
        {"answered without predicate", "controller:", false, true, true},
    };
    for (auto& c : cases) {
        // The predicate is set before update(), since the item's state is worked out during that
        // call.
        pane->allowed = c.predicate;
        auto item = itemFor(c.action);
        // With an explicit target the chain is not searched. The delegate lists "delegate:" and
        // "shared:" but not "pane:", so the item is disabled even though the pane would have
        // answered.
        if (c.explicitDelegateTarget) item->setTarget(delegate);
        item->menu()->update();
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.name;
    }

    auto menu = make<Menu>();
    auto plain = menu->addItem("No action");
    auto parent = menu->addItem("Parent");
    // An item without an action is disabled, unless it opens a submenu: the parent has no action
    // either and stays enabled.
    parent->setSubmenu(make<Menu>());
    menu->update();
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(parent->isEnabled());

    auto fixed = make<Menu>();
    // With automatic enabling off, update() leaves the item's state alone, so it stays enabled
    // although nobody lists its action.
    fixed->setAutoenablesItems(false);
    auto kept = fixed->addItem("Kept", "nobody:");
    fixed->update();
    EXPECT_TRUE(kept->isEnabled());
}

TEST_F(ResponderChain, choosingADisabledMenuItemSendsNothing) {
    pane->allowed = false;
    auto item = itemFor("pane:");
    EXPECT_FALSE(item->menu()->performActionForItemAt(0));
    EXPECT_TRUE(gReceived.empty());
    pane->allowed = true;
    // No update() comes between the change of the predicate and this choice, so the item is
    // validated again at the moment it is chosen, not from a state stored earlier.
    EXPECT_TRUE(item->menu()->performActionForItemAt(0));
    EXPECT_EQ(gReceived, std::vector<std::string>{"pane"});
}

TEST_F(ResponderChain, toolbarItemsAreValidatedButButtonsAreNot) {
    auto toolbar = make<Toolbar>("main");
    auto answered = make<ToolbarItem>("answered");
    answered->setAction("controller:");
    auto unanswered = make<ToolbarItem>("unanswered");
    unanswered->setAction("nobody:");
    toolbar->insertItem(answered, 0);
    toolbar->insertItem(unanswered, 1);
    window->setToolbar(toolbar);
    // Toolbar items are validated by this pass over the windows, with the same search as the
    // menus: the window's controller answers the first, and nobody the second.
    Application::shared()->updateWindows();
    EXPECT_TRUE(answered->isEnabled());
    EXPECT_FALSE(unanswered->isEnabled());

    // A button keeps the state code gave it: nothing validates it, and its click goes out regardless.
    auto button = Button::withTitle("Go", nullptr, "nobody:");
    window->contentView()->addSubview(button);
    Application::shared()->updateWindows();
    EXPECT_TRUE(button->isEnabled());
    button->performClick();
    auto paneButton = Button::withTitle("Pane", nullptr, "pane:");
    window->contentView()->addSubview(paneButton);
    // The refusal would disable a menu item for the same action, yet the click is delivered. The
    // earlier "nobody:" click found no receiver and logged nothing, so "pane" is the whole log.
    pane->allowed = false;
    paneButton->performClick();
    EXPECT_EQ(gReceived, std::vector<std::string>{"pane"});
}

TEST_F(ResponderChain, contextMenuActionsStartAtTheViewTheMenuWasPoppedFor) {
    // A right click on a cell: its menu's nil-target items go to the cell before the focused chain.
    auto menu = make<Menu>();
    menu->addItem("Cell", "cell:");
    menu->addItem("Shared", "shared:");
    cell->setMenu(menu);
    // The frame covers x 0 to 100 and y 50 to 70, so the right click at (10, 60) lands in the
    // cell.
    cell->setFrame({0, 50, 100, 20});
    window->contentView()->addSubview(cell);
    Application::shared()->sendEvent(Event::mouse(EventType::rightMouseDown, {10, 60}));
    ASSERT_EQ(Application::shared()->contextMenu(), menu);
    EXPECT_TRUE(menu->item(0)->isEnabled());
    // Chooses "shared:", which the pane, on the focused leaf's chain, also lists. The log shows
    // the cell instead, because the search began there; the context menu is then gone.
    EXPECT_TRUE(menu->performActionForItemAt(1));
    EXPECT_EQ(gReceived, std::vector<std::string>{"cell"});
    EXPECT_EQ(Application::shared()->contextMenu(), nullptr);

    // The same action from the main menu does not find the cell.
    auto mainItem = itemFor("cell:");
    mainItem->menu()->update();
    EXPECT_FALSE(mainItem->isEnabled());
}

TEST_F(ResponderChain, unhandledKeysAndCommandsBeep) {
    int before = Application::shared()->beepCount();
    leaf->doCommand("moveUp:");
    EXPECT_EQ(Application::shared()->beepCount(), before + 1);
    // The pane's controller answers this command further up the chain, so the count stays where
    // the first, unanswered command left it.
    leaf->doCommand("pane:");
    EXPECT_EQ(Application::shared()->beepCount(), before + 1);
    EXPECT_EQ(gReceived, std::vector<std::string>{"pane"});
}

} // namespace responder_chain_tests
