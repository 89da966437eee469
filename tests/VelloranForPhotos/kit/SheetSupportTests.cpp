/*
 * Checks the helpers that end a sheet with or without applying it, fill its touch bar and pass
 * arrow-key moves to a table. They are driven through a small sheet controller whose buttons,
 * touch bar items and keys reach it by action name. The predicates registered beside the actions
 * decide whether the touch bar buttons are on. show() begins the sheet on a host window and
 * collects the responses, which the tests read after pump(). Tests that skip show() must load the
 * window themselves before using the field, the table or the touch bar items.
 */
#include <VelloranForPhotos/kit/SheetSupport.h>

#include <VelloranForPhotos/kit/SheetHelpers.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TouchBar.h>
#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;

namespace {

// A list sheet in the system's manner: a name field, a table of rows, OK and Cancel, a touch bar.
class NameSheetController : public appkit::WindowController, public appkit::TableViewDataSource {
    VL_OBJECT(NameSheetController, appkit::WindowController)
public:
    // Ties action names to methods. The second function is the predicate that the touch bar
    // buttons follow; the two move actions have none.
    static void registerActions(foundation::ActionTable& table) {
        table.add("validateSheet:", &NameSheetController::validateSheet,
                  &NameSheetController::canValidateSheet);
        table.add("cancelSheet:", &NameSheetController::cancelSheet, &NameSheetController::canCancelSheet);
        table.add("moveUp:", &NameSheetController::moveUp);
        table.add("moveDown:", &NameSheetController::moveDown);
    }

    // Needs the window to be loaded: nameField is null before loadWindow() has run.
    bool canValidateSheet() const { return !nameField->stringValue().empty(); }
    bool canCancelSheet() const { return true; }
    // The check is passed as a function, not as a value, because endSheetApplying() commits the
    // text being edited before asking. A value taken beforehand could still see an empty field.
    // The result is read after the call for the same reason, and only when the sheet really ended.
    void validateSheet(const Ref<foundation::Object>&) {
        if (velloran::endSheetApplying(window().get(), [this] { return canValidateSheet(); }))
            result = nameField->stringValue();
    }
    // Does not touch result, so a cancelled sheet leaves it empty.
    void cancelSheet(const Ref<foundation::Object>&) { velloran::endSheetCancelling(window().get()); }
    // The action name is passed on as text and has to match the method, since the helper uses it
    // to choose the move.
    void moveUp(const Ref<foundation::Object>& sender) {
        velloran::forwardMoveToTable("moveUp:", sender, table.get());
    }
    void moveDown(const Ref<foundation::Object>& sender) {
        velloran::forwardMoveToTable("moveDown:", sender, table.get());
    }
    // The touch bar buttons ask their predicates again only here, so this has to be called after a
    // change that should turn one on or off.
    void reloadComponents() { touchBarBuilder->reloadDisplayedItems(); }
    // Lets the key be interpreted as a command, so the up and down arrows arrive as moveUp: and
    // moveDown:.
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

    int numberOfRows(appkit::TableView&) override { return 4; }
    Ref<appkit::TouchBar> makeTouchBar() override { return touchBarBuilder->touchBar(); }

