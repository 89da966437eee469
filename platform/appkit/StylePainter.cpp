/*
 * Draws the look of the controls into a graphics context, from small shared shapes (a bezel, a
 * triangle, a centred line of text) up to whole calendars and clocks. Callers pass the rectangle
 * and the state to show, and several methods return the area left for a title or text, which the
 * caller fills itself. Some areas also come from functions that draw nothing, so a caller can find
 * the same places without painting. Apart from the progress bar and the spinner, painting does not
 * restore the context, so colours and line width may be changed afterwards.
 */
#include <appkit/StylePainter.h>

#include <appkit/TableCellView.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace appkit {

using graphics::Color;
using graphics::Rect;

// MARK: Palette and shapes

Color StylePainter::bezelBorderColor() {
    // A dark edge disappears on dark controls: there a light one outlines them.
    if (graphics::currentAppearance() == graphics::Appearance::dark) return Color::rgb(1, 1, 1, 0.18);
    return Color::rgb(0, 0, 0, 0.22);
}

Color StylePainter::textColor(bool enabled) {
    return enabled ? Color::controlTextColor() : Color::disabledControlTextColor();
}

// The path is inset by half a unit because a stroke of 1 spreads to both sides of it: with a left
// edge at 0 the path runs at 0.5 and the line covers 0 to 1, inside the rectangle.
void StylePainter::paintBezel(graphics::GraphicsContext& context, const Rect& rect, double radius,
                              const Color& fill) {
    auto inner = rect.insetBy(0.5, 0.5);
    context.setFillColor(fill);
    context.fillRoundedRect(inner, radius, radius);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.strokeRoundedRect(inner, radius, radius);
}

void StylePainter::paintTriangle(graphics::GraphicsContext& context, graphics::Point centre, double width,
                                 Direction direction, const Color& color) {
    double half = width / 2;
    double height = width * 0.55;
    graphics::Path path;
    if (direction == Direction::left || direction == Direction::right) {
        double tip = direction == Direction::right ? height / 2 : -height / 2;
        path.moveTo({centre.x - tip, centre.y - half});
        path.lineTo({centre.x - tip, centre.y + half});
        path.lineTo({centre.x + tip, centre.y});
    } else {
        double tip = direction == Direction::up ? height / 2 : -height / 2;
        // The sign was chosen for y growing upwards; a flipped context turns it round so that up
        // still looks up.
        if (context.isFlipped()) tip = -tip;
        path.moveTo({centre.x - half, centre.y - tip});
        path.lineTo({centre.x + half, centre.y - tip});
        path.lineTo({centre.x, centre.y + tip});
    }
    path.close();
    context.setFillColor(color);
    context.fillPath(path);
}

// Draws one line centred on the middle of the rectangle's height, using the measured height of the
// text. A line that is too long ends in an ellipsis, but one taller than the rectangle sticks out
// above and below it.
void StylePainter::paintCentredLine(graphics::GraphicsContext& context, std::string_view text,
                                    const Rect& rect, const graphics::Font& font, const Color& color,
                                    graphics::TextAlignment alignment) {
    if (text.empty()) return;
    graphics::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    graphics::ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    paragraph.lineBreakMode = graphics::LineBreakMode::byTruncatingTail;
    attributes.paragraphStyle = paragraph;
    graphics::AttributedString string(text, attributes);
    double height = string.size().height;
    Rect line{rect.x(), rect.midY() - height / 2, rect.width(), height};
    context.drawString(string, line);
}

// MARK: Frames

void StylePainter::paintFieldFrame(graphics::GraphicsContext& context, const Rect& rect,
                                   const std::optional<Color>& fill) {
    // Without a fill only the border is drawn, and whatever was painted below stays visible.
    if (fill) {
        context.setFillColor(*fill);
        context.fill(rect);
    }
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.stroke(rect.insetBy(0.5, 0.5));
}

