/*
 * Checks that a date picker can be made by name, through interface data and through the class
 * registry, and that one made in code starts out like the platform's plain picker. The fixture
 * registers the kit's classes before each test, which the lookups by name depend on.
 */
#include <VelloranForPhotos/kit/VlDatePicker.h>

#include <VelloranForPhotos/kit/KitRegistration.h>

#include <testkit/UITest.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>

#include <foundation/Object.h>

#include <gtest/gtest.h>

using foundation::make;
using velloran::VlDatePicker;

namespace {

class VlDatePickerTest : public testkit::UITest {
public:
    // The registration runs again for each test in the same process, so it has to tolerate being
    // repeated.
    void SetUp() override {
        UITest::SetUp();
        velloran::registerKitClasses();
    }
};

} // namespace

TEST_F(VlDatePickerTest, isMadeByNameFromAnInterfaceFileInTheStateItDescribes) {
    ASSERT_TRUE(appkit::InterfaceRegistry::isSubclass("VlDatePicker", "DatePicker"));
    // The elements value 224 is 0xE0, which has to come out as yearMonthDay below.
    auto contents = appkit::InterfaceLoader::loadString(R"({
      "format": 1,
      "objects": [ { "class": "VlDatePicker", "id": "picker", "frame": [0, 0, 160, 24], "datePickerElements": 224 } ]
    })",
                                                        "DatePickerSample", nullptr);
    auto picker = contents.object<VlDatePicker>("picker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->datePickerElements(), appkit::datePickerElement::yearMonthDay);
    EXPECT_TRUE(foundation::dynamicCast<VlDatePicker>(foundation::ClassRegistry::create("VlDatePicker")));
}

TEST_F(VlDatePickerTest, madeInCodeIsInThePlatformsDefaultState) {
    auto picker = make<VlDatePicker>();
    auto plain = make<appkit::DatePicker>();
    EXPECT_EQ(picker->datePickerElements(), plain->datePickerElements());
    EXPECT_EQ(picker->datePickerStyle(), plain->datePickerStyle());
    EXPECT_EQ(picker->datePickerMode(), plain->datePickerMode());
}
