#pragma once

#include <appkit/Control.h>

namespace appkit {

// Up: min(value + increment, max); down: max(value − increment, min). With valueWraps, going past an
// end comes round to the other one. A click on the upper half is the up arrow, on the lower half the
// down arrow.
class Stepper : public Control {
    VL_OBJECT(Stepper, Control)
public:
    static void registerProperties(PropertyTable& table);

    double minValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double maxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }
    double increment() const { return m_increment; }
    void setIncrement(double value) { m_increment = value; }
    bool valueWraps() const { return m_wraps; }
    void setValueWraps(bool flag) { m_wraps = flag; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool flag) { m_autorepeat = flag; }

    std::any objectValue() const override { return m_value; }
    void setObjectValue(std::any value) override;
    double doubleValue() const override { return m_value; }
    void setDoubleValue(double value) override;

    // The user's click on an arrow: the value steps, then the action goes out.
    void stepUp();
    void stepDown();
    void mouseDown(const Event& event) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    Stepper() = default;
    explicit Stepper(const graphics::Rect& frame) : Control(frame) {}

private:
    double m_min{0};
    double m_max{59};
    double m_increment{1};
    bool m_wraps{false};
    bool m_autorepeat{true};
    double m_value{0};
};

} // namespace appkit