void StylePainter::paintImageWell(graphics::GraphicsContext& context, const Rect& rect) {
    auto well = rect.insetBy(0.5, 0.5);
    context.setFillColor(Color::controlBackgroundColor());
    context.fill(well);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.stroke(well);
}

void StylePainter::paintTextBackground(graphics::GraphicsContext& context, const Rect& rect) {
    context.setFillColor(Color::textBackgroundColor());
    context.fill(rect);
}

// MARK: Buttons

Rect StylePainter::paintCheckBox(graphics::GraphicsContext& context, const Rect& bounds, bool on,
                                 bool flipped) {
    // The box at the leading edge, ticked when on, and the title beside it.
    constexpr double side = 14;
    // The box is centred in the height: in bounds 18 high it starts 2 from the edge.
    const Rect box(bounds.origin.x + 1, bounds.origin.y + (bounds.size.height - side) / 2, side, side);
    context.setFillColor(on ? Color::controlAccentColor() : Color::controlBackgroundColor());
    context.fillRoundedRect(box, 3, 3);
    context.setStrokeColor(Color::separatorColor());
    context.strokeRoundedRect(box, 3, 3);
    if (on) {
        const double x = box.origin.x;
        const double mid = box.origin.y + side / 2;
        // The tick is given in steps downwards, so this sign makes its short stroke go down and
        // its long one go up in either orientation.
        const double down = flipped ? 1 : -1;
        context.setStrokeColor(Color::whiteColor());
        context.setLineWidth(2);
        context.strokeLine({x + 3, mid}, {x + 6, mid + 3 * down});
        context.strokeLine({x + 6, mid + 3 * down}, {x + 11, mid - 4 * down});
    }
    // The box takes 1 to 15 from the edge and the title starts at 20, which leaves a gap of 5.
    // Bounds narrower than that give a title area of no width.
    constexpr double textLeft = side + 6;
    return Rect(bounds.origin.x + textLeft, bounds.origin.y + 2, std::max(0.0, bounds.size.width - textLeft),
                bounds.size.height - 4);
}

// Returns the area for the title, which starts 5 after the circle: in bounds 100 wide that is from
// 20 to 100.
Rect StylePainter::paintRadioButton(graphics::GraphicsContext& context, const Rect& bounds, bool on) {
    // The circle at the leading edge, the title after it.
    constexpr double side = 14;
    Rect box{bounds.x() + 1, bounds.midY() - side / 2, side, side};
    context.setFillColor(on ? Color::controlAccentColor() : Color::controlColor());
    context.fillEllipse(box.insetBy(0.5, 0.5));
    context.setStrokeColor(bezelBorderColor());
    context.strokeEllipse(box.insetBy(0.5, 0.5));
    if (on) {
        context.setFillColor(Color::whiteColor());
        // An inset of 4.5 on each side of a circle of 14 leaves a dot 5 across.
        context.fillEllipse(box.insetBy(4.5, 4.5));
    }
    return {box.maxX() + 5, bounds.y(), bounds.maxX() - box.maxX() - 5, bounds.height()};
}

void StylePainter::paintPushButton(graphics::GraphicsContext& context, const Rect& bounds, bool isDefault) {
    paintBezel(context, bounds.insetBy(1, 2), 5,
               isDefault ? Color::controlAccentColor() : Color::controlColor());
}

Rect StylePainter::paintPopUpButton(graphics::GraphicsContext& context, const Rect& bounds, bool pullsDown,
                                    bool enabled) {
    auto b = bounds.insetBy(1, 2);
    paintBezel(context, b, 5);
    // The arrows: one down for a pull-down, up and down for a pop-up, in the trailing end.
    auto color = textColor(enabled);
    graphics::Point arrows{b.maxX() - 10, b.midY()};
    if (pullsDown) {
        paintTriangle(context, arrows, 7, Direction::down, color);
    } else {
        paintTriangle(context, {arrows.x, arrows.y + 3.5}, 6, Direction::up, color);
        paintTriangle(context, {arrows.x, arrows.y - 3.5}, 6, Direction::down, color);
    }
    // The title area starts 8 inside the bezel, which is 9 from the bounds, but its width is taken
    // from the full bounds less popUpTitleInsets.
    return {b.x() + 8, b.y(), bounds.width() - popUpTitleInsets, b.height()};
}