    Ref<appkit::TextField> nameField;
    Ref<appkit::TableView> table;
    // Made together with the controller, not with the window, so a test can take hold of it before
    // loading and keep it after the controller is gone. It has no items until windowDidLoad().
    Ref<quillet::DynamicTouchBar> touchBarBuilder = make<quillet::DynamicTouchBar>();
    std::string result;

protected:
    NameSheetController() = default;
    // Creates the field and the table as well as the window; both stay null until something asks
    // for window().
    void loadWindow() override {
        auto sheet = make<appkit::Window>(graphics::Rect{0, 0, 300, 200}, appkit::windowStyle::titled);
        sheet->setContentView(make<appkit::View>(graphics::Rect{0, 0, 300, 200}));
        nameField = make<appkit::TextField>(graphics::Rect{10, 160, 280, 24});
        nameField->setEditable(true);
        table = make<appkit::TableView>(graphics::Rect{10, 50, 280, 100});
        table->addTableColumn(make<appkit::TableColumn>("Name"));
        table->setDataSource(selfRef());
        auto ok = appkit::Button::withTitle("OK", selfRef(), "validateSheet:");
        ok->setFrame({200, 10, 80, 28});
        auto cancel = appkit::Button::withTitle("Cancel", selfRef(), "cancelSheet:");
        cancel->setFrame({110, 10, 80, 28});
        for (auto view : std::vector<Ref<appkit::View>>{nameField, table, ok, cancel})
            sheet->contentView()->addSubview(view);
        setWindow(sheet);
        table->reloadData();
    }
    // Runs once the field exists, which the first reload needs: it asks canValidateSheet(), finds
    // the field empty and leaves Apply off.
    void windowDidLoad() override {
        velloran::SheetTouchBarLayout layout;
        // A weak target, because the controller owns the builder: the buttons must not keep their
        // own controller alive.
        layout.target = weakSelf();
        layout.buttonWidth = 160;
        velloran::addSheetTouchBarItems(*touchBarBuilder, layout);
        reloadComponents();
        // Leaves no bar set on the controller, so touchBar() gets its answer from makeTouchBar().
        setTouchBar(nullptr);
    }
};

class SheetSupportTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        host = make<appkit::Window>(graphics::Rect{0, 0, 500, 400}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 500, 400}));
        host->makeKeyAndOrderFront();
        // Only the controller is made here; its window is still unloaded when a test starts.
        sheet = make<NameSheetController>();
    }
    // beginSheet() takes a controller as host, so the plain host window is wrapped in one. The
    // member keeps that wrapper alive after show() returns.
    void show() {
        hostController = make<appkit::WindowController>(host);
        velloran::beginSheet(*hostController, sheet,
                             [this](appkit::ModalResponse r) { responses.push_back(r); });
    }

    Ref<appkit::Window> host;
    Ref<appkit::WindowController> hostController;
    Ref<NameSheetController> sheet;
    std::vector<appkit::ModalResponse> responses;
};

// Turns the items into text to compare: a space becomes "space", a button its title, with " (off)"
// added when disabled. An item of another kind adds nothing, so positions in the result match the
// bar only while it holds spaces and buttons.
std::vector<std::string> describeTouchBarItems(const std::vector<Ref<appkit::TouchBarItem>>& items) {
    std::vector<std::string> result;
    for (auto& item : items) {
        if (item->isSpace()) {
            result.push_back("space");
        } else if (auto button = foundation::dynamicCast<appkit::Button>(item->view())) {
            result.push_back(button->title() + (button->isEnabled() ? "" : " (off)"));
        }
    }
    return result;
}

} // namespace

TEST_F(SheetSupportTest, applyingCommitsTheTypedTextAndEndsWithOneOnlyWhenAllowed) {
    show();
    auto window = sheet->window();
    // Nothing typed: OK does not end the sheet.
    ASSERT_TRUE(driver().clickControl(window, "validateSheet:"));
    // The click itself is delivered, but the empty field makes the predicate answer false, so the
    // sheet stays attached.
    EXPECT_EQ(host->attachedSheet(), window);
    // Typed but still being edited: OK commits the field first, then ends with 1.
    ASSERT_TRUE(driver().type(sheet->nameField, "Holiday", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(driver().clickControl(window, "validateSheet:"));
    // The sheet leaves its host at once, while the response waits for the pump.
    EXPECT_EQ(host->attachedSheet(), nullptr);
    EXPECT_EQ(sheet->result, "Holiday");
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
}

TEST_F(SheetSupportTest, cancellingEndsWithZero) {
    show();
    ASSERT_TRUE(driver().type(sheet->nameField, "Kept"));
    ASSERT_TRUE(driver().clickControl(sheet->window(), "cancelSheet:"));
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseCancel});
    // The typed "Kept" is in the field, but only validateSheet() copies it to result.
    EXPECT_EQ(sheet->result, "");
}

