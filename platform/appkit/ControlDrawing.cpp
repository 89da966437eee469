// What the pickers, steppers, pop-ups, search fields and bordered scroll views draw.
#include "ControlDrawing_p.h"

#include <appkit/DatePicker.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/Stepper.h>

#include <foundation/DateFormatter.h>
#include <foundation/TimeZone.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace appkit {

namespace {

using graphics::Color;
using graphics::Rect;

// The civil date of a count of days since 1970-01-01 (H. Hinnant's algorithm).
struct Civil {
    // Month counts from 1 to 12 and day from 1, so both can be printed or passed back to
    // daysFromCivil unchanged.
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Works in years that begin on 1 March, so a leap day falls at the end of its year and needs no
// special case. Day 0 gives era 4, year 369 of the era, day 306 of that year and mp 10, which
// comes out as 1 January 1970.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    // Division in C++ rounds toward zero. Shifting negative counts first makes it round down, so
    // doe stays within 0 to 146096 and fits an unsigned value.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    // mp is 0 for March and 11 for February; this turns it back into 1 to 12.
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the calendar year is one more
    // for them.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

// The inverse of civilFromDays, with the same March-based years: 1970, 1, 1 becomes year 1969 and
// day 306 of it, and comes back as 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The date's wall clock in the current zone: the day count and the seconds into the day.
std::pair<std::int64_t, double> localDay(foundation::Date date) {
    // The zone's offset is asked for at this very date, because it can differ over the year.
    double local = date.timeIntervalSince1970() + foundation::TimeZone::current().secondsFromGMT(date);
    // Flooring, not truncating, keeps the seconds from 0 up for times before 1970: a local time of
    // -3600 is day -1 at 82800 seconds, or 23:00.
    double days = std::floor(local / 86400);
    return {static_cast<std::int64_t>(days), local - days * 86400};
}

std::string formatted(foundation::Date date, const std::string& pattern) {
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateFormat(pattern);
    return formatter->string(date);
}

// A month page: its title, the weekdays, and the days in rows with the picked day marked.
void drawCalendar(graphics::GraphicsContext& context, const Rect& area, foundation::Date date, bool enabled) {
    auto [days, seconds] = localDay(date);
    const Civil today = civilFromDays(days);
    // The month is laid out from two day counts, its own first day and the next month's; their
    // difference is the length, so leap years need no table.
    const std::int64_t first = daysFromCivil(today.year, today.month, 1);
    const Civil next =
        today.month == 12 ? Civil{today.year + 1, 1, 1} : Civil{today.year, today.month + 1, 1};
    const int length = static_cast<int>(daysFromCivil(next.year, next.month, 1) - first);
    // 1970-01-01 was a Thursday; weeks start on Sunday.
    const int offset = static_cast<int>(((first + 4) % 7 + 7) % 7);

    const bool flipped = context.isFlipped();
    // Eight rows suffice for the longest case: an offset of 6 and 31 days end at index 36, which
    // is row 2 + 5.
    const double rowHeight = area.height() / 8;
    const double columnWidth = area.width() / 7;
    // Row 0 is the title, row 1 the weekdays, rows 2 to 7 the weeks, from the top.
    auto rowRect = [&](int row) {
        // The smaller y of the row. In an unflipped context y grows upward, so row 0 has to be
        // measured down from maxY to come out at the top.
        double top = flipped ? area.minY() + row * rowHeight : area.maxY() - (row + 1) * rowHeight;
        return Rect{area.x(), top, area.width(), rowHeight};
    };
    const auto text = drawing::textColor(enabled);
    drawing::centredLine(context, formatted(date, "LLLL yyyy"), rowRect(0).insetBy(6, 0),
                         graphics::Font::systemFont(12, graphics::FontWeight::semibold), text);
    const char* weekdays[] = {"S", "M", "T", "W", "T", "F", "S"};
    const auto small = graphics::Font::systemFont(10);
    for (int column = 0; column < 7; ++column) {
        auto cell = rowRect(1);
        drawing::centredLine(context, weekdays[column],
                             {area.x() + column * columnWidth, cell.y(), columnWidth, cell.height()}, small,
                             Color::secondaryLabelColor(), graphics::TextAlignment::center);
    }
    for (int day = 1; day <= length; ++day) {
        // Counts cells from the first Sunday column. With an offset of 4, day 1 has index 4 in the
        // first week's row, and day 4 has index 7, which opens the next row.
        int index = offset + day - 1;
        auto row = rowRect(2 + index / 7);
        Rect cell{area.x() + (index % 7) * columnWidth, row.y(), columnWidth, row.height()};
        bool picked = day == static_cast<int>(today.day);
        // The disc is filled before the number is drawn, so the white digits lie on top of it.
        if (picked) {
            // The shorter side of the cell sets the diameter, which keeps the mark a circle inside
            // its own cell.
            double side = std::min(cell.width(), cell.height()) - 2;
            context.setFillColor(enabled ? Color::controlAccentColor() : Color::lightGrayColor());
            context.fillEllipse(Rect::atOrigin({side, side}).centered(cell));
        }
        drawing::centredLine(context, std::to_string(day), cell, small, picked ? Color::whiteColor() : text,
                             graphics::TextAlignment::center);
    }
    (void)seconds;
}

// A clock face with the hour and minute hands of the date.
void drawClock(graphics::GraphicsContext& context, const Rect& area, foundation::Date date, bool enabled) {
    // The face is the largest circle that leaves 4 points free on each side of the shorter
    // dimension.
    double side = std::min(area.width(), area.height()) - 8;
    auto face = Rect::atOrigin({side, side}).centered(area);
    context.setFillColor(Color::controlColor());
    context.fillEllipse(face);
    context.setStrokeColor(drawing::bezelBorderColor());
    context.strokeEllipse(face);
    auto centre = face.center();
    const double pi = std::acos(-1.0);
    // The sign that makes a positive cosine point to the top of the screen in either direction of
    // the y axis.
    const double up = context.isFlipped() ? -1 : 1;
    for (int mark = 0; mark < 12; ++mark) {
        // Angles run clockwise from twelve, which is why x takes the sine and y the cosine. Mark 3
        // is a quarter turn, at the right.
        double angle = mark * pi / 6;
        double outer = side / 2 - 3;
        // The marks at 12, 3, 6 and 9 are 7 long and the others 4, both ending at the same outer
        // radius.
        double inner = outer - (mark % 3 == 0 ? 7 : 4);
        context.setStrokeColor(Color::secondaryLabelColor());
        context.setLineWidth(1);
        context.strokeLine({centre.x + inner * std::sin(angle), centre.y + up * inner * std::cos(angle)},
                           {centre.x + outer * std::sin(angle), centre.y + up * outer * std::cos(angle)});
    }
    auto seconds = localDay(date).second;
    double minutes = seconds / 60;
    // Takes a fraction of a full turn, so both hands share the same drawing: 0 points up and 0.25
    // to the right.
    auto hand = [&](double turn, double length, double width) {
        double angle = turn * 2 * pi;
        context.setStrokeColor(drawing::textColor(enabled));
        context.setLineWidth(width);
        context.strokeLine(centre,
                           {centre.x + length * std::sin(angle), centre.y + up * length * std::cos(angle)});
    };
    // Twelve hours are 720 minutes. At 15:30 the 930 minutes make 1.29 turns, leaving 0.29,
    // halfway between three and four.
    hand(std::fmod(minutes / 720, 1.0), side * 0.26, 3);
    // The same 930 minutes are 15.5 hours, which leaves half a turn, so this hand points straight
    // down.
    hand(std::fmod(minutes / 60, 1.0), side * 0.38, 2);
}

} // namespace

// The graphical style shows one face and gives the date elements precedence over the time. The
// other styles paint the well first and then a single line of text over it.
void DatePicker::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    const bool date = (m_elements & datePickerElement::yearMonth) != 0;
    const bool time = (m_elements & datePickerElement::hourMinute) != 0;
    if (m_style == DatePickerStyle::clockAndCalendar) {
        // With neither element on there is nothing to show, and not even the bezel is painted.
        if (!date && !time) return;
        drawing::bezel(context, b, 6);
        if (date)
            drawCalendar(context, b.insetBy(6, 6), m_date, enabled);
        else
            drawClock(context, b.insetBy(6, 6), m_date, enabled);
        return;
    }
    // The text style: the date in the locale's short form and the time with seconds, as the elements
    // say, and the stepper at the trailing edge.
    if (m_style == DatePickerStyle::textFieldAndStepper) {
        // Keeps 16 points at the trailing edge for the arrows, which take 12 of them. The width
        // stops at 0 when the control is narrower than that.
        Rect field{b.x(), b.y(), std::max(0.0, b.width() - 16), b.height()};
        drawing::bezel(context, field, 3, Color::textBackgroundColor());
        Rect arrows{b.maxX() - 13, b.y() + 2, 12, b.height() - 4};
        drawing::bezel(context, arrows, 3);
        drawing::triangle(context, {arrows.midX(), arrows.midY() + arrows.height() / 4}, 6, true,
                          drawing::textColor(enabled));
        drawing::triangle(context, {arrows.midX(), arrows.midY() - arrows.height() / 4}, 6, false,
                          drawing::textColor(enabled));
        // The text below is laid out in b, so narrowing it here keeps a long date from running
        // under the arrows.
        b = field;
    } else {
        drawing::bezel(context, b, 3, Color::textBackgroundColor());
    }
    // The empty well stays visible, unlike in the graphical style above, which returns before its
    // bezel.
    if (!date && !time) return;
    auto formatter = foundation::make<foundation::DateFormatter>();
    formatter->setDateStyle(date ? foundation::DateFormatter::Style::shortStyle
                                 : foundation::DateFormatter::Style::none);
    formatter->setTimeStyle(time ? foundation::DateFormatter::Style::medium
                                 : foundation::DateFormatter::Style::none);
    drawing::centredLine(context, formatter->string(m_date), b.insetBy(5, 0), font(),
                         drawing::textColor(enabled));
}