// The upper arrow stands in the middle of the upper half and the lower one in the middle of the
// lower half, matching the halves that Stepper::mouseDown() tells apart. The flipped flag has to
// agree with the context, because paintTriangle() asks the context which way is up.
void StylePainter::paintStepper(graphics::GraphicsContext& context, const Rect& bounds, bool flipped,
                                bool enabled) {
    auto b = bounds.insetBy(2, 1);
    paintBezel(context, b, 4);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.strokeLine({b.minX() + 2, b.midY()}, {b.maxX() - 2, b.midY()});
    auto color = textColor(enabled);
    // For bounds 26 high the bezel is 24 high, so each arrow sits 6 from the dividing line.
    const double quarter = b.height() / 4;
    paintTriangle(context, {b.midX(), b.midY() + (flipped ? -quarter : quarter)}, 7, Direction::up, color);
    paintTriangle(context, {b.midX(), b.midY() - (flipped ? -quarter : quarter)}, 7, Direction::down, color);
}

// MARK: Fields

Rect StylePainter::paintSearchField(graphics::GraphicsContext& context, const Rect& bounds, bool flipped) {
    // The corner radius stops at half the height, so a field lower than 12 gets round ends instead
    // of corners that overlap.
    paintBezel(context, bounds, std::min(6.0, bounds.height() / 2), Color::textBackgroundColor());
    // The magnifier at the leading edge.
    double radius = 4;
    // The lens is moved one unit up from the middle in either orientation, which makes room for
    // the handle below it.
    graphics::Point centre{bounds.x() + 11, bounds.midY() + (flipped ? -1 : 1)};
    context.setStrokeColor(Color::secondaryLabelColor());
    context.setLineWidth(1.5);
    context.strokeEllipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
    double handle = flipped ? 1 : -1;
    // The handle starts 3 across and 3 down from the centre, about 4.2 away and so just outside
    // the lens of radius 4, and runs on down to the right.
    context.strokeLine({centre.x + 3, centre.y + handle * 3}, {centre.x + 6, centre.y + handle * 6});
    return searchFieldTextArea(bounds);
}

// Leaves 20 at the leading edge for the magnifier and 4 at the other end, so a field 120 wide has
// 96 for its text.
Rect StylePainter::searchFieldTextArea(const Rect& bounds) {
    return {bounds.x() + 20, bounds.y(), bounds.width() - 24, bounds.height()};
}

// The stepper variant splits the width: in bounds 100 wide the field takes 0 to 84 and the arrows
// 87 to 99. Returns the text area in both cases.
Rect StylePainter::paintDateField(graphics::GraphicsContext& context, const Rect& bounds, bool withStepper,
                                  bool enabled) {
    if (!withStepper) {
        paintBezel(context, bounds, 3, Color::textBackgroundColor());
        return dateFieldTextArea(bounds, false);
    }
    Rect field{bounds.x(), bounds.y(), std::max(0.0, bounds.width() - 16), bounds.height()};
    paintBezel(context, field, 3, Color::textBackgroundColor());
    Rect arrows = dateFieldStepperArea(bounds);
    paintBezel(context, arrows, 3);
    paintTriangle(context, {arrows.midX(), arrows.midY() + arrows.height() / 4}, 6, Direction::up,
                  textColor(enabled));
    paintTriangle(context, {arrows.midX(), arrows.midY() - arrows.height() / 4}, 6, Direction::down,
                  textColor(enabled));
    return dateFieldTextArea(bounds, true);
}

