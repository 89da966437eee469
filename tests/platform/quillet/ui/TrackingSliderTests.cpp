/*
 * Drags a slider through the test driver and records what its tracking handler hears: one call as
 * the drag begins, one for each value, and one as it ends. A disabled slider cannot be dragged,
 * which the driver reports as a test failure.
 */
#include <quillet/ui/TrackingSlider.h>

#include <testkit/UITest.h>

#include <appkit/InterfaceRegistry.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;

namespace {

class TrackingSliderTest : public testkit::UITest {};

} // namespace

TEST_F(TrackingSliderTest, theHandlerHearsTheBeginningEachValueAndTheEndOfADrag) {
    quillet::registerUIClasses();
    EXPECT_TRUE(appkit::InterfaceRegistry::find("TrackingSlider"));
    auto slider = make<quillet::TrackingSlider>();
    slider->setDoubleValue(0.5);
    std::vector<std::string> heard;
    slider->setTrackingHandler([&](quillet::TrackingSlider& sender) {
        // Each entry is the phase number and the first three characters of the value, so 0.5,
        // printed as "0.500000", in phase 1 gives "1:0.5".
        heard.push_back(std::to_string(int(sender.trackingPhase())) + ":" +
                        std::to_string(sender.doubleValue()).substr(0, 3));
    });
    ASSERT_TRUE(driver().dragSlider(slider, {0.6, 0.7, 1.4}));
    // began with the old value, dragged at each (limited) value, ended at the last.
    EXPECT_EQ(heard, (std::vector<std::string>{"1:0.5", "2:0.6", "2:0.7", "2:1.0", "3:1.0"}));
    slider->setEnabled(false);
    EXPECT_NONFATAL_FAILURE(driver().dragSlider(slider, {0.2}), "disabled");
}