void Stepper::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds().insetBy(2, 1);
    drawing::bezel(context, b, 4);
    context.setStrokeColor(drawing::bezelBorderColor());
    context.setLineWidth(1);
    context.strokeLine({b.minX() + 2, b.midY()}, {b.maxX() - 2, b.midY()});
    auto color = drawing::textColor(isEnabled());
    const double quarter = b.height() / 4;
    // The quarter height changes sign with the view's y axis, which keeps the upward arrow in the
    // upper half and the other one in the lower half.
    drawing::triangle(context, {b.midX(), b.midY() + (isFlipped() ? -quarter : quarter)}, 7, true, color);
    drawing::triangle(context, {b.midX(), b.midY() - (isFlipped() ? -quarter : quarter)}, 7, false, color);
}

// Paints the well, then the arrows, then one title, which is either the item's attributed string
// or plain text in the control's font.
void PopUpButton::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds().insetBy(1, 2);
    const bool enabled = isEnabled();
    drawing::bezel(context, b, 5);
    // The arrows: one down for a pull-down, up and down for a pop-up, in the trailing end.
    auto color = drawing::textColor(enabled);
    graphics::Point arrows{b.maxX() - 10, b.midY()};
    if (m_pullsDown) {
        drawing::triangle(context, arrows, 7, false, color);
    } else {
        drawing::triangle(context, {arrows.x, arrows.y + 3.5}, 6, true, color);
        drawing::triangle(context, {arrows.x, arrows.y - 3.5}, 6, false, color);
    }
    // An item's styled title is drawn as it is styled.
    const graphics::Rect titleRect{b.x() + 8, b.y(), b.width() - 28, b.height()};
    // A pull-down takes its styled title from its first item, a pop-up from the selected one.
    // Either may be missing, so the pointer is tested before use.
    auto shown = m_pullsDown ? item(0) : selectedItem();
    if (shown && shown->attributedTitle() && !shown->attributedTitle()->string().empty())
        context.drawString(*shown->attributedTitle(), titleRect.insetBy(0, 2));
    else if (auto title = displayedTitle(); !title.empty())
        drawing::centredLine(context, title, titleRect, font(), color);
}