// The 16 kept for the stepper has to match the one in paintDateField(), or the text would run past
// the field's bezel. In bounds 100 wide the text gets 5 to 79 with a stepper and 5 to 95 without.
Rect StylePainter::dateFieldTextArea(const Rect& bounds, bool withStepper) {
    if (!withStepper) return bounds.insetBy(5, 0);
    return Rect{bounds.x(), bounds.y(), std::max(0.0, bounds.width() - 16), bounds.height()}.insetBy(5, 0);
}

// Starts 13 before the trailing edge and is 12 wide, which leaves 1 free at the end and 3 between
// it and the field.
Rect StylePainter::dateFieldStepperArea(const Rect& bounds) {
    return {bounds.maxX() - 13, bounds.y() + 2, 12, bounds.height() - 4};
}

// A radius of half the height gives the capsule fully round ends. An unselected token uses the
// same accent colour, thinned to a light tint.
void StylePainter::paintToken(graphics::GraphicsContext& context, const Rect& capsule, bool selected) {
    auto accent = Color::controlAccentColor();
    double radius = capsule.height() / 2;
    context.setFillColor(selected ? accent : accent.withAlphaComponent(0.18));
    context.fillRoundedRect(capsule, radius, radius);
}

// MARK: Segments

void StylePainter::paintSegmentedBezel(graphics::GraphicsContext& context, const Rect& rect) {
    paintBezel(context, rect, 5);
}

void StylePainter::paintSegment(graphics::GraphicsContext& context, const Rect& cell, bool selected,
                                bool separated, bool enabled) {
    // A selected segment draws no separator even when one is asked for, as its filled shape
    // already marks the edge. For the others the line stands at the cell's own left edge, 4 short
    // of the top and bottom.
    if (selected) {
        context.setFillColor(enabled ? Color::controlAccentColor() : Color::lightGrayColor());
        context.fillRoundedRect(cell.insetBy(1.5, 1.5), 4, 4);
    } else if (separated) {
        context.setStrokeColor(bezelBorderColor());
        context.setLineWidth(1);
        context.strokeLine({cell.x(), cell.minY() + 4}, {cell.x(), cell.maxY() - 4});
    }
}

// MARK: Progress

void StylePainter::paintProgressBar(graphics::GraphicsContext& context, const Rect& bounds,
                                    std::optional<double> fraction) {
    constexpr double thickness = 6;
    const Rect track(bounds.minX() + 1, bounds.midY() - thickness / 2, std::max(0.0, bounds.width() - 2),
                     thickness);
    context.saveGState();
    context.setFillColor(Color::quaternaryLabelColor());
    context.fillRoundedRect(track, thickness / 2, thickness / 2);
    // Without a fraction the progress is unknown and a fixed third of the track is filled. A
    // fraction outside 0 to 1 is brought to the nearer end.
    const double filled = fraction ? std::clamp(*fraction, 0.0, 1.0) : 1.0 / 3;
    // Nothing is drawn at 0, while any progress above it shows at least a full round dot: on a
    // track of 100, a fraction of 0.02 would be 2 wide but is drawn 6 wide, since a narrower shape
    // could not hold its rounded ends.
    if (filled > 0) {
        context.setFillColor(Color::controlAccentColor());
        context.fillRoundedRect(
            {track.minX(), track.minY(), std::max(thickness, track.width() * filled), thickness},
            thickness / 2, thickness / 2);
    }
    context.restoreGState();
}

