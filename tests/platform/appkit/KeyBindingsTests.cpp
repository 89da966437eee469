/*
 * Sends key and mouse events to real windows and checks which command, action, focus change or
 * beep results. Small views and controllers register actions that append their name to one global
 * list, and the tests compare that list with what the key should have sent, clearing it where one
 * test sends several events. Where a key should be refused, the tests compare the shared
 * application's running beep count before and after. Later tests look at the focus itself: its
 * order under Tab, where it starts in a new window, and the ring drawn for it. The last ones
 * follow Ctrl-Q, Ctrl-W and Escape to the windows and popovers they close.
 */
#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/FocusRing.h>
#include <appkit/KeyBindings.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Popover.h>
#include <appkit/ScrollView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/RecordingContext.h>

#include <optional>
#include <string>
#include <vector>

namespace key_binding_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;

namespace {

// Global because the actions below are registered per class and have no way to reach the running
// test. SetUp empties it.
std::vector<std::string> gCommands;

// A focusable view that answers every standard command by writing it down.
class CommandRecorder : public View {
    VL_OBJECT(CommandRecorder, View)
public:
    bool acceptsFirstResponder() const override { return true; }
    // Without this step the key would not be looked up as a command by this view;
    // interpretKeyEvents() leads from the event to the actions registered below.
    void keyDown(const Event& event) override { interpretKeyEvents({event}); }

protected:
    using View::View;
    static void registerActions(ActionTable& table) {
        // Built from the bindings themselves, so a command added to the standard set is answered
        // here without a change to this class.
        for (const auto& binding : KeyBindings::standard()) {
            // An own copy, which the lambda then captures by value, so the action does not depend
            // on how long the binding's text lives.
            const std::string command(binding.command);
            table.add(command, [command](Object&, const Ref<Object>&) { gCommands.push_back(command); });
        }
    }
};

// Takes the focus and answers nothing itself: keys go up the chain from it.
class Focusable : public View {
    VL_OBJECT(Focusable, View)
public:
    bool acceptsFirstResponder() const override { return true; }

protected:
    using View::View;
};

// Answers only what a scroll view answers, so that the stand-ins of text commands show.
class ScrollCommands : public View {
    VL_OBJECT(ScrollCommands, View)
public:
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override { interpretKeyEvents({event}); }

protected:
    using View::View;
    static void registerActions(ActionTable& table) {
        // What is absent matters: no command that extends a selection, no moveToBeginningOfLine:
        // and nothing for paging down. The captured pointers are to string literals, which last as
        // long as the program.
        for (const char* command : {"scrollToBeginningOfDocument:", "scrollToEndOfDocument:", "scrollPageUp:",
                                    "moveUp:", "moveDown:"})
            table.add(command, [command](Object&, const Ref<Object>&) { gCommands.emplace_back(command); });
    }
};

// What answers the edit keys and help when its validation allows: copy: never, showHelp: never either
// (help is sent without asking).
class ValidatingController : public ViewController {
    VL_OBJECT(ValidatingController, ViewController)
public:
    bool canNever() const { return false; }

protected:
    ValidatingController() = default;
    static void registerActions(ActionTable& table) {
        // Both actions share one validation that says no, so any difference between them comes
        // from how the key is sent, not from the controller.
        table.add<ValidatingController>("copy:", &ValidatingController::copy,
                                        &ValidatingController::canNever);
        table.add<ValidatingController>("showHelp:", &ValidatingController::help,
                                        &ValidatingController::canNever);
    }
    void copy(const Ref<Object>&) { gCommands.emplace_back("copy:"); }
    void help(const Ref<Object>&) { gCommands.emplace_back("showHelp:"); }
};

// Copies a row through its own action, and answers no copy:.
class RowController : public ViewController {
    VL_OBJECT(RowController, ViewController)
public:
    // Read through canCopyRow() when the key arrives, so a test can switch the item on and off
    // between two events.
    bool rowCopyAllowed{true};
    bool canCopyRow() const { return rowCopyAllowed; }

protected:
    RowController() = default;
    static void registerActions(ActionTable& table) {
        table.add<RowController>("copyRow:", &RowController::copyRow, &RowController::canCopyRow);
    }
    void copyRow(const Ref<Object>&) { gCommands.emplace_back("copyRow:"); }
};

// Puts the same characters in both fields of the event, so a shifted letter stays shifted in each:
// Ctrl-Shift-Z carries "Z", not "z", and the binding has to match it all the same.
Event key(std::uint16_t code, std::string characters, ModifierFlags flags = 0) {
    auto event = Event::key(code, characters, flags);
    event.charactersIgnoringModifiers = characters;
    return event;
}

// For events that should be recognised by their character alone, with no key code to match.
constexpr std::uint16_t byChar = KeyBinding::noKeyCode;

} // namespace

class KeyBindingsTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        gCommands.clear();
        window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        // The window has to be key for the tests of the focus ring, and it is the one the events
        // are sent to unless a test makes its own.
        window->makeKeyAndOrderFront();
    }
    // Makes a view with the given frame and puts it straight into the content view, so views added
    // one after another are siblings.
    template <class V> Ref<V> add(graphics::Rect frame) {
        auto view = make<V>(frame);
        window->contentView()->addSubview(view);
        return view;
    }
    Ref<Window> window;
};

TEST_F(KeyBindingsTest, eachStandardKeyReachesTheFocusedViewAsItsCommand) {
    // The platform's Command is Ctrl here; a key with modifiers the binding does not name sends nothing.
    struct Case {
        const char* name;
        Event event;
        // The whole list is compared, so a key that sends its command twice fails as well, and an
        // empty list says that nothing may be sent.
        std::vector<std::string> commands;
    } cases[] = {
        {"Ctrl-W", key(byChar, "w", modifier::command), {"performClose:"}},
        {"Ctrl-Q", key(byChar, "q", modifier::command), {"terminate:"}},
        {"Ctrl-A", key(byChar, "a", modifier::command), {"selectAll:"}},
        {"Ctrl-C", key(byChar, "c", modifier::command), {"copy:"}},
        {"Ctrl-Shift-Z, its character shifted",
         key(byChar, "Z", modifier::command | modifier::shift),
         {"redo:"}},
        {"F1", key(keycode::f1, "\xef\x9c\x84"), {"showHelp:"}},
        {"Shift-Up", key(keycode::upArrow, "", modifier::shift), {"moveUpAndModifySelection:"}},
        {"Shift-Down", key(keycode::downArrow, "", modifier::shift), {"moveDownAndModifySelection:"}},
        {"Page Up", key(keycode::pageUp, ""), {"scrollPageUp:"}},
        {"Shift-Page Down", key(keycode::pageDown, "", modifier::shift), {"pageDownAndModifySelection:"}},
        {"Home", key(keycode::home, ""), {"moveToBeginningOfLine:"}},
        {"Shift-End", key(keycode::end, "", modifier::shift), {"moveToEndOfLineAndModifySelection:"}},
        {"Ctrl-Home", key(keycode::home, "", modifier::command), {"moveToBeginningOfDocument:"}},
        {"Escape with Shift", key(keycode::escape, "\x1b", modifier::shift), {"cancelOperation:"}},
        {"Enter", key(keycode::enter, "\x03"), {"insertNewline:"}},
        {"Shift-Tab", key(keycode::tab, "\x19", modifier::shift), {"insertBacktab:"}},
        {"Ctrl-Alt-W, not Ctrl-W", key(byChar, "w", modifier::command | modifier::option), {}},
    };
    // It answers performClose: and terminate: too, so those keys are written down and do not close
    // the window under the cases that follow.
    auto recorder = add<CommandRecorder>({10, 10, 100, 100});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is given again for each case, so that one case cannot spoil the next by moving it.
        ASSERT_TRUE(window->makeFirstResponder(recorder));
        gCommands.clear();
        window->sendEvent(c.event);
        EXPECT_EQ(gCommands, c.commands);
    }
}

TEST_F(KeyBindingsTest, aCommandNobodyAnswersFallsToItsStandInOrBeeps) {
    // Outside text, Home scrolls to the top and Shift-Up moves as Up does; Shift-Home goes through two
    // stand-ins to the scroll; a key with no command at all beeps.
    struct Case {
        const char* name;
        Event event;
        std::vector<std::string> commands;
        // How many beeps this one key adds, not a total.
        int beeps;
    } cases[] = {
        {"Home", key(keycode::home, ""), {"scrollToBeginningOfDocument:"}, 0},
        {"End", key(keycode::end, ""), {"scrollToEndOfDocument:"}, 0},
        {"Shift-Home", key(keycode::home, "", modifier::shift), {"scrollToBeginningOfDocument:"}, 0},
        {"Shift-Up", key(keycode::upArrow, "", modifier::shift), {"moveUp:"}, 0},
        {"Shift-Page Up", key(keycode::pageUp, "", modifier::shift), {"scrollPageUp:"}, 0},
        {"Page Down, answered by nobody", key(keycode::pageDown, ""), {}, 1},
    };
    auto view = add<ScrollCommands>({10, 10, 100, 100});
    ASSERT_TRUE(window->makeFirstResponder(view));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        gCommands.clear();
        // The count belongs to the shared application and keeps growing, so only the difference
        // says anything about this key.
        const int before = Application::shared()->beepCount();
        window->sendEvent(c.event);
        EXPECT_EQ(gCommands, c.commands);
        EXPECT_EQ(Application::shared()->beepCount() - before, c.beeps);
    }
}

