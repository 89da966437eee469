#pragma once

#include <graphics/Color.h>
#include <graphics/Forward.h>
#include <graphics/Geometry.h>
#include <graphics/ParagraphStyle.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appkit {

enum class BackgroundStyle : int;

// How the controls look. A control says what it shows and in which state; the painter draws its
// bezels, frames and marks in one small set of shapes and colours, so that every window reads as the
// platform's at a glance, and a window on the screen looks as its snapshot does. Where a control
// places its own text or image, the painter hands back the room that is left for it.
class StylePainter {
public:
    enum class Direction { up, down, left, right };
    enum class SortIndicator { none, ascending, descending };

    // One month's page of a calendar, as a date picker shows it.
    struct CalendarPage {
        std::string title;
        // The column of the first day, Sunday first.
        int firstWeekday{0};
        int length{0};
        int pickedDay{0};
    };
    // Where a calendar page's parts stand in its picker: the arrows to the month before and after, at
    // the end of the title row, and each day's cell (the first day first).
    struct CalendarGeometry {
        graphics::Rect previousMonth;
        graphics::Rect nextMonth;
        std::vector<graphics::Rect> days;
    };

    // The palette
    static graphics::Color bezelBorderColor();
    static graphics::Color textColor(bool enabled);

    // Shapes shared by the controls
    // A control's rounded, lightly bordered well.
    static void paintBezel(graphics::GraphicsContext& context, const graphics::Rect& rect, double radius,
                           const graphics::Color& fill = graphics::Color::controlColor());
    // A small solid triangle, centred on the point; "up" is towards the larger y of an unflipped view.
    static void paintTriangle(graphics::GraphicsContext& context, graphics::Point centre, double width,
                              Direction direction, const graphics::Color& color);
    // One line of text, vertically centred in the rectangle and cut at its end when too long.
    static void paintCentredLine(graphics::GraphicsContext& context, std::string_view text,
                                 const graphics::Rect& rect, const graphics::Font& font,
                                 const graphics::Color& color,
                                 graphics::TextAlignment alignment = graphics::TextAlignment::natural);

    // Frames
    // A square frame with a one-point edge: fields, token fields and bordered scroll views.
    static void paintFieldFrame(graphics::GraphicsContext& context, const graphics::Rect& rect,
                                const std::optional<graphics::Color>& fill);
    // The well an image view's image sits in, shown also when there is none.
    static void paintImageWell(graphics::GraphicsContext& context, const graphics::Rect& rect);
    static void paintTextBackground(graphics::GraphicsContext& context, const graphics::Rect& rect);

    // Buttons; each returns the room for the title.
    static graphics::Rect paintCheckBox(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                        bool on, bool flipped);
    static graphics::Rect paintRadioButton(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                           bool on);
    // The default (Return) button takes the accent.
    static void paintPushButton(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                bool isDefault);
    // Returns the room for the title: popUpTitleInsets narrower than the button.
    static graphics::Rect paintPopUpButton(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                           bool pullsDown, bool enabled);
    static constexpr double popUpTitleInsets = 30;
    static void paintStepper(graphics::GraphicsContext& context, const graphics::Rect& bounds, bool flipped,
                             bool enabled);

    // Fields; each returns the room for the text.
    static graphics::Rect paintSearchField(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                           bool flipped);
    static graphics::Rect searchFieldTextArea(const graphics::Rect& bounds);
    static graphics::Rect paintDateField(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                         bool withStepper, bool enabled);
    static graphics::Rect dateFieldTextArea(const graphics::Rect& bounds, bool withStepper);
    static graphics::Rect dateFieldStepperArea(const graphics::Rect& bounds);
    static void paintToken(graphics::GraphicsContext& context, const graphics::Rect& capsule, bool selected);

    // Segments: the control's bezel, then each segment's background: the accent when selected, else a
    // separator from the segment before when separated.
    static void paintSegmentedBezel(graphics::GraphicsContext& context, const graphics::Rect& rect);
    static void paintSegment(graphics::GraphicsContext& context, const graphics::Rect& cell, bool selected,
                             bool separated, bool enabled);

    // Sliders, with the knob where the slider's value puts it; a circular slider's dot stands at the
    // fraction of a turn that the value is of the range.
    static void paintLinearSlider(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                  const graphics::Rect& knob, bool vertical, bool flipped, long ticks,
                                  bool enabled);
    static void paintCircularSlider(graphics::GraphicsContext& context, const graphics::Rect& knob,
                                    double fraction, bool flipped, bool enabled);

    // Progress: a bar filled to the fraction (none: an indeterminate bar, a third of it filled), and a
    // spinner's ring of ticks, the first darkest.
    static void paintProgressBar(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                                 std::optional<double> fraction);
    static void paintSpinner(graphics::GraphicsContext& context, const graphics::Rect& bounds);

    // Date pickers' graphical style; turns are fractions of a full turn of the hand.
    static void paintCalendar(graphics::GraphicsContext& context, const graphics::Rect& bounds,
                              const CalendarPage& page, bool enabled);
    static CalendarGeometry calendarGeometry(const graphics::Rect& bounds, const CalendarPage& page,
                                             bool flipped);
    static void paintClock(graphics::GraphicsContext& context, const graphics::Rect& bounds, double hourTurn,
                           double minuteTurn, bool enabled);

    // Tables and outlines
    // Pointing right when closed, down when open, centred in the rectangle (flipped coordinates).
    static void paintDisclosureTriangle(graphics::GraphicsContext& context, const graphics::Rect& rect,
                                        bool open, BackgroundStyle background);
    // An active selection takes the accent; one in a table that is not focused stays grey.
    static void paintRowSelection(graphics::GraphicsContext& context, const graphics::Rect& rect,
                                  bool emphasized);
    static graphics::Font tableHeaderFont();
    // The strip behind the column titles, with its line along the rows (flipped coordinates).
    static void paintTableHeaderBackground(graphics::GraphicsContext& context, const graphics::Rect& rect);
    // One column's title cell: the title cut at its end when too long, the sort indicator at the trailing
    // end, a separator along the right edge; darker while pressed (flipped coordinates).
    static void paintTableHeaderCell(graphics::GraphicsContext& context, const graphics::Rect& rect,
                                     std::string_view title, SortIndicator indicator, bool pressed);
};

} // namespace appkit