void SearchField::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    // Half the height caps the corner radius, so a very low field ends in half circles at most.
    drawing::bezel(context, b, std::min(6.0, b.height() / 2), Color::textBackgroundColor());
    // The magnifier at the leading edge.
    double radius = 4;
    // The lens sits one point above the middle, which makes room for the handle below it.
    graphics::Point centre{b.x() + 11, b.midY() + (isFlipped() ? -1 : 1)};
    context.setStrokeColor(Color::secondaryLabelColor());
    context.setLineWidth(1.5);
    context.strokeEllipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
    // The y direction that points down on the screen, so the handle leaves the lens at its lower
    // right in both kinds of view.
    double handle = isFlipped() ? 1 : -1;
    context.strokeLine({centre.x + 3, centre.y + handle * 3}, {centre.x + 6, centre.y + handle * 6});
    auto text = stringValue();
    // The lens and its handle end 17 points in, so text starting at 20 clears them; the other 4
    // points are the trailing margin.
    auto area = Rect{b.x() + 20, b.y(), b.width() - 24, b.height()};
    if (text.empty())
        drawing::centredLine(context,
                             placeholderString().empty() ? std::string("Search") : placeholderString(), area,
                             font(), Color::placeholderTextColor());
    else
        drawing::centredLine(context, text, area, font(), drawing::textColor(isEnabled()));
}