void StylePainter::paintSpinner(graphics::GraphicsContext& context, const Rect& bounds) {
    constexpr int ticks = 8;
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    // Returns before the state is saved, so that every save still has its restore.
    if (radius < 2) return;
    context.saveGState();
    context.setLineWidth(std::max(1.5, radius / 5));
    for (int tick = 0; tick < ticks; ++tick) {
        const double angle = M_PI / 2 - tick * 2 * M_PI / ticks;
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        context.setStrokeColor(Color::secondaryLabelColor().withAlphaComponent(1.0 - 0.8 * tick / ticks));
        // Each mark runs from 0.45 to 0.9 of the radius, which leaves the middle open and keeps
        // the line's end within the bounds.
        context.strokeLine({bounds.midX() + dx * radius * 0.45, bounds.midY() + dy * radius * 0.45},
                           {bounds.midX() + dx * radius * 0.9, bounds.midY() + dy * radius * 0.9});
    }
    context.restoreGState();
}

// MARK: Sliders

void StylePainter::paintLinearSlider(graphics::GraphicsContext& context, const Rect& bounds, const Rect& knob,
                                     bool vertical, bool flipped, long ticks, bool enabled) {
    const auto& b = bounds;
    constexpr double track = 4;
    // The track is shorter than the bounds by half a knob at each end, so that the knob's centre
    // can reach both ends of it while the knob stays inside: 100 wide with a knob of 20 gives a
    // track from 10 to 90.
    Rect whole = vertical ? Rect{b.midX() - track / 2, b.minY() + knob.height() / 2, track,
                                 std::max(0.0, b.height() - knob.height())}
                          : Rect{b.minX() + knob.width() / 2, b.midY() - track / 2,
                                 std::max(0.0, b.width() - knob.width()), track};
    context.setFillColor(bezelBorderColor());
    context.fillRoundedRect(whole, track / 2, track / 2);
    // The part of the track up to the knob, from the least value.
    Rect done = whole;
    // The least value is at the bottom of a vertical slider. In a flipped view the bottom is the
    // largest y, so the filled part runs from the knob to maxY there, and from minY to the knob
    // otherwise.
    if (vertical) {
        double edge = knob.midY();
        done = flipped ? Rect{whole.x(), edge, track, whole.maxY() - edge}
                       : Rect{whole.x(), whole.minY(), track, edge - whole.minY()};
    } else {
        done = {whole.x(), whole.y(), knob.midX() - whole.minX(), track};
    }
    // A disabled slider fills this part with the track's own colour instead of the accent.
    context.setFillColor(enabled ? Color::controlAccentColor() : bezelBorderColor());
    context.fillRoundedRect(done, track / 2, track / 2);
    // One mark or none draws nothing, which also keeps the division by ticks - 1 away from 0. Five
    // marks stand at 0, 0.25, 0.5, 0.75 and 1 of the track, so the first and last line up with the
    // knob's centre at the two ends.
    if (ticks > 1) {
        context.setFillColor(bezelBorderColor());
        for (long i = 0; i < ticks; ++i) {
            double at = static_cast<double>(i) / static_cast<double>(ticks - 1);
            Rect tick = vertical ? Rect{b.maxX() - 3, whole.minY() + at * whole.height(), 3, 1}
                                 : Rect{whole.minX() + at * whole.width(), b.maxY() - 3, 1, 3};
            context.fill(tick);
        }
    }
    // The knob comes last because it has to cover the track and the end of the filled part.
    context.setFillColor(Color::whiteColor());
    context.fillEllipse(knob);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.strokeEllipse(knob.insetBy(0.5, 0.5));
}

void StylePainter::paintCircularSlider(graphics::GraphicsContext& context, const Rect& knob, double fraction,
                                       bool flipped, bool enabled) {
    context.setFillColor(Color::controlBackgroundColor());
    context.fillEllipse(knob);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    context.strokeEllipse(knob.insetBy(0.5, 0.5));
    // The dot stands at the value's angle, the least at the top, growing clockwise.
    double angle = fraction * 2 * M_PI;
    // The dot is 4 across and its centre stays 4 inside the rim, so 2 remain free between the two.
    double radius = knob.width() / 2 - 4;
    double up = flipped ? -1 : 1;
    // Sine goes with x and cosine with y, which puts a fraction of 0 at the top and 0.25 at the
    // right. A fraction of 1 comes back to the same place as 0.
    graphics::Point centre{knob.midX() + radius * std::sin(angle),
                           knob.midY() + up * radius * std::cos(angle)};
    context.setFillColor(enabled ? Color::controlAccentColor() : bezelBorderColor());
    context.fillEllipse({centre.x - 2, centre.y - 2, 4, 4});
}

