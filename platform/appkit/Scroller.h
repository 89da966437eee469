#pragma once

#include <appkit/View.h>

#include <foundation/RunLoop.h>

namespace appkit {

// How the desktop shows scrollers: as thin indicators over the content while it scrolls or the pointer
// moves over it, wider under the pointer, fading out after (overlay); or as bars always shown beside the
// content, which they take room from (legacy).
enum class ScrollerStyle : int { legacy = 0, overlay = 1 };

// One scroll bar of a scroll view: a track along its length with a knob whose size is the part of the
// document in view and whose place is the scroll position. Dragging the knob scrolls the document; a
// click in the track moves the knob to the click (or a page towards it, as the desktop's settings say;
// Shift gives the other one). An overlay scroller fades out on the main run loop's timers and hides,
// so that a window at rest has none pending.
class Scroller : public View {
    VL_OBJECT(Scroller, View)
public:
    enum class Part { none, knob, decrementPage, incrementPage };
    // How it shows now: hidden, a thin indicator, or a wide bar (pointer on it, dragging, or legacy).
    enum class Look { hidden, thin, wide };

    // The desktop's setting, read once at start by the display backend; overlay by default.
    static ScrollerStyle preferredScrollerStyle();
    static void setPreferredScrollerStyle(ScrollerStyle style);
    // Whether a click in the track moves the knob to it (the desktop's default) instead of by a page.
    static bool clickJumpsToSpot();
    static void setClickJumpsToSpot(bool jumps);
    // The room a legacy scroller takes beside the content, and the width of an overlay one's strip.
    static double scrollerWidth();

    bool isFlipped() const override { return true; }
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }
    ScrollerStyle scrollerStyle() const { return m_style; }
    void setScrollerStyle(ScrollerStyle style);

    // The scroll position in 0...1, and the part of the document in view in 0...1 (1: all of it, and no
    // knob shows).
    double doubleValue() const { return m_value; }
    double knobProportion() const { return m_proportion; }
    // From the scroll view, as it scrolls; redraws what changed.
    void setValue(double value, double proportion);
    bool canScroll() const { return m_proportion < 1; }
    // Scrolls the document to the value, as dragging the knob there does (an assistive tool sets it so).
    void scrollToValue(double value);

    // In the scroller's own (flipped) coordinates; the knob is empty when nothing can scroll.
    graphics::Rect rectForTrack() const;
    graphics::Rect rectForKnob() const;
    Part testPart(graphics::Point point) const;
    Look look() const;
    bool isExpanded() const { return m_pointerOn || m_dragging; }

    // Overlay: shows the indicator and starts its time to fade out; the pointer moved over the scroll
    // view, on or off the scroller; the pointer left the scroll view.
    void flash();
    void pointerMoved(bool onScroller);
    void pointerLeft();

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

protected:
    Scroller() = default;
    void didInit() override;
    void deinit() override;

private:
    double along(graphics::Point point) const { return m_vertical ? point.y : point.x; }
    double trackLength() const;
    double knobLength() const;
    // The value that puts the knob's leading end at the position along the track.
    double valueForKnobStart(double start) const;
    void moveKnobTo(double start);
    void page(int direction);
    void scheduleFade(double delay);
    void fadeStep();
    void cancelFade();
    void setAlpha(double alpha);

    bool m_vertical{true};
    ScrollerStyle m_style{ScrollerStyle::overlay};
    double m_value{0};
    double m_proportion{1};
    bool m_pointerOn{false};
    bool m_dragging{false};
    double m_grabOffset{0};
    foundation::RunLoop::TimerID m_fadeTimer{0};
    int m_fadeStep{0};
};

} // namespace appkit
