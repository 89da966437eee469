/*
 * Exercises controls without a screen: state is set through public methods, drawing goes into a
 * recording context whose items are then counted and measured, and clicks arrive as events through
 * a window or by direct calls such as chooseItemAt and performClick. Actions travel by name: a
 * control holds a target and a string such as "clicked:", and the target answers to the names in
 * its action table. Tests about actions then read the receiver's log to see what was sent. The
 * tests share a fixture that resets the application and the run loop around them, but build their
 * own controls.
 */
#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/DatePicker.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SegmentedControl.h>
#include <appkit/Slider.h>
#include <appkit/Stepper.h>
#include <appkit/TextField.h>
#include <appkit/TokenField.h>
#include <appkit/Window.h>

#include <foundation/NumberFormatter.h>

#include <graphics/AttributedString.h>
#include <graphics/RecordingContext.h>

#include <string>
#include <utility>
#include <vector>

namespace control_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;

namespace {

// Records which action arrived, and from whom.
class Receiver : public Object {
    VL_OBJECT(Receiver, Object)
public:
    // Filled in step with senders by note(): entry i of one list belongs to entry i of the other.
    std::vector<std::string> received;
    std::vector<Ref<Object>> senders;
    void popUpChanged(const Ref<Object>& sender) { note("popUpChanged", sender); }
    void itemChosen(const Ref<Object>& sender) { note("itemChosen", sender); }
    void clicked(const Ref<Object>& sender) { note("clicked", sender); }

protected:
    Receiver() = default;
    // The key ends in a colon and must equal the string given to setAction, while note() records
    // the name without it. A name that is not added here, such as "missing:", is one this object
    // does not answer.
    static void registerActions(ActionTable& t) {
        t.add<Receiver>("popUpChanged:", &Receiver::popUpChanged);
        t.add<Receiver>("itemChosen:", &Receiver::itemChosen);
        t.add<Receiver>("clicked:", &Receiver::clicked);
    }

private:
    void note(const char* action, const Ref<Object>& sender) {
        received.push_back(action);
        senders.push_back(sender);
    }
};

} // namespace

using Controls = AppKitTest;

TEST_F(Controls, choosingAPopUpItemSendsTheItemsActionWhenItHasOneElseThePopUps) {
    auto receiver = make<Receiver>();
    auto popUp = make<PopUpButton>();
    popUp->setTarget(receiver);
    popUp->setAction("popUpChanged:");
    popUp->addItems({"Plain", "With action", "Other"});
    // Item 1 gets an action and a target of its own; item 2 has neither and falls back to those of
    // the pop-up.
    popUp->item(1)->setAction("itemChosen:");
    popUp->item(1)->setTarget(receiver);
    popUp->item(1)->setTag(7);

    EXPECT_TRUE(popUp->chooseItemAt(2));
    EXPECT_TRUE(popUp->chooseItemAt(1));
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"popUpChanged", "itemChosen"}));
    // The sender goes with the action: the pop-up for its own, the item for the item's.
    EXPECT_EQ(receiver->senders[0], popUp);
    EXPECT_EQ(receiver->senders[1], popUp->item(1));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    EXPECT_EQ(popUp->selectedTag(), 7);
    EXPECT_EQ(popUp->displayedTitle(), "With action");

    // -1 clears the selection. Tag and title then read as -1 and empty text instead of keeping
    // those of item 1.
    popUp->selectItemAt(-1);
    EXPECT_EQ(popUp->selectedItem(), nullptr);
    EXPECT_EQ(popUp->selectedTag(), -1);
    EXPECT_EQ(popUp->displayedTitle(), "");
}

TEST_F(Controls, aPullDownShowsItsFirstItemAsTitleAndNeverChoosesIt) {
    auto receiver = make<Receiver>();
    // The second argument makes this a pull-down. Item 0 serves as its title, so the entries that
    // can be chosen begin at 1.
    auto pullDown = make<PopUpButton>(graphics::Rect(0, 0, 100, 22), true);
    pullDown->setTarget(receiver);
    pullDown->setAction("popUpChanged:");
    pullDown->addItems({"Actions", "Copy", "Export"});
    EXPECT_EQ(pullDown->displayedTitle(), "Actions");
    // Refused without sending, which is why a single action stands in the log at the end.
    EXPECT_FALSE(pullDown->chooseItemAt(0));
    EXPECT_TRUE(pullDown->chooseItemAt(2));
    EXPECT_EQ(pullDown->displayedTitle(), "Actions");
    EXPECT_EQ(receiver->received, std::vector<std::string>{"popUpChanged"});
}

