// A date picker used as a person uses it: the text style element by element with the keyboard, the
// mouse and the stepper, the graphical style by its calendar and its clock.
#include "AppKitFixture.h"

#include <appkit/DatePicker.h>
#include <appkit/Event.h>
#include <appkit/StylePainter.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/DateFormatter.h>
#include <foundation/Locale.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace date_picker_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;
using Unit = DatePicker::Unit;

namespace {

// Counts the actions the picker sends.
class Receiver : public Object {
    VL_OBJECT(Receiver, Object)
public:
    int changes{0};
    void changed(const Ref<Object>&) { ++changes; }

protected:
    Receiver() = default;
    // Ties the name given to setAction() to the method; the picker reaches changed() by that
    // string.
    static void registerActions(ActionTable& t) { t.add<Receiver>("changed:", &Receiver::changed); }
};

// A zone with a summer time and a locale whose short form is month/day/year with a 12-hour clock, for
// the test's length.
class DatePickers : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        // Copied to a string before setenv() may overwrite it, and left without a value when TZ
        // was unset, so TearDown can tell restoring the variable from removing it.
        if (const char* zone = std::getenv("TZ")) m_previousZone = zone;
        ::setenv("TZ", "America/New_York", 1);
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        m_window = make<Window>(graphics::Rect(0, 0, 600, 400), windowStyle::standard);
        m_window->makeKeyAndOrderFront();
        m_receiver = make<Receiver>();
    }
    void TearDown() override {
        foundation::Locale::setCurrent(std::nullopt);
        if (m_previousZone)
            ::setenv("TZ", m_previousZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        AppKitTest::TearDown();
    }

    // Every picker starts at 16:47:36 on 17 December 2026, an afternoon, and reports to
    // m_receiver. It has to be in the window before clicks or keys can reach it, since both are
    // sent there.
    Ref<DatePicker> picker(const graphics::Rect& frame,
                           DatePickerStyle style = DatePickerStyle::textFieldAndStepper,
                           DatePickerElements elements = datePickerElement::yearMonthDay |
                                                         datePickerElement::hourMinuteSecond) {
        auto picker = make<DatePicker>();
        picker->setFrame(frame);
        picker->setDatePickerStyle(style);
        picker->setDatePickerElements(elements);
        picker->setDateValue(wall("2026-12-17 16:47:36"));
        picker->setTarget(m_receiver);
        picker->setAction("changed:");
        m_window->contentView()->addSubview(picker);
        return picker;
    }

    // A wall clock of the test's zone.
    static foundation::Date wall(const std::string& text) { return *formatter()->date(text); }
    static std::string wallOf(foundation::Date date) { return formatter()->string(date); }

    // The point is converted once, so press and release hit the same place in the window even if
    // the press changes the view.
    void click(const Ref<View>& view, graphics::Point point) {
        const auto inWindow = view->convertPointTo(point, nullptr);
        m_window->sendEvent(Event::mouse(EventType::leftMouseDown, inWindow));
        m_window->sendEvent(Event::mouse(EventType::leftMouseUp, inWindow));
    }
    void press(std::uint16_t code, std::string characters = {}, ModifierFlags flags = 0) {
        m_window->sendEvent(Event::key(code, std::move(characters), flags));
    }
    void type(const std::string& text) {
        for (char character : text)
            press(0, std::string(1, character));
    }
    // The selected element is an index into elements(). No selection and an index past the end
    // both give nullopt, which equals no unit in the tests' comparisons.
    std::optional<Unit> selectedUnit(const DatePicker& shown) const {
        const auto elements = shown.elements();
        const auto selected = shown.selectedElement();
        if (!selected || *selected >= elements.size()) return std::nullopt;
        return elements[*selected].unit;
    }
    graphics::Point centreOf(const DatePicker& shown, Unit unit) const {
        for (const auto& element : shown.elements())
            if (element.unit == unit) return element.rect.center();
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and a default point returned.
        ADD_FAILURE() << "no such element";
        return {};
    }

    Ref<Window> m_window;
    Ref<Receiver> m_receiver;

private:
    static Ref<foundation::DateFormatter> formatter() {
        auto shown = make<foundation::DateFormatter>();
        // Texts given to wall() must follow this pattern, since it dereferences the parsed result.
        // The 24-hour form lets a test tell 10:00 from 22:00 without a day period.
        shown->setDateFormat("yyyy-MM-dd HH:mm:ss");
        return shown;
    }
    std::optional<std::string> m_previousZone;
};

} // namespace

