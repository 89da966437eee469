#pragma once

#include <appkit/View.h>

#include <graphics/Font.h>

namespace appkit {

enum class ProgressIndicatorStyle : int { bar = 0, spinning = 1 };

// A bar or a spinner: stored state (value within bounds, indeterminate, animating), drawn while it
// shows. A spinner's ticks stand still: nothing redraws it while nothing else changes.
class ProgressIndicator : public View {
    VL_OBJECT(ProgressIndicator, View)
public:
    static void registerProperties(PropertyTable& table);

    ProgressIndicatorStyle style() const { return m_style; }
    void setStyle(ProgressIndicatorStyle style) { m_style = style; }
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool flag) { m_indeterminate = flag; }
    double minValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double maxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    void incrementBy(double delta) { setDoubleValue(m_value + delta); }
    bool isAnimating() const { return m_animating; }
    void startAnimation(const Ref<foundation::Object>& sender = nullptr);
    void stopAnimation(const Ref<foundation::Object>& sender = nullptr);
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool flag) { m_displayedWhenStopped = flag; }
    // Whether it shows now: animating, or displayed when stopped, and not hidden.
    bool isShowing() const;
    graphics::ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(graphics::ControlSize size) { m_controlSize = size; }
    virtual bool allowsVibrancy() const { return true; }

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ProgressIndicator() = default;
    explicit ProgressIndicator(const graphics::Rect& frame) : View(frame) {}

private:
    ProgressIndicatorStyle m_style{ProgressIndicatorStyle::bar};
    bool m_indeterminate{true};
    double m_min{0};
    double m_max{100};
    double m_value{0};
    bool m_animating{false};
    bool m_displayedWhenStopped{true};
    graphics::ControlSize m_controlSize{graphics::ControlSize::regular};
};

} // namespace appkit
