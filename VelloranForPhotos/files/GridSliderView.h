#pragma once

#include <quillet/Forward.h>

#include <appkit/View.h>

#include <foundation/Selector.h>

namespace velloran {

// Sets the size of a thumbnail grid from 0 (smallest) to 1 (largest): a mini slider, and zoom steps
// that other controls send. A zoom step sends clickAction; a drag sends the start, continue and stop
// actions, so that the host resizes live and saves once at the end.
class GridSliderView : public appkit::View {
    VL_OBJECT(GridSliderView, appkit::View)
public:
    static constexpr double kZoomStep = 0.2;

    foundation::Ref<foundation::Object> target() const { return m_target.lock(); }
    void setTarget(const foundation::Ref<foundation::Object>& target) { m_target = target; }
    foundation::Selector clickAction() const { return m_clickAction; }
    void setClickAction(foundation::Selector action) { m_clickAction = action; }
    foundation::Selector slideStartAction() const { return m_slideStartAction; }
    void setSlideStartAction(foundation::Selector action) { m_slideStartAction = action; }
    foundation::Selector slideContinueAction() const { return m_slideContinueAction; }
    void setSlideContinueAction(foundation::Selector action) { m_slideContinueAction = action; }
    foundation::Selector slideStopAction() const { return m_slideStopAction; }
    void setSlideStopAction(foundation::Selector action) { m_slideStopAction = action; }

    double value() const { return m_value; }
    // Stored as given, not limited, and shown by the slider; sends nothing.
    void setValue(double value);

    const foundation::Ref<quillet::TrackingSlider>& slider();

    void zoomIn(const foundation::Ref<foundation::Object>& sender);
    void zoomOut(const foundation::Ref<foundation::Object>& sender);
    void slide(const foundation::Ref<foundation::Object>& sender);

    graphics::Size intrinsicContentSize() const override { return {60, 24}; }
    void awakeFromNib() override;

    static void registerActions(foundation::ActionTable& table);

protected:
    GridSliderView() = default;
    explicit GridSliderView(const graphics::Rect& frame) : appkit::View(frame), m_madeInCode(true) {}
    void didInit() override;

private:
    void setupComponents();
    void zoom(double step);
    void send(foundation::Selector action);

    foundation::Weak<foundation::Object> m_target;
    foundation::Selector m_clickAction;
    foundation::Selector m_slideStartAction;
    foundation::Selector m_slideContinueAction;
    foundation::Selector m_slideStopAction;
    double m_value{0.5};
    foundation::Ref<quillet::TrackingSlider> m_slider;
    bool m_madeInCode{false};
    bool m_isSetUp{false};
};

} // namespace velloran