TEST_F(DatePickers, aDateIsTypedElementByElementAndCountsAtOnce) {
    // Tabbed into, the picker starts on its first element; digits set it, a typed separator or Tab goes
    // on, and the date is the typed one at every key, with no Return.
    auto shown = picker({10, 10, 220, 24});
    auto after = make<TextField>();
    after->setEditable(true);
    after->setFrame({10, 60, 100, 22});
    m_window->contentView()->addSubview(after);
    EXPECT_EQ(shown->shownText(), "12/17/26, 4:47:36\u202fPM");
    ASSERT_TRUE(m_window->makeFirstResponder(shown));
    EXPECT_EQ(selectedUnit(*shown), Unit::month);

    // The slashes, the comma and the colon each move to the next element, so this fills month,
    // day, year, hour and minute. The Tabs go on to the second and the day period, where the
    // letter turns the afternoon the picker started in to morning.
    type("1/1/24,10:00");
    press(keycode::tab, "\t");
    type("0");
    press(keycode::tab, "\t");
    type("a");
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-01 10:00:00");
    EXPECT_EQ(shown->shownText(), "1/1/24, 10:00:00\u202fAM");
    // A lower bound: ten of the keys sent are digits or a letter, and the test leaves open whether
    // one that leaves the date as it was counts.
    EXPECT_GE(m_receiver->changes, 8) << "each typed element is the user's change";

    // Digits that could not make a month start it again; the day is kept within the month.
    shown->setDateValue(wall("2024-01-31 10:00:00"));
    // One Shift-Tab and five left arrows are six steps back, from the day period, the seventh
    // element, to the month.
    press(keycode::tab, "\x19", modifier::shift);
    press(keycode::leftArrow);
    press(keycode::leftArrow);
    press(keycode::leftArrow);
    press(keycode::leftArrow);
    press(keycode::leftArrow);
    EXPECT_EQ(selectedUnit(*shown), Unit::month);
    // 1 gives January, 13 is no month, so the 3 starts again and gives March, which has a 31st.
    type("13");
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-03-31 10:00:00");
    // February 2024 ends on the 29th, so the day drops from 31.
    type("2");
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-02-29 10:00:00");

    // Past the last element, Tab leaves the picker for the next field, and the picker lets go.
    for (int element = 0; element < 7; ++element)
        press(keycode::tab, "\t");
    EXPECT_NE(m_window->firstResponder().get(), static_cast<Responder*>(shown.get()));
    EXPECT_FALSE(shown->selectedElement());

    // Shift-Tab back into it starts on its last element, where the person left it.
    m_window->selectPreviousKeyView();
    ASSERT_EQ(m_window->firstResponder().get(), static_cast<Responder*>(shown.get()));
    ASSERT_TRUE(shown->selectedElement());
    EXPECT_EQ(*shown->selectedElement(), shown->elements().size() - 1);
}

TEST_F(DatePickers, anArrowOrTheStepperStepsTheElementWithoutCarrying) {
    // Each row is one step of one element. A step wraps inside its own unit: 10:59 goes to 10:00,
    // not 11:00. The day gives way where the new month is shorter: down from 31 March 2024 gives
    // 29 February, and a year up from 29 February 2024 gives 28 February 2025. Turning the day
    // period moves the hour by twelve.
    struct Case {
        const char* name;
        Unit unit;
        const char* from;
        bool up;
        const char* to;
    } cases[] = {
        {"the minute comes round, the hour stays", Unit::minute, "2024-01-01 10:59:00", true,
         "2024-01-01 10:00:00"},
        {"the day comes round in its month", Unit::day, "2024-01-31 10:00:00", true, "2024-01-01 10:00:00"},
        {"the month comes round in its year", Unit::month, "2024-12-15 10:00:00", true,
         "2024-01-15 10:00:00"},
        {"a month keeps its day within the month", Unit::month, "2024-03-31 10:00:00", false,
         "2024-02-29 10:00:00"},
        {"the hour steps through the day", Unit::hour, "2024-01-01 23:00:00", true, "2024-01-01 00:00:00"},
        {"the day period turns", Unit::dayPeriod, "2024-01-01 10:00:00", true, "2024-01-01 22:00:00"},
        {"a summer hour keeps its wall clock", Unit::hour, "2024-07-01 10:00:00", true,
         "2024-07-01 11:00:00"},
        {"a leap day steps to the end of February", Unit::year, "2024-02-29 10:00:00", true,
         "2025-02-28 10:00:00"},
    };
    auto shown = picker({10, 10, 220, 24});
    ASSERT_TRUE(m_window->makeFirstResponder(shown));
    for (const auto& each : cases) {
        for (bool stepper : {false, true}) {
            // Set anew for both rounds, so the stepper starts from the same date as the key did,
            // and set before centreOf() reads the elements' places.
            shown->setDateValue(wall(each.from));
            click(shown, centreOf(*shown, each.unit));
            ASSERT_EQ(selectedUnit(*shown), each.unit) << each.name;
            if (stepper) {
                const auto arrows = StylePainter::dateFieldStepperArea(shown->bounds());
                // The upper arrow lies towards the larger y; three points in from the edge stays
                // inside it. The click must leave the selected element as it is, because that is
                // the one stepped.
                click(shown, {arrows.midX(), each.up ? arrows.maxY() - 3 : arrows.minY() + 3});
            } else {
                press(each.up ? keycode::upArrow : keycode::downArrow);
            }
            EXPECT_EQ(wallOf(shown->dateValue()), each.to)
                << each.name << (stepper ? ", by the stepper" : "");
        }
    }
}