TEST_F(KeyBindingsTest, keyEquivalentsAskTheirValidationButHelpIsSentWithout) {
    // Ctrl-C with copy: disabled beeps and copies nothing; F1 reaches showHelp: though its validation says
    // no, as the help button's key would.
    auto controller = make<ValidatingController>();
    controller->setView(make<View>(graphics::Rect(0, 0, 400, 300)));
    window->setContentViewController(controller);
    // Takes the focus but answers nothing, so both keys have to travel up to the controller of the
    // view around it.
    auto focused = make<Focusable>(graphics::Rect(10, 10, 50, 50));
    controller->view()->addSubview(focused);
    ASSERT_TRUE(window->makeFirstResponder(focused));
    const int before = Application::shared()->beepCount();
    window->sendEvent(key(byChar, "c", modifier::command));
    EXPECT_TRUE(gCommands.empty());
    // The controller does have a copy: action; its validation turns the key into a beep.
    EXPECT_EQ(Application::shared()->beepCount() - before, 1);
    window->sendEvent(key(keycode::f1, "\xef\x9c\x84"));
    EXPECT_EQ(gCommands, (std::vector<std::string>{"showHelp:"}));
}

TEST_F(KeyBindingsTest, theFocusedViewsContextMenuTakesTheKeyOfItsItemAsItsValidationAllows) {
    // The table's menu has Copy Row on Ctrl-C: the key sends the item's own action to its target while
    // the item is enabled, and beeps while it is not. Outside the table the key is not the item's.
    auto controller = make<RowController>();
    controller->setView(make<View>(graphics::Rect(0, 0, 400, 300)));
    window->setContentViewController(controller);
    auto table = make<TableView>(graphics::Rect(0, 0, 200, 200));
    auto menu = make<Menu>();
    auto item = make<MenuItem>("Copy Row", "copyRow:", "c");
    // The action goes to this controller by name of the item's target. The controller answers
    // copyRow: and not copy:, so an entry in the list can only come from the menu item.
    item->setTarget(controller);
    menu->addItem(item);
    table->setMenu(menu);
    controller->view()->addSubview(table);
    auto field = make<TextField>(graphics::Rect(250, 10, 100, 22));
    controller->view()->addSubview(field);

    ASSERT_TRUE(window->makeFirstResponder(table));
    window->sendEvent(key(byChar, "c", modifier::command));
    EXPECT_EQ(gCommands, (std::vector<std::string>{"copyRow:"}));
    // Only the validation changes; focus, menu and key stay as they were, so the beep is due to
    // the disabled item.
    controller->rowCopyAllowed = false;
    gCommands.clear();
    const int before = Application::shared()->beepCount();
    window->sendEvent(key(byChar, "c", modifier::command));
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(Application::shared()->beepCount() - before, 1);

    // Allowed again, so that the silence below is due to the focus being in the field and not to a
    // disabled item.
    controller->rowCopyAllowed = true;
    ASSERT_TRUE(window->makeFirstResponder(field));
    window->sendEvent(key(byChar, "c", modifier::command));
    EXPECT_EQ(gCommands, std::vector<std::string>{}) << "the field's editor copies its own text";
}