// MARK: Date pickers

StylePainter::CalendarGeometry StylePainter::calendarGeometry(const Rect& bounds, const CalendarPage& page,
                                                              bool flipped) {
    // Nothing is drawn here, so the caller can test the mouse against the same arrows and days
    // that paintCalendar() shows. Both have to use the same inset of 6 and the same grid of 8 rows
    // by 7 columns.
    const auto area = bounds.insetBy(6, 6);
    const double rowHeight = area.height() / 8;
    const double columnWidth = area.width() / 7;
    // Row 0 is the title, row 1 the weekdays, rows 2 to 7 the weeks, from the top.
    auto rowRect = [&](int row) {
        // In an unflipped view y grows upwards, so row 0 is measured down from maxY and still
        // comes out at the top.
        double top = flipped ? area.minY() + row * rowHeight : area.maxY() - (row + 1) * rowHeight;
        return Rect{area.x(), top, area.width(), rowHeight};
    };
    CalendarGeometry geometry;
    const auto title = rowRect(0);
    // The arrows are never wider than the title row is high, and both end up at its trailing edge
    // with the next month outermost.
    const double arrow = std::min(columnWidth, title.height());
    geometry.nextMonth = {title.maxX() - arrow, title.y(), arrow, title.height()};
    geometry.previousMonth = {title.maxX() - 2 * arrow, title.y(), arrow, title.height()};
    for (int day = 1; day <= page.length; ++day) {
        // Counts cells from the first column of the first week, so firstWeekday must be 0 to 6.
        // With a firstWeekday of 3, day 1 is cell 3 in row 2, and day 5 is cell 7, the first
        // column of row 3. A month of 31 days that starts in the last column reaches cell 36, in
        // row 7, so six week rows are enough.
        int index = page.firstWeekday + day - 1;
        auto row = rowRect(2 + index / 7);
        geometry.days.push_back({area.x() + (index % 7) * columnWidth, row.y(), columnWidth, row.height()});
    }
    return geometry;
}

void StylePainter::paintCalendar(graphics::GraphicsContext& context, const Rect& bounds,
                                 const CalendarPage& page, bool enabled) {
    paintBezel(context, bounds, 6);
    const auto area = bounds.insetBy(6, 6);
    const bool flipped = context.isFlipped();
    const double rowHeight = area.height() / 8;
    const double columnWidth = area.width() / 7;
    // Has to give the same rows as the one in calendarGeometry(), or the title and weekdays would
    // not line up with the days.
    auto rowRect = [&](int row) {
        double top = flipped ? area.minY() + row * rowHeight : area.maxY() - (row + 1) * rowHeight;
        return Rect{area.x(), top, area.width(), rowHeight};
    };
    const auto geometry = calendarGeometry(bounds, page, flipped);
    const auto text = textColor(enabled);
    auto title = rowRect(0);
    // The title ends where the first arrow begins, so a long one is cut short instead of running
    // under the arrows.
    title.size.width = std::max(0.0, geometry.previousMonth.minX() - title.minX());
    paintCentredLine(context, page.title, title.insetBy(6, 0),
                     graphics::Font::systemFont(12, graphics::FontWeight::semibold), text);
    paintTriangle(context, geometry.previousMonth.center(), 7, Direction::left, text);
    paintTriangle(context, geometry.nextMonth.center(), 7, Direction::right, text);
    const char* weekdays[] = {"S", "M", "T", "W", "T", "F", "S"};
    const auto small = graphics::Font::systemFont(10);
    for (int column = 0; column < 7; ++column) {
        auto cell = rowRect(1);
        paintCentredLine(context, weekdays[column],
                         {area.x() + column * columnWidth, cell.y(), columnWidth, cell.height()}, small,
                         Color::secondaryLabelColor(), graphics::TextAlignment::center);
    }
    for (int day = 1; day <= page.length; ++day) {
        // The list starts with day 1 at index 0. A picked day outside the month matches no day
        // here, so nothing is marked.
        const auto& cell = geometry.days[static_cast<std::size_t>(day - 1)];
        bool picked = day == page.pickedDay;
        if (picked) {
            // The mark is a circle 2 smaller than the cell's shorter side, so it stays round in a
            // wide cell and does not touch its neighbours.
            double side = std::min(cell.width(), cell.height()) - 2;
            context.setFillColor(enabled ? Color::controlAccentColor() : Color::lightGrayColor());
            context.fillEllipse(Rect::atOrigin({side, side}).centered(cell));
        }
        paintCentredLine(context, std::to_string(day), cell, small, picked ? Color::whiteColor() : text,
                         graphics::TextAlignment::center);
    }
}