namespace {

// The texts the control draws that do not fit the room they are drawn in.
std::vector<std::string> cutTitles(Control& control) {
    graphics::RecordingContext context(control.isFlipped());
    control.draw(context, control.bounds());
    std::vector<std::string> cut;
    // A text counts as cut when its measured width exceeds its rectangle by more than half a
    // point, which leaves room for rounding: 50.4 in a width of 50 passes, 50.6 does not.
    for (const auto& item : context.items(graphics::DisplayItem::Kind::text))
        if (item.string.size().width > item.rect.width() + 0.5) cut.push_back(item.text());
    return cut;
}

} // namespace

TEST_F(Controls, aPopUpIsWideEnoughForItsTitleAndArrowsAsAPullDownForItsTitleAlone) {
    // A stack view sizes its pop-ups by this. Regression: the size came from a count of characters, so
    // that a title of wide digits ("1/2000 to 1/10000") was cut short in the shutter-speed editor.
    auto popUp = make<PopUpButton>(graphics::Rect(0, 0, 10, 22), false);
    popUp->addItems({"No", "Not applicable"});
    auto pullDown = make<PopUpButton>(graphics::Rect(0, 0, 10, 22), true);
    pullDown->addItems({"1/2000 to 1/10000", "1/2 and a much longer entry"});
    for (const auto& button : {popUp, pullDown}) {
        button->setFrameSize(button->intrinsicContentSize());
        for (long index = 0; index < static_cast<long>(button->numberOfItems()); ++index) {
            // A pop-up shows its selected item, so the entries take turns as the title. A
            // pull-down keeps showing item 0 whatever the index.
            if (!button->pullsDown()) button->selectItemAt(index);
            EXPECT_EQ(cutTitles(*button), std::vector<std::string>{}) << button->displayedTitle();
        }
    }
    EXPECT_LT(pullDown->intrinsicContentSize().width, 200) << "a pull-down is sized for its title alone";
    // The height does not come from the frame, which was made 22 high.
    EXPECT_EQ(popUp->intrinsicContentSize().height, 21);
}

TEST_F(Controls, aPopUpDrawsTheTitleItShows) {
    // Regression: pop-ups drew nothing, so a window's menus of actions could not be seen.
    auto pullDown = make<PopUpButton>(graphics::Rect(0, 0, 160, 22), true);
    // The plain title is empty, so the text expected below has to come from the attributed title.
    pullDown->addItem("");
    pullDown->lastItem()->setAttributedTitle(graphics::AttributedString("Jump to Section", {}));
    pullDown->addItems({"EXIF", "GPS"});
    auto popUp = make<PopUpButton>(graphics::Rect(0, 0, 160, 22), false);
    popUp->addItems({"Contains", "Matches"});
    popUp->selectItemAt(1);
    // Without items there is no title, and the list of drawn texts must be empty rather than hold
    // one empty text.
    auto nothing = make<PopUpButton>(graphics::Rect(0, 0, 160, 22), false);
    for (auto& [button, expected] : {std::pair{pullDown, std::vector<std::string>{"Jump to Section"}},
                                     std::pair{popUp, std::vector<std::string>{"Matches"}},
                                     std::pair{nothing, std::vector<std::string>{}}}) {
        graphics::RecordingContext context;
        button->draw(context, button->bounds());
        EXPECT_EQ(context.texts(), expected);
    }
}

TEST_F(Controls, aLabelIsDrawnWhereItsAlignmentPutsIt) {
    // Regression: every label was drawn from its left edge, whatever its alignment.
    for (auto alignment : {graphics::TextAlignment::center, graphics::TextAlignment::right}) {
        auto label = make<TextField>(graphics::Rect(0, 0, 300, 24));
        label->setStringValue("No location");
        label->setAlignment(alignment);
        graphics::RecordingContext context;
        label->draw(context, label->bounds());
        auto texts = context.items(graphics::DisplayItem::Kind::text);
        ASSERT_EQ(texts.size(), 1u);
        // The alignment is handed on in the paragraph style of the drawn text, so the text must
        // carry one. The check reads that style and not the x position.
        ASSERT_TRUE(texts[0].paragraphStyle());
        EXPECT_EQ(texts[0].paragraphStyle()->alignment, alignment);
    }
}