TEST_F(KeyBindingsTest, returnPressesTheEnabledDefaultButtonButMakesANewLineInText) {
    int pressed = 0;
    auto button = add<Button>({300, 10, 80, 28});
    button->setKeyEquivalent("\r");
    // Never added to the window, so it cannot get the key itself; it is only there to write down
    // the button's action. The action has to be a standard command, since those are what a
    // recorder answers.
    auto target = make<CommandRecorder>(graphics::Rect(0, 0, 1, 1));
    button->setTarget(target);
    button->setAction("insertNewline:");
    window->sendEvent(key(keycode::returnKey, "\r"));
    // Each press adds one entry, so the length of the list is the number of presses.
    pressed = static_cast<int>(gCommands.size());
    EXPECT_EQ(pressed, 1) << "Return pressed the default button";

    button->setEnabled(false);
    gCommands.clear();
    window->sendEvent(key(keycode::returnKey, "\r"));
    EXPECT_TRUE(gCommands.empty()) << "a disabled default button does nothing";

    // Enabled again, so that the button would take Return if the text did not; otherwise the empty
    // list below would prove nothing.
    button->setEnabled(true);
    auto text = add<TextView>({10, 10, 200, 100});
    text->setEditable(true);
    ASSERT_TRUE(window->makeFirstResponder(text));
    gCommands.clear();
    window->sendEvent(key(keycode::returnKey, "\r"));
    EXPECT_TRUE(gCommands.empty()) << "the text took Return";
    // Shows that the key was used by the text and not merely lost.
    EXPECT_EQ(text->string(), "\n");
}

TEST_F(KeyBindingsTest, spacePressesTheFocusedButtonOrCheckBoxAndTypesInAField) {
    auto box = add<Button>({10, 200, 120, 18});
    // A switch button changes its state with each press, so the two presses can be told apart: on,
    // then off.
    box->setButtonType(ButtonType::switchButton);
    auto field = add<TextField>({10, 100, 120, 22});
    ASSERT_TRUE(window->makeFirstResponder(box));
    window->sendEvent(key(keycode::space, " "));
    EXPECT_EQ(box->state(), ControlStateValue::on);
    window->sendEvent(key(keycode::space, " "));
    EXPECT_EQ(box->state(), ControlStateValue::off);

    ASSERT_TRUE(window->makeFirstResponder(field));
    // The letters arrive as typed text and the space as a key event, so the result "a b" shows
    // that the key event also ends up as text, in its right place.
    window->inputText("a");
    window->sendEvent(key(keycode::space, " "));
    window->inputText("b");
    // While a field is edited its text is in the field editor; ending the edit comes before the
    // field's own value is read.
    window->endEditing();
    EXPECT_EQ(field->stringValue(), "a b");
    // The box had the focus before, and the space typed in the field must not reach it.
    EXPECT_EQ(box->state(), ControlStateValue::off);
}

TEST_F(KeyBindingsTest, tabGoesThroughEveryControlThatTakesTheFocusAndAClickOnAButtonLeavesIt) {
    // In reading order: the field, the check box and the push button on the row below, then the table;
    // a label and a disabled button are passed by; Shift-Tab goes back round.
    auto field = add<TextField>({10, 250, 120, 22});
    auto box = add<Button>({10, 200, 120, 18});
    box->setButtonType(ButtonType::switchButton);
    auto button = add<Button>({200, 200, 80, 28});
    auto disabled = add<Button>({300, 200, 80, 28});
    disabled->setEnabled(false);
    // Placed between the buttons and the table, so it would be visited if labels took the focus.
    auto label = TextField::labelWithString("Label");
    label->setFrame({10, 150, 100, 22});
    window->contentView()->addSubview(label);
    auto scroll = add<ScrollView>({10, 10, 300, 120});
    auto table = make<TableView>(graphics::Rect(0, 0, 300, 120));
    scroll->setDocumentView(table);

    ASSERT_TRUE(window->makeFirstResponder(field));
    std::vector<Ref<Responder>> visited;
    // While a field is edited the first responder is a text view, the field editor. This gives
    // back the field it works for, so the tests can compare with the controls themselves.
    auto focused = [&]() -> Ref<Responder> {
        auto first = window->firstResponder();
        if (auto editor = foundation::dynamicCast<TextView>(first); editor && editor->isFieldEditor())
            return foundation::dynamicCast<Responder>(editor->fieldEditorClient());
        return first;
    };
    // Four steps from the field: box, button, table, and round to the field again.
    for (int i = 0; i < 4; ++i) {
        window->sendEvent(key(keycode::tab, "\t"));
        visited.push_back(focused());
    }
    EXPECT_EQ(visited, (std::vector<Ref<Responder>>{box, button, table, field}));
    window->sendEvent(key(keycode::tab, "\x19", modifier::shift));
    EXPECT_EQ(focused(), table);

    // The button covers x 200 to 280 and y 200 to 228, so (240, 214) is its middle.
    window->sendEvent(Event::mouse(EventType::leftMouseDown, {240, 214}));
    window->sendEvent(Event::mouse(EventType::leftMouseUp, {240, 214}));
    EXPECT_EQ(focused(), table) << "the click pressed the button without taking the focus";
}