// The hands are given as parts of a full turn, clockwise from the top, so 0.25 points to the
// right. The caller works out how far the hour hand has moved between two hours; nothing here
// links the two hands.
void StylePainter::paintClock(graphics::GraphicsContext& context, const Rect& bounds, double hourTurn,
                              double minuteTurn, bool enabled) {
    paintBezel(context, bounds, 6);
    const auto area = bounds.insetBy(6, 6);
    // The shorter side decides the size, so the face stays a circle and is centred in what
    // remains.
    double side = std::min(area.width(), area.height()) - 8;
    auto face = Rect::atOrigin({side, side}).centered(area);
    context.setFillColor(Color::controlColor());
    context.fillEllipse(face);
    context.setStrokeColor(bezelBorderColor());
    context.strokeEllipse(face);
    auto centre = face.center();
    const double pi = std::acos(-1.0);
    // Cosine is positive at the top of the face, so the sign turns round where y grows downwards.
    const double up = context.isFlipped() ? -1 : 1;
    for (int mark = 0; mark < 12; ++mark) {
        double angle = mark * pi / 6;
        double outer = side / 2 - 3;
        // Every third mark, at 12, 3, 6 and 9 o'clock, is 7 long and the others 4. They all end 3
        // inside the rim.
        double inner = outer - (mark % 3 == 0 ? 7 : 4);
        context.setStrokeColor(Color::secondaryLabelColor());
        context.setLineWidth(1);
        context.strokeLine({centre.x + inner * std::sin(angle), centre.y + up * inner * std::cos(angle)},
                           {centre.x + outer * std::sin(angle), centre.y + up * outer * std::cos(angle)});
    }
    auto hand = [&](double turn, double length, double width) {
        double angle = turn * 2 * pi;
        context.setStrokeColor(textColor(enabled));
        context.setLineWidth(width);
        context.strokeLine(centre,
                           {centre.x + length * std::sin(angle), centre.y + up * length * std::cos(angle)});
    };
    // The lengths are parts of the face's diameter, whose radius is 0.5, so both hands stay inside
    // it. The hour hand is the shorter and thicker one.
    hand(hourTurn, side * 0.26, 3);
    hand(minuteTurn, side * 0.38, 2);
}

// MARK: Tables and outlines