TEST_F(SheetSupportTest, aWindowThatIsNoSheetEndsNothing) {
    // Shows the window on its own, without beginSheet(), so it has no parent to end it. Both
    // helpers must then answer false, even with a predicate that allows applying.
    sheet->window()->makeKeyAndOrderFront();
    sheet->nameField->setStringValue("Alone");
    EXPECT_FALSE(velloran::endSheetApplying(sheet->window().get(), [] { return true; }));
    EXPECT_FALSE(velloran::endSheetCancelling(sheet->window().get()));
    // A null window is refused too, here with no predicate given.
    EXPECT_FALSE(velloran::endSheetApplying(nullptr, {}));
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_EQ(sheet->result, "");
}

TEST_F(SheetSupportTest, theTouchBarFollowsTheButtonsPredicates) {
    show();
    auto touchBar = sheet->touchBar();
    ASSERT_EQ(touchBar, sheet->touchBarBuilder->touchBar()) << "makeTouchBar() answers the builder's";
    EXPECT_EQ(describeTouchBarItems(touchBar->items()),
              (std::vector<std::string>{"space", "Cancel", "Apply (off)", "space"}));
    sheet->nameField->setStringValue("Holiday");
    // Index 2 is the apply button, after the leading space and Cancel. The field now has text, yet
    // the button still shows its old state.
    EXPECT_EQ(describeTouchBarItems(touchBar->items())[2], "Apply (off)")
        << "refreshed only by reloadDisplayedItems()";
    sheet->reloadComponents();
    EXPECT_EQ(describeTouchBarItems(touchBar->items())[2], "Apply");
    for (auto& button : sheet->touchBarBuilder->buttons())
        EXPECT_EQ(button->frame().width(), 160);

    // The apply button ends the sheet as the window's OK button does.
    ASSERT_TRUE(touchBar->items()[2]->press());
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
}

TEST_F(SheetSupportTest, theButtonsTurnOffOnceTheControllerIsGone) {
    auto builder = sheet->touchBarBuilder;
    // Loads the window, because windowDidLoad() is what puts the items into the builder.
    sheet->window();
    auto bar = builder->touchBar();
    // Drops the controller while the local references keep the builder and its bar. Cancel, whose
    // predicate is always true, must now turn off as well, since its weak target is gone.
    sheet.reset();
    builder->reloadDisplayedItems();
    EXPECT_EQ(describeTouchBarItems(bar->items()),
              (std::vector<std::string>{"space", "Cancel (off)", "Apply (off)", "space"}));
}

TEST_F(SheetSupportTest, arrowKeysMoveTheTablesSelectionFromTheField) {
    show();
    sheet->table->selectRowIndexes(foundation::IndexSet{1}, false);
    // Makes the window itself the first responder, so the key is not taken by the text field.
    sheet->window()->makeFirstResponder(sheet->window());
    ASSERT_TRUE(driver().pressDown(sheet->window()));
    // Starting from row 1, one press down gives row 2; two presses up then go through 1 to 0.
    EXPECT_EQ(sheet->table->selectedRow(), 2);
    ASSERT_TRUE(driver().pressUp(sheet->window()));
    ASSERT_TRUE(driver().pressUp(sheet->window()));
    EXPECT_EQ(sheet->table->selectedRow(), 0);
    // A move other than up or down is not forwarded, and without a table there is nowhere to
    // forward it; both answer false.
    EXPECT_FALSE(velloran::forwardMoveToTable("moveLeft:", nullptr, sheet->table.get()));
    EXPECT_FALSE(velloran::forwardMoveToTable("moveUp:", nullptr, nullptr));
}