TEST_F(DatePickers, aClickedElementTakesTheTypedDigitsAndADisabledPickerTakesNothing) {
    auto shown =
        picker({10, 10, 220, 24}, DatePickerStyle::textFieldAndStepper, datePickerElement::hourMinuteSecond);
    shown->setDateValue(wall("2024-01-01 10:00:00"));
    EXPECT_EQ(shown->shownText(), "10:00:00\u202fAM");
    click(shown, centreOf(*shown, Unit::minute));
    EXPECT_EQ(m_window->firstResponder().get(), static_cast<Responder*>(shown.get()))
        << "a click gives it the focus";
    type("25");
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-01 10:25:00");

    shown->setEnabled(false);
    const int changes = m_receiver->changes;
    type("7");
    press(keycode::upArrow);
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-01 10:25:00");
    EXPECT_EQ(m_receiver->changes, changes);
}

TEST_F(DatePickers, theCalendarPicksTheClickedDayAndTurnsItsMonths) {
    auto shown =
        picker({10, 10, 260, 200}, DatePickerStyle::clockAndCalendar, datePickerElement::yearMonthDay);
    shown->setDateValue(wall("2024-01-10 08:30:00"));
    auto page = StylePainter::CalendarPage{"", 1, 31, 10}; // January 2024 starts on a Monday
    auto geometry = StylePainter::calendarGeometry(shown->bounds(), page, shown->isFlipped());
    // The days count from zero, so index 14 is the 15th.
    click(shown, geometry.days[14].center());
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-15 08:30:00") << "the day changes, the time stays";
    // The rectangles worked out for January serve for the other months too, so the test relies on
    // the two buttons staying in place.
    click(shown, geometry.nextMonth.center());
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-02-15 08:30:00");
    click(shown, geometry.previousMonth.center());
    click(shown, geometry.previousMonth.center());
    EXPECT_EQ(wallOf(shown->dateValue()), "2023-12-15 08:30:00");
    // One day on and then one week on: 15 + 1 + 7 = 23. The clicks above gave the picker the
    // focus.
    press(keycode::rightArrow);
    press(keycode::downArrow);
    EXPECT_EQ(wallOf(shown->dateValue()), "2023-12-23 08:30:00") << "the arrow keys move the day";
    press(keycode::pageDown);
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-23 08:30:00");
    // Four clicks and three keys. The dates set by code sent no action.
    EXPECT_EQ(m_receiver->changes, 7);
}

TEST_F(DatePickers, theClockSetsTheHandWhereItIsClicked) {
    auto shown =
        picker({10, 10, 200, 200}, DatePickerStyle::clockAndCalendar, datePickerElement::hourMinuteSecond);
    shown->setDateValue(wall("2024-01-01 14:10:20"));
    // The face fills the picker less its margins; up is towards the larger y.
    const graphics::Point centre{100, 100};
    // Three o'clock is a quarter of the face, so the minute goes from 10 to 15; the hour and the
    // second stay.
    click(shown, {centre.x + 80, centre.y}); // far out at three o'clock: the minute hand
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-01 14:15:20");
    // Distance from the centre picks the hand: 80 points the minute, 30 the hour. Six in the
    // afternoon is 18, since 14:15 was already past noon.
    click(shown, {centre.x, centre.y - 30}); // near the centre at six: the hour hand, in the afternoon
    EXPECT_EQ(wallOf(shown->dateValue()), "2024-01-01 18:15:20");
}

} // namespace date_picker_tests
