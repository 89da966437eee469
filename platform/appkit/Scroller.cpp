/*
 * Draws a scroll bar, turns presses and drags on it into scroll requests, and fades it out when it
 * is an overlay. The geometry is worked out afresh from the bounds, the value and the proportion,
 * so drawing, hit testing and dragging agree on where the knob is. Input does not store a new
 * value when the superview is a ScrollView: the request goes to that view, and setValue is the way
 * a position comes in. Presses, flashes and pointer moves share one fade timer, which is cancelled
 * before another is scheduled. The bar's look follows from its style, its hidden state, and
 * whether it is dragged or under the pointer.
 */
#include <appkit/Scroller.h>

#include <appkit/Event.h>
#include <appkit/ScrollView.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

namespace appkit {

using graphics::Color;
using graphics::Point;
using graphics::Rect;

namespace {

// Sizes of the desktop's theme: a bar or strip 14 points across, a knob 8 across in it (3 as a thin
// indicator, near the edge), the track 2 points short of each end, a knob never shorter than 32.
constexpr double scrollerBarWidth = 14;
constexpr double scrollerWideKnobWidth = 8;
constexpr double scrollerThinKnobWidth = 3;
constexpr double scrollerThinKnobInset = 2;
constexpr double scrollerEndInset = 2;
constexpr double scrollerMinimumKnobLength = 32;
// An indicator stays a second after the last scroll or move, then fades out in a few frames.
constexpr double scrollerVisibleSeconds = 1;
constexpr int scrollerFadeSteps = 6;
constexpr double scrollerFadeStepSeconds = 0.05;

// Set by the display backend as GTK starts, perhaps while another thread already makes views.
std::atomic<ScrollerStyle>& preferredScrollerStyleSetting() {
    // The desktop's switch as the environment gives it, so that a picture made without a screen shows
    // the bars a screen would; the display backend reads the desktop's settings as well.
    static std::atomic<ScrollerStyle> style = [] {
        // Runs once, at the first use of the setting. Only the exact text "0" gives legacy bars;
        // an unset variable or other text gives overlay ones.
        const char* overlay = std::getenv("GTK_OVERLAY_SCROLLING");
        return overlay && std::string_view(overlay) == "0" ? ScrollerStyle::legacy : ScrollerStyle::overlay;
    }();
    return style;
}

std::atomic<bool>& clickJumpsSetting() {
    static std::atomic<bool> jumps = true;
    return jumps;
}

bool scrollerInDarkAppearance() {
    return graphics::currentAppearance() == graphics::Appearance::dark;
}

struct ScrollerColors {
    Color trough;
    Color troughEdge;
    Color knob;
    Color thinKnob;
    Color thinKnobEdge;
};

// As the desktop's theme paints them, in each appearance; the knob darker under the pointer and the
// accent colour while dragged.
ScrollerColors scrollerColorsFor(bool pointerOn, bool dragging) {
    // A drag wins over the pointer being on the bar, since both are usually true at once. The thin
    // knob's colour ignores both flags, because either of them already makes the bar wide.
    if (scrollerInDarkAppearance()) {
        Color knob = dragging    ? Color::rgb8(21, 83, 158)
                     : pointerOn ? Color::rgb8(201, 201, 199)
                                 : Color::rgb8(164, 164, 163);
        return {Color::rgb8(49, 49, 49), Color::rgb8(27, 27, 27), knob, Color::rgb8(238, 238, 236),
                Color::rgb(0, 0, 0, 0.3)};
    }
    Color knob = dragging    ? Color::rgb8(74, 144, 217)
                 : pointerOn ? Color::rgb8(86, 91, 92)
                             : Color::rgb8(126, 129, 130);
    return {Color::rgb8(206, 206, 206), Color::rgb(0, 0, 0, 0.27), knob, Color::rgb8(0, 0, 0),
            Color::rgb(1, 1, 1, 0.3)};
}

} // namespace

ScrollerStyle Scroller::preferredScrollerStyle() {
    return preferredScrollerStyleSetting();
}

void Scroller::setPreferredScrollerStyle(ScrollerStyle style) {
    // This changes the stored setting only. A ScrollView takes it as its initial style when it is
    // constructed, so one that already exists keeps its style until its own is set.
    preferredScrollerStyleSetting() = style;
}

bool Scroller::clickJumpsToSpot() {
    return clickJumpsSetting();
}

void Scroller::setClickJumpsToSpot(bool jumps) {
    clickJumpsSetting() = jumps;
}

double Scroller::scrollerWidth() {
    return scrollerBarWidth;
}

void Scroller::deinit() {
    // The pending timer goes first, while the view is still whole, so that none is left on the run
    // loop for a scroller that is gone.
    cancelFade();
    View::deinit();
}

void Scroller::didInit() {
    View::didInit();
    setOverlapsSiblings(m_style == ScrollerStyle::overlay);
}

void Scroller::setScrollerStyle(ScrollerStyle style) {
    if (m_style == style) return;
    m_style = style;
    // An overlay bar lies over the content it scrolls; a legacy one takes room beside it.
    setOverlapsSiblings(style == ScrollerStyle::overlay);
    // A fade begun under the old style must not go on to hide a bar of the new one, nor leave it
    // half transparent. An overlay bar then starts hidden until something flashes it.
    cancelFade();
    setAlpha(1);
    setHidden(style == ScrollerStyle::overlay);
    setNeedsDisplay();
}

void Scroller::setValue(double value, double proportion) {
    value = std::clamp(value, 0.0, 1.0);
    proportion = std::clamp(proportion, 0.0, 1.0);
    // Both values are compared after clamping, so a repeated or out-of-range report that changes
    // nothing costs no redraw.
    if (value == m_value && proportion == m_proportion) return;
    m_value = value;
    m_proportion = proportion;
    setNeedsDisplay();
}

double Scroller::trackLength() const {
    // Never negative, even when the bar is shorter than its two end gaps. A bar 200 long has a
    // track of 196.
    return std::max(0.0, (m_vertical ? bounds().height() : bounds().width()) - 2 * scrollerEndInset);
}

double Scroller::knobLength() const {
    const double track = trackLength();
    // The lower limit is itself cut to the track, because std::clamp needs its low bound not to
    // exceed the high one. With a track of 196, a proportion of 0.1 would give 19.6 and is raised
    // to 32; a track of 20 gives a knob of 20.
    return std::clamp(track * m_proportion, std::min(scrollerMinimumKnobLength, track), track);
}

Rect Scroller::rectForTrack() const {
    const auto b = bounds();
    return m_vertical ? Rect(b.minX(), b.minY() + scrollerEndInset, b.width(), trackLength())
                      : Rect(b.minX() + scrollerEndInset, b.minY(), trackLength(), b.height());
}

Rect Scroller::rectForKnob() const {
    // The empty rectangle tells draw to paint no knob.
    if (!canScroll() || trackLength() <= 0) return {};
    const auto track = rectForTrack();
    const double length = knobLength();
    // The value is spread over the room the knob leaves free, not over the whole track, so that at
    // 1 the knob ends exactly at the track's end. With a track of 196, a knob of 32 and a value of
    // 0.5, the start is 2 + 164 * 0.5 = 84.
    const double start = (m_vertical ? track.minY() : track.minX()) + (trackLength() - length) * m_value;
    return m_vertical ? Rect(track.minX(), start, track.width(), length)
                      : Rect(start, track.minY(), length, track.height());
}

Scroller::Part Scroller::testPart(Point point) const {
    if (!bounds().contains(point) || !canScroll()) return Part::none;
    const auto knob = rectForKnob();
    // The knob's rectangle spans the full breadth of the bar, so a press beside the narrower
    // painted knob still grabs it.
    if (knob.contains(point)) return Part::knob;
    const double at = along(point);
    return at < (m_vertical ? knob.minY() : knob.minX()) ? Part::decrementPage : Part::incrementPage;
}

Scroller::Look Scroller::look() const {
    if (isHidden()) return Look::hidden;
    if (m_style == ScrollerStyle::legacy || isExpanded()) return Look::wide;
    return Look::thin;
}

void Scroller::draw(graphics::GraphicsContext& context, const Rect&) {
    const auto shown = look();
    if (shown == Look::hidden) return;
    const auto colors = scrollerColorsFor(m_pointerOn, m_dragging);
    const auto b = bounds();
    if (shown == Look::wide) {
        context.setFillColor(colors.trough);
        context.fill(b);
        // The edge towards the content.
        context.setFillColor(colors.troughEdge);
        // One point wide, along the left side of a vertical bar or the top of a horizontal one.
        context.fill(m_vertical ? Rect(b.minX(), b.minY(), 1, b.height())
                                : Rect(b.minX(), b.minY(), b.width(), 1));
    }
    auto knob = rectForKnob();
    if (knob.isEmpty()) return;
    if (shown == Look::wide) {
        // Centres the painted knob across the bar: (14 - 8) / 2 leaves 3 points on each side.
        const double inset = (scrollerBarWidth - scrollerWideKnobWidth) / 2;
        knob = m_vertical ? Rect(knob.minX() + inset, knob.minY(), scrollerWideKnobWidth, knob.height())
                          : Rect(knob.minX(), knob.minY() + inset, knob.width(), scrollerWideKnobWidth);
        context.setFillColor(colors.knob);
        context.fillRoundedRect(knob, scrollerWideKnobWidth / 2, scrollerWideKnobWidth / 2);
        return;
    }
    // The indicator keeps to the far edge: in a vertical bar 14 wide it covers 9 to 12 across.
    knob = m_vertical ? Rect(b.maxX() - scrollerThinKnobInset - scrollerThinKnobWidth, knob.minY(),
                             scrollerThinKnobWidth, knob.height())
                      : Rect(knob.minX(), b.maxY() - scrollerThinKnobInset - scrollerThinKnobWidth,
                             knob.width(), scrollerThinKnobWidth);
    // A light rim keeps the dark indicator readable over dark content, and the other way round.
    context.setFillColor(colors.thinKnobEdge);
    context.fillRoundedRect(knob.insetBy(-1, -1), scrollerThinKnobWidth / 2 + 1,
                            scrollerThinKnobWidth / 2 + 1);
    context.setFillColor(colors.thinKnob.withAlphaComponent(0.6));
    context.fillRoundedRect(knob, scrollerThinKnobWidth / 2, scrollerThinKnobWidth / 2);
}

// Input

double Scroller::valueForKnobStart(double start) const {
    // The inverse of the placing in rectForKnob: with 164 of room, a start of 84 gives (84 - 2) /
    // 164 = 0.5. When the knob fills the track there is no room to divide by, and the value is 0.
    const double room = trackLength() - knobLength();
    if (room <= 0) return 0;
    const auto track = rectForTrack();
    return std::clamp((start - (m_vertical ? track.minY() : track.minX())) / room, 0.0, 1.0);
}

void Scroller::moveKnobTo(double start) {
    scrollToValue(valueForKnobStart(start));
}

void Scroller::scrollToValue(double value) {
    value = std::clamp(value, 0.0, 1.0);
    // Inside a scroll view the value is handed on and not stored here, so the knob follows the
    // document and not the pointer. A scroller used elsewhere keeps the value itself.
    if (auto scrollView = foundation::dynamicCast<ScrollView>(superview()))
        scrollView->scrollerDidMove(*this, value);
    else
        setValue(value, m_proportion);
}

void Scroller::page(int direction) {
    if (auto scrollView = foundation::dynamicCast<ScrollView>(superview()))
        scrollView->scrollerDidPage(*this, direction);
}

void Scroller::mouseDown(const Event& event) {
    const auto point = convertPointFrom(event.locationInWindow, nullptr);
    const auto part = testPart(point);
    if (part == Part::none) return;
    // Set before the part is acted on, so the bar counts as expanded while the press is handled;
    // the paging branch below takes it back.
    m_dragging = true;
    cancelFade();
    setAlpha(1);
    setNeedsDisplay();
    const auto knob = rectForKnob();
    const double knobStart = m_vertical ? knob.minY() : knob.minX();
    if (part == Part::knob) {
        // Remembers where in the knob it was grabbed, so that it does not jump under the pointer.
        // A press at 90 on a knob starting at 84 gives 6, and a drag to 110 then puts the start at
        // 104.
        m_grabOffset = along(point) - knobStart;
        return;
    }
    // Shift inverts the setting: a jump happens when exactly one of the two is true.
    if (clickJumpsToSpot() != event.has(modifier::shift)) {
        // The knob's middle comes under the pointer, and the press goes on as a drag of it.
        m_grabOffset = knobLength() / 2;
        // With a knob of 32, a press at 100 asks for a start of 84.
        moveKnobTo(along(point) - m_grabOffset);
        return;
    }
    m_dragging = false;
    page(part == Part::decrementPage ? -1 : 1);
}

void Scroller::mouseDragged(const Event& event) {
    if (!m_dragging) return;
    moveKnobTo(along(convertPointFrom(event.locationInWindow, nullptr)) - m_grabOffset);
}

void Scroller::mouseUp(const Event& event) {
    if (!m_dragging) return;
    m_dragging = false;
    // Looked up again because the pointer may have left the bar during the drag, which kept it
    // expanded regardless.
    m_pointerOn = bounds().contains(convertPointFrom(event.locationInWindow, nullptr));
    setNeedsDisplay();
    if (!m_pointerOn) scheduleFade(scrollerVisibleSeconds);
}

// Showing and fading

void Scroller::flash() {
    if (m_style != ScrollerStyle::overlay || !canScroll()) return;
    cancelFade();
    setAlpha(1);
    if (isHidden()) setHidden(false);
    // While expanded no timer runs; pointerMoved, pointerLeft or mouseUp starts one once that
    // ends.
    if (!isExpanded()) scheduleFade(scrollerVisibleSeconds);
}

void Scroller::pointerMoved(bool onScroller) {
    if (m_style != ScrollerStyle::overlay || !canScroll()) return;
    if (onScroller != m_pointerOn) {
        m_pointerOn = onScroller;
        setNeedsDisplay();
    }
    // Each move flashes again, so the countdown restarts for as long as the pointer keeps moving.
    flash();
}

void Scroller::pointerLeft() {
    if (m_pointerOn) {
        m_pointerOn = false;
        setNeedsDisplay();
    }
    // A countdown already running is left alone, so leaving the view does not prolong it.
    if (m_style == ScrollerStyle::overlay && !isHidden() && !m_dragging && !m_fadeTimer)
        scheduleFade(scrollerVisibleSeconds);
}

void Scroller::scheduleFade(double delay) {
    cancelFade();
    m_fadeStep = 0;
    // The timer holds only a weak reference, so a pending fade does not keep the scroller alive.
    Weak<Scroller> weak = selfRef<Scroller>();
    m_fadeTimer = foundation::RunLoop::main().asyncAfter(delay, [weak] {
        if (auto self = weak.lock()) {
            // The timer has fired, so its ID is cleared first; otherwise cancelFade and
            // pointerLeft would take it for one still pending.
            self->m_fadeTimer = 0;
            self->fadeStep();
        }
    });
}

void Scroller::fadeStep() {
    // Ends the fade without a new timer if the pointer came onto the bar or a drag began
    // meanwhile.
    if (isExpanded()) return;
    ++m_fadeStep;
    if (m_fadeStep >= scrollerFadeSteps) {
        setHidden(true);
        // Opacity is restored once hidden, so the next showing starts fully opaque.
        setAlpha(1);
        return;
    }
    // The first step gives 5/6 and the fifth 1/6; the sixth hides the bar, about 1.25 seconds
    // after the countdown began.
    setAlpha(1.0 - double(m_fadeStep) / scrollerFadeSteps);
    Weak<Scroller> weak = selfRef<Scroller>();
    m_fadeTimer = foundation::RunLoop::main().asyncAfter(scrollerFadeStepSeconds, [weak] {
        if (auto self = weak.lock()) {
            self->m_fadeTimer = 0;
            self->fadeStep();
        }
    });
}

void Scroller::cancelFade() {
    if (m_fadeTimer) foundation::RunLoop::main().cancelTimer(m_fadeTimer);
    m_fadeTimer = 0;
}

void Scroller::setAlpha(double alpha) {
    if (alphaValue() == alpha) return;
    setAlphaValue(alpha);
    setNeedsDisplay();
}

} // namespace appkit