void StylePainter::paintDisclosureTriangle(graphics::GraphicsContext& context, const Rect& rect, bool open,
                                           BackgroundStyle background) {
    constexpr double size = 8;
    auto center = rect.center();
    double half = size / 2;
    graphics::Path path;
    // An open triangle points towards larger y, which is down in a flipped view, and a closed one
    // points right. The context is not asked for its orientation here, unlike in paintTriangle().
    // Either way the base is 8 and the height 6.
    if (open) {
        path.moveTo({center.x - half, center.y - half * 0.75});
        path.lineTo({center.x + half, center.y - half * 0.75});
        path.lineTo({center.x, center.y + half * 0.75});
    } else {
        path.moveTo({center.x - half * 0.75, center.y - half});
        path.lineTo({center.x + half * 0.75, center.y});
        path.lineTo({center.x - half * 0.75, center.y + half});
    }
    path.close();
    context.setFillColor(background == BackgroundStyle::emphasized ? Color::whiteColor()
                                                                   : Color::secondaryLabelColor());
    context.fillPath(path);
}

void StylePainter::paintRowSelection(graphics::GraphicsContext& context, const Rect& rect, bool emphasized) {
    context.setFillColor(emphasized ? Color::selectedContentBackgroundColor()
                                    : Color::unemphasizedSelectedContentBackgroundColor());
    context.fill(rect);
}

graphics::Font StylePainter::tableHeaderFont() {
    return graphics::Font::systemFont(graphics::ControlSize::small);
}

void StylePainter::paintTableHeaderBackground(graphics::GraphicsContext& context, const Rect& rect) {
    context.setFillColor(Color::controlBackgroundColor());
    context.fill(rect);
    context.setStrokeColor(bezelBorderColor());
    context.setLineWidth(1);
    // The line covers the last unit of the height, which paintTableHeaderCell() leaves out of its
    // cell so that a pressed background does not hide it.
    context.strokeLine({rect.minX(), rect.maxY() - 0.5}, {rect.maxX(), rect.maxY() - 0.5});
}

void StylePainter::paintTableHeaderCell(graphics::GraphicsContext& context, const Rect& rect,
                                        std::string_view title, SortIndicator indicator, bool pressed) {
    constexpr double margin = 5;
    constexpr double indicatorWidth = 9;
    // The line along the bottom stays; the cell is what lies above it.
    const Rect cell{rect.x(), rect.y(), rect.width(), std::max(0.0, rect.height() - 1)};
    if (pressed) {
        context.setFillColor(Color::unemphasizedSelectedContentBackgroundColor());
        context.fill(cell);
    }
    // The text's right limit without an indicator. In a cell 100 wide the title then gets 5 to 95,
    // and with an indicator it stops at 82.
    double textRight = cell.maxX() - margin;
    if (indicator != SortIndicator::none) {
        // A chevron, pointing up for ascending, as the platform marks the sorting column.
        const double centreX = cell.maxX() - margin - indicatorWidth / 2;
        const double centreY = cell.midY();
        const double half = indicatorWidth / 2;
        // The tip lies at centreY plus this rise, so the negative value for ascending points up
        // where y grows downwards. The arms end as far on the other side, which makes the chevron
        // 5 high and centred.
        const double rise = (indicator == SortIndicator::ascending ? -1.0 : 1.0) * 2.5;
        graphics::Path chevron;
        chevron.moveTo({centreX - half, centreY - rise});
        chevron.lineTo({centreX, centreY + rise});
        chevron.lineTo({centreX + half, centreY - rise});
        context.setStrokeColor(Color::secondaryLabelColor());
        context.strokePath(chevron, 1.5);
        textRight = centreX - half - 4;
    }
    // A column too narrow for its margins and indicator gets a title area of no width instead of a
    // negative one.
    const Rect text{cell.x() + margin, cell.y(), std::max(0.0, textRight - cell.x() - margin), cell.height()};
    paintCentredLine(context, title, text, tableHeaderFont(), Color::headerTextColor());
    context.setStrokeColor(Color::gridColor());
    context.setLineWidth(1);
    // The column separator stands on the cell's last unit of width and stops 4 short of the top
    // and bottom.
    context.strokeLine({cell.maxX() - 0.5, cell.minY() + 4}, {cell.maxX() - 0.5, cell.maxY() - 4});
}

} // namespace appkit