// Works in two passes: the first adds up the fixed widths and counts the segments without one, the
// second lays the cells out from left to right with that result.
void SegmentedControl::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds().insetBy(1, 2);
    const long count = segmentCount();
    if (count <= 0) return;
    drawing::bezel(context, b, 5);
    double fixed = 0;
    long flexible = 0;
    for (const auto& segment : m_segments) {
        fixed += segment.width;
        if (segment.width <= 0) ++flexible;
    }
    // Segments without a width split what the fixed ones leave: in 200 points, one segment of 80
    // and two of 0 give the latter 60 each. The test on flexible avoids a division by zero, and
    // the maximum keeps the share from going negative.
    const double share = flexible ? std::max(0.0, b.width() - fixed) / static_cast<double>(flexible) : 0;
    double x = b.x();
    for (long index = 0; index < count; ++index) {
        const auto& segment = m_segments[static_cast<std::size_t>(index)];
        double width = segment.width > 0 ? segment.width : share;
        Rect cell{x, b.y(), width, b.height()};
        // A segment looks enabled only when the whole control is as well.
        const bool enabled = isEnabled() && segment.enabled;
        if (segment.selected) {
            context.setFillColor(enabled ? Color::controlAccentColor() : Color::lightGrayColor());
            context.fillRoundedRect(cell.insetBy(1.5, 1.5), 4, 4);
        } else if (index > 0) {
            // The line marks the cell's leading edge, so the first segment has none, and a
            // selected one shows its fill instead.
            context.setStrokeColor(drawing::bezelBorderColor());
            context.setLineWidth(1);
            context.strokeLine({x, b.minY() + 4}, {x, b.maxY() - 4});
        }
        // An image takes the place of the label. It is drawn at its own size in the middle of the
        // cell, tinted white when the segment is selected and at half strength when disabled.
        if (segment.image)
            context.drawImage(*segment.image, Rect::atOrigin(segment.image->size()).centered(cell),
                              enabled ? 1 : 0.5,
                              segment.selected ? std::optional<Color>(Color::whiteColor()) : std::nullopt);
        else
            drawing::centredLine(context, segment.label, cell.insetBy(4, 0), font(),
                                 segment.selected ? Color::whiteColor() : drawing::textColor(enabled),
                                 graphics::TextAlignment::center);
        x += width;
    }
}

void ScrollView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    // Without a border the background is not filled here either, whatever m_drawsBackground says.
    if (m_borderType == BorderType::none) return;
    auto b = bounds();
    if (m_drawsBackground) {
        context.setFillColor(Color::controlBackgroundColor());
        context.fill(b);
    }
    context.setStrokeColor(drawing::bezelBorderColor());
    context.setLineWidth(1);
    // A stroke of width 1 is centred on its path, so insetting by half a point keeps it wholly
    // inside the bounds.
    context.stroke(b.insetBy(0.5, 0.5));
}

} // namespace appkit