TEST_F(Controls, aProgressIndicatorShowsItsValueAndASpinnerItsTicks) {
    // A bar filled to its value's share of the range; a spinner a ring of ticks; nothing while stopped
    // and not displayed when stopped.
    auto bar = make<ProgressIndicator>(graphics::Rect(0, 0, 200, 20));
    // A bar shows a share of its range only when it is determinate.
    bar->setIndeterminate(false);
    bar->setMinValue(0);
    bar->setMaxValue(1);
    bar->setDoubleValue(0.25);
    graphics::RecordingContext barContext;
    bar->draw(barContext, bar->bounds());
    // Fills come in drawing order: index 0 is the track, index 1 the part for the value, (0.25 -
    // 0) / (1 - 0) of the track's width.
    auto fills = barContext.items(graphics::DisplayItem::Kind::fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_NEAR(fills[1].rect.width(), fills[0].rect.width() / 4, 0.01) << "the track, then a quarter of it";

    auto spinner = make<ProgressIndicator>(graphics::Rect(0, 0, 22, 22));
    spinner->setStyle(ProgressIndicatorStyle::spinning);
    // Not started and not displayed when stopped, the spinner has nothing to draw; startAnimation
    // alone brings the ticks.
    spinner->setDisplayedWhenStopped(false);
    graphics::RecordingContext stopped;
    spinner->draw(stopped, spinner->bounds());
    EXPECT_TRUE(stopped.drawingItems().empty());
    spinner->startAnimation();
    // A second context, so that the count of strokes covers this draw alone.
    graphics::RecordingContext spinning;
    spinner->draw(spinning, spinner->bounds());
    EXPECT_EQ(spinning.items(graphics::DisplayItem::Kind::stroke).size(), 8u);
}

TEST_F(Controls, aPopUpItemWhoseActionNobodyAnswersCannotBeChosen) {
    auto receiver = make<Receiver>();
    auto popUp = make<PopUpButton>();
    popUp->setTarget(receiver);
    popUp->setAction("popUpChanged:");
    popUp->addItems({"A", "B"});
    // With an action of its own the item no longer falls back to the pop-up's, although that one
    // could be sent. Receiver has no "missing:" in its table, so the choice is refused and the
    // selection stays at 0, the item that became current when the titles were added.
    popUp->item(1)->setAction("missing:");
    EXPECT_FALSE(popUp->chooseItemAt(1));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_TRUE(receiver->received.empty());
}

TEST_F(Controls, aClickOnASegmentSelectsItAndSendsUnlessTheSegmentIsDisabled) {
    auto receiver = make<Receiver>();
    auto segments = make<SegmentedControl>();
    segments->setTarget(receiver);
    segments->setAction("clicked:");
    segments->setSegmentCount(3);
    for (long i = 0; i < 3; ++i) {
        segments->setLabel("S" + std::to_string(i), i);
        // The tags are 10, 11 and 12, so a tag cannot be mistaken for an index in the checks.
        segments->setTag(10 + i, i);
    }
    segments->setEnabled(false, 2);
    // Nothing is selected before the first click, and -1 says so for both index and tag.
    EXPECT_EQ(segments->selectedSegment(), -1);
    EXPECT_EQ(segments->selectedTag(), -1);

    EXPECT_TRUE(segments->clickSegment(1));
    EXPECT_EQ(segments->selectedSegment(), 1);
    EXPECT_EQ(segments->selectedTag(), 11);
    // Segment 2 is disabled and segment 5 does not exist. Both calls return false, leave segment 1
    // selected and send nothing.
    EXPECT_FALSE(segments->clickSegment(2));
    EXPECT_FALSE(segments->clickSegment(5));
    EXPECT_EQ(segments->selectedSegment(), 1);
    EXPECT_EQ(receiver->received, std::vector<std::string>{"clicked"});
}

TEST_F(Controls, stepperStepsWithinItsBoundsOrWrapsRound) {
    // From 9 a step of 3 would give 12: it stops at 10 or, when wrapping, starts again at exactly
    // 0, without carrying over the 2 that it overshot. From 2 downwards, -1 becomes 0 or wraps to
    // 10. Landing on a bound, as 5 + 5 = 10 does, is not yet past it and does not wrap.
    struct Case {
        const char* name;
        double min, max, increment, start;
        bool wraps, up;
        double expected;
    } cases[] = {
        {"up inside", 0, 10, 3, 4, false, true, 7},
        {"up clamps at max", 0, 10, 3, 9, false, true, 10},
        {"down clamps at min", 0, 10, 3, 2, false, false, 0},
        {"down inside", 0, 10, 3, 5, false, false, 2},
        {"up wraps to min", 0, 10, 3, 9, true, true, 0},
        {"down wraps to max", 0, 10, 3, 2, true, false, 10},
        {"up to exactly max does not wrap", 0, 10, 5, 5, true, true, 10},
    };
    for (auto& c : cases) {
        auto stepper = make<Stepper>();
        // The bounds come before the value, so that the start is set against the range of the case
        // and not the default one.
        stepper->setMinValue(c.min);
        stepper->setMaxValue(c.max);
        stepper->setIncrement(c.increment);
        stepper->setValueWraps(c.wraps);
        stepper->setDoubleValue(c.start);
        c.up ? stepper->stepUp() : stepper->stepDown();
        EXPECT_EQ(stepper->doubleValue(), c.expected) << c.name;
    }
}

TEST_F(Controls, anEmptySendMaskNeverSends) {
    auto receiver = make<Receiver>();
    auto button = Button::withTitle("Background", receiver, "clicked:");
    auto stepper = make<Stepper>();
    stepper->setTarget(receiver);
    stepper->setAction("clicked:");
    auto segments = make<SegmentedControl>();
    segments->setSegmentCount(1);
    segments->setTarget(receiver);
    segments->setAction("clicked:");
    // The list type is spelled out because the three pointers have different types with Control as
    // their common base. They own nothing; the references above keep the controls alive.
    for (Control* control : std::initializer_list<Control*>{button.get(), stepper.get(), segments.get()})
        control->sendActionOn(0);
    // These three calls act without a mouse event and still heed the mask.
    button->performClick();
    stepper->stepUp();
    segments->clickSegment(0);
    EXPECT_TRUE(receiver->received.empty());

    // One event type in the mask is enough for performClick to send again, and the log holds just
    // this one action.
    button->sendActionOn(eventMaskFor(EventType::leftMouseUp));
    button->performClick();
    EXPECT_EQ(receiver->received, std::vector<std::string>{"clicked"});
}

TEST_F(Controls, checkBoxesToggleAndRadioButtonsTurnTheirGroupOff) {
    using S = ControlStateValue;
    auto box = Button::checkbox("Keep", nullptr, {});
    std::vector<S> states;
    // From off, a click flips between two states: on, off, on.
    for (int i = 0; i < 3; ++i) {
        box->performClick();
        states.push_back(box->state());
    }
    EXPECT_EQ(states, (std::vector<S>{S::on, S::off, S::on}));

    auto mixed = Button::checkbox("Mixed", nullptr, {});
    // The cycle becomes off, mixed, on, off, so the first click leads to mixed and not to on.
    mixed->setAllowsMixedState(true);
    states.clear();
    for (int i = 0; i < 3; ++i) {
        mixed->performClick();
        states.push_back(mixed->state());
    }
    EXPECT_EQ(states, (std::vector<S>{S::mixed, S::on, S::off}));

    auto disabled = Button::checkbox("Disabled", nullptr, {});
    disabled->setEnabled(false);
    disabled->performClick();
    EXPECT_EQ(disabled->state(), S::off);

    auto group = make<View>();
    // The two form a group because they share a superview and an action name. The target is null:
    // nobody has to answer "pick:" for the other button to be turned off.
    auto a = Button::radio("A", nullptr, "pick:");
    auto b = Button::radio("B", nullptr, "pick:");
    group->addSubview(a);
    group->addSubview(b);
    a->performClick();
    b->performClick();
    EXPECT_EQ(a->state(), S::off);
    EXPECT_EQ(b->state(), S::on);
    // The state also reads as a number, with on as 1.
    EXPECT_EQ(b->integerValue(), 1);
}

// A person must see whether a box is ticked in a rendered window.
TEST_F(Controls, aCheckBoxDrawsItsBoxTickedWhenOn) {
    auto box = Button::checkbox("Header", nullptr, {});
    box->setFrame({0, 0, 200, 22});
    // Draws the box in its present state into a new context, so that the two lists can be compared
    // item by item.
    auto drawn = [&] {
        graphics::RecordingContext context;
        box->displayHierarchy(context);
        return context.drawingItems();
    };
    auto off = drawn();
    box->setState(ControlStateValue::on);
    auto on = drawn();
    // front() needs at least one item, so an empty drawing ends the test here.
    ASSERT_FALSE(off.empty());
    // The item drawn first is the box itself, whose fill turns from the background colour to the
    // accent colour. The title stays last, so the tick is drawn between the two.
    EXPECT_EQ(off.front().color, graphics::Color::controlBackgroundColor());
    EXPECT_EQ(on.front().color, graphics::Color::controlAccentColor());
    EXPECT_EQ(on.size(), off.size() + 2) << "the two strokes of the tick";
    EXPECT_EQ(on.back().kind, graphics::DisplayItem::Kind::text);
    EXPECT_GE(on.back().rect.origin.x, 14.0) << "the title beside the box";
}

TEST_F(Controls, valuesReadAsTheyWouldOnThePlatform) {
    auto control = make<Control>();
    // Reading skips leading blanks, takes the number at the start and ignores the rest. The
    // integer drops the fraction, so 12.5 gives 12, and text without a number gives 0.
    control->setStringValue("  12.5 apples");
    EXPECT_EQ(control->doubleValue(), 12.5);
    EXPECT_EQ(control->integerValue(), 12);
    control->setStringValue("apples");
    EXPECT_EQ(control->integerValue(), 0);
    control->setDoubleValue(3);
    // A whole number is written without a decimal point.
    EXPECT_EQ(control->stringValue(), "3");
    control->setDoubleValue(0.25);
    EXPECT_EQ(control->stringValue(), "0.25");

    // Through a number formatter, text it cannot read leaves no value.
    control->setFormatter(make<foundation::NumberFormatter>());
    control->setStringValue("7");
    EXPECT_EQ(control->doubleValue(), 7);
    control->setStringValue("seven");
    // No value differs from 0: without a formatter, unreadable text gave the number 0, while here
    // the object value is empty.
    EXPECT_FALSE(control->objectValue().has_value());

    auto tokens = make<TokenField>();
    // Tokens stay as typed: a leading space, and an empty token, are the user's.
    tokens->setStringValue(" sky , sea,,sand ");
    EXPECT_EQ(tokens->stringValue(), " sky , sea,,sand ");
    // The text is split at commas alone. Three commas make four tokens, the third of them empty,
    // and the blanks stay with their tokens.
    EXPECT_EQ(tokens->tokens(), (std::vector<std::string>{" sky ", " sea", "", "sand "}));
    tokens->setTokens({" Photos", "Raw"});
    EXPECT_EQ(tokens->stringValue(), " Photos,Raw");
    // A single empty token joins to empty text, and empty text reads back as no tokens, so this
    // list does not survive the round trip.
    tokens->setTokens({""});
    EXPECT_EQ(tokens->stringValue(), "");
    EXPECT_TRUE(tokens->tokens().empty());
}

TEST_F(Controls, twoControlsBoundBothWaysShowTheSameValueAndEnabledState) {
    // A calendar and a text picker bound to each other, as the date editor binds them: a change of
    // either, by code or by the user, shows in the other.
    auto calendar = make<DatePicker>();
    auto text = make<DatePicker>();
    // This date is lost in the next line: bind copies from the control it is given into the one it
    // is called on.
    text->setDateValue(foundation::Date{100});
    text->bind(Control::valueBinding, calendar, Control::objectValueKeyPath);
    EXPECT_EQ(text->dateValue(), calendar->dateValue()) << "a binding takes the other's value at once";
    // A binding by itself carries later changes one way. It takes this second one for a change of
    // text to reach calendar.
    calendar->bind(Control::valueBinding, text, Control::objectValueKeyPath);
    text->bind(Control::enabledBinding, calendar, Control::isEnabledKeyPath);
    calendar->bind(Control::enabledBinding, text, Control::isEnabledKeyPath);

    text->setDateValue(foundation::Date{2000});
    EXPECT_EQ(calendar->dateValue(), foundation::Date{2000});
    // userSetDate takes the route of a user's change, setDateValue that of code; both must arrive
    // at the other picker.
    calendar->userSetDate(foundation::Date{3000});
    EXPECT_EQ(text->dateValue(), foundation::Date{3000});
    text->setEnabled(false);
    EXPECT_FALSE(calendar->isEnabled());
    calendar->setEnabled(true);
    EXPECT_TRUE(text->isEnabled());

    // Both value bindings have to go: with calendar still bound to text, the change to 4000 would
    // reach it. The enabled bindings stay in place.
    text->unbind(Control::valueBinding);
    calendar->unbind(Control::valueBinding);
    text->setDateValue(foundation::Date{4000});
    EXPECT_EQ(calendar->dateValue(), foundation::Date{3000}) << "unbound controls go their own ways";
}

TEST_F(Controls, aUserChangeGoesBackToTheBoundControlOnlyOneWayBound) {
    auto model = make<Control>();
    model->setDoubleValue(1);
    auto shown = make<DatePicker>();
    auto field = make<Control>();
    field->bind(Control::valueBinding, model, Control::objectValueKeyPath);
    EXPECT_EQ(field->doubleValue(), 1);
    model->setDoubleValue(2);
    EXPECT_EQ(field->doubleValue(), 2) << "the bound control follows";
    field->setDoubleValue(5);
    EXPECT_EQ(model->doubleValue(), 2) << "code changing the bound control writes nothing back";
    // Writing back takes this explicit call, which carries the 5 from field into model.
    field->pushValueToBinding(Control::valueBinding);
    EXPECT_EQ(model->doubleValue(), 5);
    shown->pushValueToBinding(Control::valueBinding); // not bound: nothing
}

TEST_F(Controls, aClickOnAStepperStepsByTheArrowUnderTheMouseThenSends) {
    auto receiver = make<Receiver>();
    auto window = make<Window>(graphics::Rect(0, 0, 100, 100), windowStyle::standard);
    auto stepper = make<Stepper>();
    // In the window the stepper covers y from 10 to 50, so its halves meet at 30: 45 is on the up
    // arrow and 15 on the down arrow. x = 20 is the middle of its width.
    stepper->setFrame({10, 10, 20, 40});
    stepper->setMaxValue(10);
    stepper->setDoubleValue(5);
    stepper->setTarget(receiver);
    stepper->setAction("clicked:");
    window->contentView()->addSubview(stepper);
    window->makeKeyAndOrderFront();
    // Press and release go through the window, which has to find the stepper under the point by
    // itself.
    auto click = [&](double y) {
        window->sendEvent(Event::mouse(EventType::leftMouseDown, {20, y}, 0, 1));
        window->sendEvent(Event::mouse(EventType::leftMouseUp, {20, y}, 0, 1));
    };
    click(45); // the upper half: the up arrow
    EXPECT_EQ(stepper->doubleValue(), 6);
    // Two clicks on the lower half take 6 down to 4, as the increment is left at its default of 1.
    click(15);
    click(15);
    EXPECT_EQ(stepper->doubleValue(), 4);
    EXPECT_EQ(receiver->received.size(), 3u) << "every click sends after stepping";
    stepper->setEnabled(false);
    click(45);
    EXPECT_EQ(stepper->doubleValue(), 4);
    EXPECT_EQ(receiver->received.size(), 3u);
}

namespace {

// Keeps the segment that each action saw selected, as the edit sheet's quick actions read it.
class SegmentReader : public Object {
    VL_OBJECT(SegmentReader, Object)
public:
    std::vector<long> seen;
    // Reads the selection while the action is being sent, since a momentary control has dropped it
    // by the time the click is over. The sender has to be a SegmentedControl, because the cast
    // result is used directly.
    void read(const Ref<Object>& sender) {
        seen.push_back(foundation::dynamicCast<SegmentedControl>(sender)->selectedSegment());
    }

protected:
    SegmentReader() = default;
    static void registerActions(ActionTable& t) { t.add<SegmentReader>("read:", &SegmentReader::read); }
};

} // namespace

TEST_F(Controls, aClickOnASegmentedControlActsOnTheSegmentUnderTheMouse) {
    // Regression: a click on the control sent its action with no segment picked, so a momentary
    // control (the edit sheet's quick actions) did nothing on the screen.
    auto reader = make<SegmentReader>();
    auto window = make<Window>(graphics::Rect(0, 0, 400, 100), windowStyle::standard);
    auto segments = make<SegmentedControl>();
    segments->setFrame({10, 10, 300, 26});
    segments->setSegmentCount(3);
    for (long i = 0; i < 3; ++i)
        segments->setLabel("S" + std::to_string(i), i);
    segments->setEnabled(false, 2);
    segments->setTrackingMode(SegmentSwitchTracking::momentary);
    segments->setTarget(reader);
    segments->setAction("read:");
    window->contentView()->addSubview(segments);
    window->makeKeyAndOrderFront();
    auto clickSegment = [&](long segment) {
        // rectForSegment answers in the control's coordinates while the window's events use the
        // window's; the null target converts from one to the other. Clicking the middle keeps
        // clear of the edges.
        auto rect = segments->convertRectTo(segments->rectForSegment(segment), nullptr);
        window->sendEvent(Event::mouse(EventType::leftMouseDown, {rect.midX(), rect.midY()}, 0, 1));
        window->sendEvent(Event::mouse(EventType::leftMouseUp, {rect.midX(), rect.midY()}, 0, 1));
    };
    clickSegment(1);
    clickSegment(0);
    clickSegment(2);
    // The clicks went to 1, 0 and 2, and the log keeps that order without the disabled 2.
    EXPECT_EQ(reader->seen, (std::vector<long>{1, 0})) << "a disabled segment sends nothing";
    EXPECT_EQ(segments->selectedSegment(), -1) << "a momentary segment lets go after its action";

    // In this mode the segment stays selected after the click, where the momentary control went
    // back to -1.
    segments->setTrackingMode(SegmentSwitchTracking::selectOne);
    clickSegment(1);
    EXPECT_EQ(segments->selectedSegment(), 1);
}

TEST_F(Controls, segmentsWithoutAWidthTakeWhatTheirLabelsNeed) {
    // Regression: flexible segments shared the room equally, so the long labels of eight segments were
    // cut while the short ones had room to spare.
    auto segments = make<SegmentedControl>();
    const std::vector<std::string> labels{"Copy",    "Cut",     "Paste", "Clear",
                                          "Restore", "Actions", "Raw",   "Force"};
    segments->setSegmentCount(static_cast<long>(labels.size()));
    for (long i = 0; i < segments->segmentCount(); ++i)
        segments->setLabel(labels[static_cast<std::size_t>(i)], i);
    // One point at either end is left out, so the eight segments share 418 of the 420 points, from
    // x = 1 to 419.
    segments->setFrame({0, 0, 420, 26});
    graphics::TextAttributes attributes;
    // Measured in the control's own font, as widths in another font could not be compared with the
    // segments.
    attributes.font = segments->font();
    // The left edge expected of the next segment. It moves on to the right edge of the one just
    // checked, so a gap and an overlap both fail.
    double right = 1;
    for (long i = 0; i < segments->segmentCount(); ++i) {
        const auto rect = segments->rectForSegment(i);
        const double label =
            graphics::AttributedString(labels[static_cast<std::size_t>(i)], attributes).size().width;
        // The label is drawn four points in from each side.
        EXPECT_GE(rect.width() - 8, label) << labels[static_cast<std::size_t>(i)] << " is cut";
        EXPECT_DOUBLE_EQ(rect.minX(), right) << "segments follow each other";
        right = rect.maxX();
    }
    EXPECT_NEAR(right, 419, 1e-9) << "together they fill the control";

    // A fixed width is kept; too little room shrinks the others alike, never past the control's end.
    segments->setWidth(100, 0);
    segments->setFrame({0, 0, 200, 26});
    EXPECT_EQ(segments->rectForSegment(0).width(), 100);
    EXPECT_NEAR(segments->rectForSegment(7).maxX(), 199, 1e-9);
}

TEST_F(Controls, aSliderDrawsItsTrackAndItsKnobAtItsValue) {
    // Regression: sliders drew nothing, so a zoom slider was invisible.
    struct Case {
        bool vertical;
        double value;
        graphics::Rect knob;
    };
    // The knob is 18 long on a slider of 200, so it travels 182: value 50 puts it at 91 and value
    // 100 at 182. A value of 250 is held at the maximum of 100. Across the slider the knob is
    // centred, at (20 - 18) / 2 = 1. A vertical slider has value 0 at y = 0.
    const std::vector<Case> cases{
        {false, 0, {0, 1, 18, 18}},     {false, 50, {91, 1, 18, 18}}, {false, 100, {182, 1, 18, 18}},
        {false, 250, {182, 1, 18, 18}}, {true, 0, {1, 0, 18, 18}},    {true, 100, {1, 182, 18, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.value));
        auto slider = make<Slider>();
        // The long side follows the orientation, which keeps the travel at 182 both ways.
        slider->setFrame(c.vertical ? graphics::Rect(0, 0, 20, 200) : graphics::Rect(0, 0, 200, 20));
        slider->setVertical(c.vertical);
        slider->setMaxValue(100);
        slider->setDoubleValue(c.value);
        EXPECT_EQ(slider->knobRect(), c.knob);
        graphics::RecordingContext context;
        slider->draw(context, slider->bounds());
        std::vector<graphics::Rect> tracks, knobs;
        for (const auto& item : context.items(graphics::DisplayItem::Kind::fill)) {
            // The shapes tell the parts apart: rounded rectangles belong to the track, the oval is
            // the knob.
            if (item.shapeKind() == graphics::Path::ShapeKind::roundedRect) tracks.push_back(item.rect);
            if (item.shapeKind() == graphics::Path::ShapeKind::oval) knobs.push_back(item.rect);
        }
        // Two are expected at value 0 as well, so the part up to the value is drawn even there.
        ASSERT_EQ(tracks.size(), 2u) << "the track and its part up to the value";
        EXPECT_EQ(knobs, std::vector<graphics::Rect>{c.knob});
    }
}

TEST_F(Controls, aSliderFollowsTheMouseFromThePressToTheRelease) {
    // Pressed, dragged and released through its window: continuous, it sends on each new value; not
    // continuous, once at the release. Outside its track the value holds at the ends.
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "continuous" : "at the end");
        auto window = make<Window>(graphics::Rect(0, 0, 300, 100), windowStyle::standard);
        auto receiver = make<Receiver>();
        auto slider = make<Slider>();
        slider->setFrame({50, 40, 200, 20});
        slider->setMaxValue(100);
        slider->setContinuous(continuous);
        slider->setTarget(receiver);
        slider->setAction("clicked:");
        window->contentView()->addSubview(slider);
        // The knob is 18 points wide: its middle travels from 9 to 191 of the slider.
        auto at = [&](double x) { return slider->convertPointTo({x, 10}, nullptr); };
        // x = 9 + 182 * 0.25 = 54.5 is where the knob's middle stands for 25. The knob is still at
        // the start, so this press on the bare track moves it there at once.
        window->sendEvent(Event::mouse(EventType::leftMouseDown, at(9 + 182 * 0.25)));
        EXPECT_NEAR(slider->doubleValue(), 25, 1e-9);
        window->sendEvent(Event::mouse(EventType::leftMouseDragged, at(9 + 182 * 0.75)));
        EXPECT_NEAR(slider->doubleValue(), 75, 1e-9);
        // x = 400 is past the slider's end at 200 and past the window's edge too. The slider still
        // gets the drag, because the press began on it, and holds at 100.
        window->sendEvent(Event::mouse(EventType::leftMouseDragged, at(400)));
        EXPECT_EQ(slider->doubleValue(), 100);
        window->sendEvent(Event::mouse(EventType::leftMouseUp, at(400)));
        EXPECT_EQ(slider->trackingPhase(), TrackingPhase::none);
        // When continuous, the values 25, 75 and 100 send one action each, and the release adds
        // none because the value has not changed since. Otherwise the release sends the only one.
        EXPECT_EQ(receiver->received.size(), continuous ? 3u : 1u);
        // x = 3 lies before 9, the first position of the knob's middle, so the value is held at 0
        // instead of going below it.
        window->sendEvent(Event::mouse(EventType::leftMouseDown, at(3)));
        EXPECT_EQ(slider->doubleValue(), 0);
        window->sendEvent(Event::mouse(EventType::leftMouseDragged, at(-30)));
        window->sendEvent(Event::mouse(EventType::leftMouseUp, at(-30)));
        EXPECT_EQ(slider->doubleValue(), 0);
    }
}

} // namespace control_tests
