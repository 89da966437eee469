#pragma once

#include <appkit/Control.h>

#include <vector>

namespace appkit {

enum class SliderType : int { linear = 0, circular = 1 };
enum class TrackingPhase : int { none = 0, began = 1, dragged = 2, ended = 3 };

// A value between a minimum and a maximum. The driver drags it (began, each dragged value, ended):
// a continuous slider sends its action on every value, another only when the drag ends.
class Slider : public Control {
    VL_OBJECT(Slider, Control)
public:
    static void registerProperties(PropertyTable& table);

    double minValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double maxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }
    SliderType sliderType() const { return m_type; }
    void setSliderType(SliderType type) { m_type = type; }
    bool isVertical() const { return m_vertical; }
    void setVertical(bool flag) { m_vertical = flag; }
    long numberOfTickMarks() const { return m_ticks; }
    void setNumberOfTickMarks(long count) { m_ticks = count; }
    bool allowsTickMarkValuesOnly() const { return m_tickValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool flag) { m_tickValuesOnly = flag; }
    double altIncrementValue() const { return m_altIncrement; }
    void setAltIncrementValue(double value) { m_altIncrement = value; }
    TrackingPhase trackingPhase() const { return m_phase; }

    std::any objectValue() const override { return m_value; }
    void setObjectValue(std::any value) override;
    double doubleValue() const override { return m_value; }
    void setDoubleValue(double value) override;

    // A drag through the values, as the user makes it.
    void track(const std::vector<double>& values);
    // A click that sets one value and sends the action.
    void clickValue(double value);
    // The mouse: a press sets the value under the pointer, a drag follows it, the release ends the
    // drag, each phase as track() goes through them.
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    // The value a point of the slider stands for.
    double valueAt(graphics::Point point) const;

    // Where the knob is drawn for the current value.
    graphics::Rect knobRect() const;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    Slider() = default;
    // Subclasses (a tracking slider) hear each phase of a drag.
    virtual void trackingPhaseChanged(TrackingPhase) {}

private:
    double clamped(double value) const;
    void trackTo(const Event& event);

    double m_min{0};
    double m_max{1};
    double m_value{0};
    SliderType m_type{SliderType::linear};
    bool m_vertical{false};
    long m_ticks{0};
    bool m_tickValuesOnly{false};
    double m_altIncrement{0};
    TrackingPhase m_phase{TrackingPhase::none};
};

} // namespace appkit
