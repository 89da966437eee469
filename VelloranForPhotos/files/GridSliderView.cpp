/*
 * Keeps one number for the grid size and shows it in a slider that the view makes itself. A drag
 * reaches slide() through the slider's tracking handler, and zoom steps arrive as actions; both
 * store the new number through setValue() before they send, so a receiver that asks for value()
 * already gets it.
 */
#include <VelloranForPhotos/files/GridSliderView.h>

#include <quillet/ui/TrackingSlider.h>

#include <appkit/Application.h>
#include <appkit/LayoutConstraint.h>

#include <algorithm>

namespace velloran {

void GridSliderView::registerActions(foundation::ActionTable& table) {
    table.add("zoomIn:", &GridSliderView::zoomIn);
    table.add("zoomOut:", &GridSliderView::zoomOut);
    table.add("slide:", &GridSliderView::slide);
}

void GridSliderView::didInit() {
    appkit::View::didInit();
    // A view from an interface file is set up once it has woken.
    if (m_madeInCode) setupComponents();
}

void GridSliderView::awakeFromNib() {
    appkit::View::awakeFromNib();
    setupComponents();
}

// Made on first use, so setValue() works before the view is set up; a new slider starts from the
// stored value.
const foundation::Ref<quillet::TrackingSlider>& GridSliderView::slider() {
    if (!m_slider) {
        m_slider = foundation::make<quillet::TrackingSlider>();
        m_slider->setSliderType(appkit::SliderType::linear);
        m_slider->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_slider->setControlSize(appkit::ControlSize::mini);
        m_slider->setContinuous(true);
        m_slider->setMinValue(0);
        m_slider->setMaxValue(1);
        m_slider->setDoubleValue(m_value);
    }
    return m_slider;
}

void GridSliderView::setupComponents() {
    // A second run would add a second set of constraints and replace the handler.
    if (m_isSetUp) return;
    m_isSetUp = true;
    auto& control = slider();
    addSubview(control);
    // The view owns the slider and the slider keeps this handler, so a strong reference here would
    // keep both alive for good.
    foundation::Weak<GridSliderView> weak = selfRef<GridSliderView>();
    control->setTrackingHandler([weak](quillet::TrackingSlider& sender) {
        if (auto view = weak.lock()) view->slide(sender.selfRef());
    });
    appkit::LayoutConstraint::activate({
        control->leftAnchor().constraintEqualTo(leftAnchor(), 2.0),
        control->rightAnchor().constraintEqualTo(rightAnchor(), -2.0),
        control->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

void GridSliderView::setValue(double value) {
    m_value = value;
    slider()->setDoubleValue(value);
}

void GridSliderView::zoomIn(const foundation::Ref<foundation::Object>&) {
    zoom(kZoomStep);
}

void GridSliderView::zoomOut(const foundation::Ref<foundation::Object>&) {
    zoom(-kZoomStep);
}

void GridSliderView::zoom(double step) {
    // From 0.5, zooming in gives about 0.7, then 0.9, then 1. At the limit the value stays equal
    // and nothing is sent.
    const double next = step > 0 ? std::min(m_value + step, 1.0) : std::max(m_value + step, 0.0);
    if (next == m_value) return;
    setValue(next);
    send(m_clickAction);
}

void GridSliderView::slide(const foundation::Ref<foundation::Object>&) {
    const double v = std::max(std::min(slider()->doubleValue(), 1.0), 0.0);
    setValue(v);
    // The default branch takes the end of a drag and every other phase, so a slide: that comes
    // from outside a drag may count as a stop.
    switch (slider()->trackingPhase()) {
    case appkit::TrackingPhase::began:
        send(m_slideStartAction);
        break;
    case appkit::TrackingPhase::dragged:
        send(m_slideContinueAction);
        break;
    default:
        send(m_slideStopAction);
        break;
    }
}

void GridSliderView::send(foundation::Selector action) {
    if (!action) return;
    appkit::Application::shared()->sendAction(action, target(), selfRef());
}

} // namespace velloran