TEST_F(KeyBindingsTest, aWindowOpensWithTheFocusItsControllerNamesElseItsFirstTypingStop) {
    struct Case {
        const char* name;
        bool controllerNamesTheTable;
        bool withField;
        const char* expected;
    } cases[] = {
        {"named by the content's child controller", true, true, "table"},
        {"the first field, before the buttons above it", false, true, "field"},
        {"only buttons: the first button", false, false, "button"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with a fresh application, so no window of an earlier case is left to
        // take part. The window shown is made here too, not the fixture's.
        Application::resetForTesting();
        auto shown = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        auto parent = make<ViewController>();
        parent->setView(make<View>(graphics::Rect(0, 0, 400, 300)));
        // The view to focus is named by this inner controller while the window is given the outer
        // one, so the window has to look through the children.
        auto child = make<ViewController>();
        child->setView(make<View>(graphics::Rect(0, 0, 400, 300)));
        parent->addChild(child);
        parent->view()->addSubview(child->view());
        // It lies above the field (260 against 200), so plain reading order would pick it; the
        // second case shows that a field goes first.
        auto button = make<Button>(graphics::Rect(10, 260, 80, 28));
        child->view()->addSubview(button);
        // Made in every case so that it can be named below, but part of the window only when the
        // case asks for it.
        auto field = make<TextField>(graphics::Rect(10, 200, 120, 22));
        if (c.withField) child->view()->addSubview(field);
        auto table = make<TableView>(graphics::Rect(10, 10, 200, 100));
        if (c.controllerNamesTheTable) {
            child->view()->addSubview(table);
            // Set before the window is shown, because the opening focus is chosen by the time
            // makeKeyAndOrderFront() returns.
            child->setInitialFirstResponder(table);
        }
        shown->setContentViewController(parent);
        shown->makeKeyAndOrderFront();
        auto first = shown->firstResponder();
        // A focused field shows up as its editor, so it is turned back into the field before
        // comparing.
        if (auto editor = foundation::dynamicCast<TextView>(first); editor && editor->isFieldEditor())
            first = foundation::dynamicCast<Responder>(editor->fieldEditorClient());
        const std::string expected = c.expected;
        // The three controls have different types, and the conditional needs one common type, so
        // each is converted by hand.
        Ref<Responder> wanted = expected == "table"   ? Ref<Responder>(table)
                                : expected == "field" ? Ref<Responder>(field)
                                                      : Ref<Responder>(button);
        EXPECT_EQ(first, wanted);
    }
}

namespace {

// The strokes drawn in the focus indicator's colour, in the window's base space.
std::vector<graphics::Rect> ringStrokes(Window& window) {
    // Records what the window draws as a list of items, which can be searched by kind and colour.
    graphics::RecordingContext context;
    window.display(context);
    std::vector<graphics::Rect> strokes;
    // Other strokes, such as borders, are passed over by colour. The rectangles come in base
    // space, so they can be compared with frames in the window however deep the view lies.
    for (const auto& item : context.items(graphics::DisplayItem::Kind::stroke))
        if (item.color == graphics::Color::keyboardFocusIndicatorColor()) strokes.push_back(item.baseRect());
    return strokes;
}

} // namespace

TEST_F(KeyBindingsTest, theFocusedControlShowsARingRoundItOrRoundItsScrollViewWhileTheWindowIsKey) {
    auto field = add<TextField>({10, 250, 120, 22});
    auto scroll = add<ScrollView>({10, 10, 300, 120});
    auto table = make<TableView>(graphics::Rect(0, 0, 300, 120));
    scroll->setDocumentView(table);
    auto plain = add<TextField>({200, 250, 120, 22});
    // Its ring must be missing although it takes the focus like the first field.
    plain->setFocusRingType(FocusRingType::none);

    struct Case {
        const char* name;
        Ref<Responder> focus;
        // A negative inset grows the rectangle by 1.5 on each side: the field at (10, 250), 120 by
        // 22, gets a ring at (8.5, 248.5), 123 by 25. The table's ring follows the scroll view's
        // frame, not its own.
        std::vector<graphics::Rect> rings;
    } cases[] = {
        {"the field being edited", field, {graphics::Rect(10, 250, 120, 22).insetBy(-1.5, -1.5)}},
        {"the table, round its scroll view", table, {graphics::Rect(10, 10, 300, 120).insetBy(-1.5, -1.5)}},
        {"a field that turns its ring off", plain, {}},
        {"nothing focused", nullptr, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing null takes the focus away, which has to succeed too.
        ASSERT_TRUE(window->makeFirstResponder(c.focus));
        EXPECT_EQ(ringStrokes(*window), c.rings);
    }
    // The loop ended with nothing focused, which shows no ring in any case; the table needs the
    // focus back for the check below to mean something.
    ASSERT_TRUE(window->makeFirstResponder(table));
    auto other = make<Window>(graphics::Rect(0, 0, 100, 100), windowStyle::standard);
    other->makeKeyAndOrderFront();
    EXPECT_TRUE(ringStrokes(*window).empty()) << "a window that is not key shows no ring";
}

namespace {

// A delegate that refuses to let its window close while keeps is true, standing in for a window
// that first asks a question.
class Keeper : public foundation::Object, public WindowDelegate {
    VL_OBJECT(Keeper, foundation::Object)
public:
    bool keeps{false};
    bool windowShouldClose(Window&) override { return !keeps; }

protected:
    Keeper() = default;
};

} // namespace

TEST_F(KeyBindingsTest, ctrlQAsksEveryWindowAsItsCloseButtonDoesAndCtrlWOnlyWhereThereIsOne) {
    // Ctrl-Q: every window closes as Ctrl-W closes it, a sheet before its window; one that keeps itself
    // open (it asks a question first) stays. Ctrl-W in a window without a close button beeps.
    auto keeper = make<Keeper>();
    keeper->keeps = true;
    auto asking = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::standard);
    asking->setDelegate(keeper);
    asking->makeKeyAndOrderFront();
    auto sheet = make<Window>(graphics::Rect(0, 0, 100, 50), windowStyle::titled);
    // Empty until the sheet ends, so a sheet that never ended differs from one that ended with
    // some response.
    std::optional<ModalResponse> ended;
    window->beginSheet(sheet, [&](ModalResponse response) { ended = response; });
    // Sent to the sheet, yet it reaches the other windows: the sheet ends as cancelled, its window
    // closes after it, and the window of the keeper stays.
    sheet->sendEvent(key(byChar, "q", modifier::command));
    EXPECT_EQ(ended, modalResponseCancel);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(asking->isVisible());

    // From here the delegate agrees, so the last Ctrl-W can close its window.
    keeper->keeps = false;
    // Titled only, where the others are standard, so it has no close button for Ctrl-W to act for.
    auto bare = make<Window>(graphics::Rect(0, 0, 200, 100), windowStyle::titled);
    bare->makeKeyAndOrderFront();
    const int before = Application::shared()->beepCount();
    bare->sendEvent(key(byChar, "w", modifier::command));
    EXPECT_TRUE(bare->isVisible());
    EXPECT_EQ(Application::shared()->beepCount() - before, 1);
    // Another window was made key in between, so this one comes to the front again before it gets
    // its key.
    asking->makeKeyAndOrderFront();
    asking->sendEvent(key(byChar, "w", modifier::command));
    EXPECT_FALSE(asking->isVisible());
}

TEST_F(KeyBindingsTest, escapeInAPopoverClosesIt) {
    // The popover's content takes the keys on the screen; Escape there ends up at the popover.
    auto anchor = add<Focusable>({10, 10, 50, 20});
    auto content = make<ViewController>();
    // The view takes the focus and answers no command, so Escape has to go up the chain to find
    // the popover.
    content->setView(make<Focusable>(graphics::Rect(0, 0, 120, 80)));
    auto popover = make<Popover>();
    popover->setContentViewController(content);
    popover->show(anchor->bounds(), anchor, RectEdge::maxY);
    ASSERT_TRUE(popover->isShown());
    // The popover has a window of its own, with its own first responder; the key below is sent
    // there and not to the fixture's window.
    ASSERT_TRUE(popover->window()->makeFirstResponder(content->view()));
    const int before = Application::shared()->beepCount();
    popover->window()->sendEvent(key(keycode::escape, "\x1b"));
    EXPECT_FALSE(popover->isShown());
    // No beep, so the key was answered and did not just fall off the end of the chain.
    EXPECT_EQ(Application::shared()->beepCount(), before);
}

} // namespace key_binding_tests
